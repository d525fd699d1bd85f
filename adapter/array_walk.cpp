// Array descriptors: counting, contiguity, gathering and scattering sections.
#include "adapter/array_walk.h"

#include <cstring>

namespace vg {

namespace {

// Bounds are inclusive: -1:1 has 3 elements, and 1:0 is empty, never a negative count.
int64_t extent(const dimension &d) { return d.ubound >= d.lbound ? d.ubound - d.lbound + 1 : 0; }

} // namespace

// A rank of 0 gives 1, and one empty dimension makes the whole product 0.
int64_t element_count(const array_descriptor &d) {
    int64_t n = 1;
    for (int r = 0; r < d.rank; ++r) n *= extent(d.dim[r]);
    return n;
}

bool is_contiguous(const array_descriptor &d) {
    // A span wider than the element leaves gaps even at stride 1.
    if (element_step(d) != d.elem_len) return false;
    int64_t expected = 1;
    for (int r = 0; r < d.rank; ++r) {
        // A dimension of one element is never stepped along, so its stride is ignored; a 3 by 2
        // array needs strides 1 and 3.
        if (extent(d.dim[r]) > 1 && d.dim[r].stride != expected) return false;
        expected *= extent(d.dim[r]);
    }
    return true;
}

// Column-major order: the first subscript runs fastest.
void copy_section(const array_descriptor &d, char *buffer, copy_direction direction) {
    int64_t n = element_count(d);
    if (n == 0) return;
    int64_t index[15] = {};
    size_t bytes = static_cast<size_t>(d.elem_len);
    for (int64_t k = 0; k < n; ++k) {
        int64_t offset = 0;
        for (int r = 0; r < d.rank; ++r) offset += index[r] * d.dim[r].stride;
        char *element = d.data + offset * element_step(d);
        char *slot = buffer + k * d.elem_len;
        if (direction == copy_direction::gather) std::memcpy(slot, element, bytes);
        else std::memcpy(element, slot, bytes);
        // A subscript that reaches its extent returns to 0 and carries into the next: extents 2
        // and 2 give (0,0), (1,0), (0,1), (1,1).
        for (int r = 0; r < d.rank && ++index[r] == extent(d.dim[r]); ++r) index[r] = 0;
    }
}

} // namespace vg
