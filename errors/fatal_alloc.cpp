// Allocation that ends the program on failure, for compiled code: the heap
// with message 16 in place of a null answer, and an address of its own for
// empty blocks.
#include "vunowiod/allocate.h"
#include "vunowiod/checks.h"
#include "vunowiod/heap.h"

namespace {

// The address that stands for a block of 0 bytes.
void *const empty_block = reinterpret_cast<void *>(~uintptr_t(0));

bool is_block(void *p) { return p && p != empty_block; }

void *or_fail(void *p) {
    if (!p) _vn_fmalloc_error();
    return p;
}

// The heap counts in 32-bit signed sizes: anything larger cannot be had.
void *heap_malloc(uint32_t n) { return n > uint32_t(INT32_MAX) ? nullptr : _vn_malloc(int32_t(n)); }

} // namespace

extern "C" {

VN_API void *_vn_fmalloc(uint32_t n) { return n == 0 ? empty_block : or_fail(heap_malloc(n)); }

VN_API void _vn_ffree(void *p) {
    if (is_block(p)) _vn_free(p);
}

VN_API void *_vn_frealloc(void *p, uint32_t n) {
    if (!is_block(p)) return _vn_fmalloc(n);
    if (n == 0) return empty_block;
    return or_fail(n > uint32_t(INT32_MAX) ? nullptr : _vn_realloc(p, int32_t(n)));
}

VN_API void *_vn_fcalloc(void) {
    _vn_fmalloc_error();
    return nullptr;
}

} // extern "C"
