// Walking an array descriptor: the element count, whether the elements lie
// back to back, and a copy between a section and a contiguous buffer.
#pragma once
#include <cstdint>

#include "adapter/abi.h"

namespace vg {

// Bytes from one element to the next along the first dimension's storage.
inline int64_t element_step(const array_descriptor &d) { return d.span ? d.span : d.elem_len; }

int64_t element_count(const array_descriptor &d);
bool is_contiguous(const array_descriptor &d);

// Direction of a copy between a section and a buffer of element_count
// elements of elem_len bytes.
enum class copy_direction { gather, scatter };
void copy_section(const array_descriptor &d, char *buffer, copy_direction direction);

} // namespace vg
