// Heap layout and state: the block header and the two rings, shared by the
// heap routines and the tests that look inside blocks.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// Block header, four address-sized words: next and previous block of the
// block's ring, the block size in bytes with the header (a multiple of 16),
// and one unused word. 16 bytes on a 32-bit host, 32 on a 64-bit one; the
// caller's bytes start right after it.
struct heap_block {
    heap_block *next;
    heap_block *prev;
    size_t size;
    size_t unused;
};
inline constexpr size_t heap_header_size = sizeof(heap_block);
static_assert(heap_header_size == 4 * sizeof(void *) && heap_header_size % 16 == 0);

// Requests of this many bytes and more are refused.
inline constexpr uint32_t heap_max_request = 0x7FFFFFDF;

struct heap_state {
    heap_block *free_ring;   // head of the free blocks, ascending addresses
    heap_block *used_ring;   // head of the blocks handed out, ascending addresses
    size_t arena_size;       // size of the last arena asked for
    const char *last_error;  // operation named at the last call of the error hook
};
extern heap_state heap;

} // namespace vn
