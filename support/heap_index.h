// Heap index: what begins at each 16-byte step of the arenas, kept in a side
// area of its own, and the searches the heap makes over it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// What begins at an address of an arena: a used block, a free block, an
// unreachable run (surplus bytes left behind a block, or a new arena not yet
// carved), or nothing (the address lies inside one of those).
enum class heap_mark : uint8_t { none, used, free, unreachable };

struct heap_arena;

// The arenas in ascending address order, each with its side structures.
struct heap_index {
    heap_arena **arenas;
    uint32_t count;
    uint32_t capacity;
};

// Takes the arena [base, base + size) in (size a multiple of 16, overlapping
// no other arena), as one unreachable run; false when the host has no memory
// for its side structures.
bool index_add_arena(heap_index &ix, uintptr_t base, size_t size);

// What begins at a; none for an address outside the arenas or between steps.
heap_mark index_mark(const heap_index &ix, uintptr_t a);

// Marks address a, a step of an arena, with m.
void index_set(heap_index &ix, uintptr_t a, heap_mark m);

// The bytes from marked address a to the next marked address, or to the end
// of a run of adjacent arenas.
size_t index_size(const heap_index &ix, uintptr_t a);

// The highest address below a, and the lowest above a, marked m (used or
// free); 0 when there is none.
uintptr_t index_below(const heap_index &ix, heap_mark m, uintptr_t a);
uintptr_t index_above(const heap_index &ix, heap_mark m, uintptr_t a);

// The lowest free block of at least s bytes (a multiple of 16); 0 when
// there is none.
uintptr_t index_first_fit(const heap_index &ix, size_t s);

} // namespace vn
