// Heap layout and state: the block header, the two rings and their index,
// shared by the heap routines and the tests that look inside blocks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/heap_index.h"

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

// The rings are linked through the headers for whoever looks into the
// blocks; the heap itself finds blocks and ring neighbours in the index,
// which a stray write into the arenas cannot reach.
struct heap_state {
    heap_block *free_ring;   // head of the free blocks, ascending addresses
    heap_block *used_ring;   // head of the blocks handed out, ascending addresses
    size_t arena_size;       // size of the last arena asked for
    const char *last_error;  // operation named at the last call of the error hook
    heap_index index;        // what begins where in the arenas
};
extern heap_state heap;

} // namespace vn
