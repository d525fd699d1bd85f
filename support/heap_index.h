// Heap index: what begins at each 16-byte step of the arenas, kept in a side
// area of its own, and the searches the heap makes over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vn {

// What begins at an address of an arena: a used block, a free block, an
// unreachable run (surplus bytes left behind a block, or a new arena not yet
// carved), or nothing (the address lies inside one of those).
enum class heap_mark : uint8_t { none, used, free, unreachable };

struct heap_arena;

// The arena a search found last, tried first by the next.
struct heap_recent_arena {
    uint32_t arena;
    uintptr_t base;
    size_t size;  // 0: none yet
};

// The arenas in ascending address order, each with its side structures.
struct heap_index {
    heap_arena **arenas;
    uint32_t count;
    uint32_t capacity;
    mutable heap_recent_arena recent;
};

// Takes the arena [base, base + size) in (size a multiple of 16, overlapping
// no other arena), as one unreachable run; false when the host has no memory
// for its side structures.
bool index_add_arena(heap_index &ix, uintptr_t base, size_t size);

// What begins at a; none for an address outside the arenas or between steps.
heap_mark index_mark(const heap_index &ix, uintptr_t a);

// A change of mark: address `at`, a step of an arena, gets mark `mark`.
struct heap_change {
    uintptr_t at;
    heap_mark mark;
};

// Makes one or two changes, in order.
void index_set(heap_index &ix, std::initializer_list<heap_change> changes);

// The bytes from step a to the next marked step, or to the end of a run of
// adjacent arenas.
size_t index_size(const heap_index &ix, uintptr_t a);

// The marked step whose run reaches step a from below, and its mark; a 0
// address and none when a begins an arena that continues no other.
struct heap_run {
    uintptr_t start;
    heap_mark mark;
};
heap_run index_run_below(const heap_index &ix, uintptr_t a);

// The addresses marked m (used or free) next to a, taken around the ends as
// on a ring: the highest below a, else the highest of all, and the lowest
// above a, else the lowest of all. a itself does not count: both are 0 when
// no other address is marked m.
struct heap_neighbours {
    uintptr_t below;
    uintptr_t above;
};
heap_neighbours index_around(const heap_index &ix, heap_mark m, uintptr_t a);

// The lowest free block of at least s bytes (a multiple of 16), and its
// size; a 0 address when there is none.
struct heap_fit {
    uintptr_t at;
    size_t size;
};
heap_fit index_first_fit(const heap_index &ix, size_t s);

// The two calls of every allocation and release, each in one visit of the
// index: the marks change, and the caller learns what to write into the
// ring links. Neighbours are those of the rings as they are after the call.

// What making the bytes at a free did: the free block holding them now
// (merged with the free blocks they touch), and which free block joined or
// left the free ring.
struct heap_freed {
    size_t was;             // the size of the run at a before
    heap_neighbours used;   // a was a used block: the used ring around it
    uintptr_t block;        // the free block holding the bytes
    size_t size;            // its size
    bool joined;            // block joined the free ring (else it grew in place)
    uintptr_t gone;         // a free block absorbed and gone from the ring, or 0
    heap_neighbours free;   // the free ring around the one that joined, else around gone
};

// a is a used block, or a step inside one (the part cut off its end):
// its run becomes free, merged with the free blocks it touches.
heap_freed index_free(heap_index &ix, uintptr_t a);

// What handing out a free block did: the used ring around it, and the free
// block left of its surplus, which takes its place in the free ring.
struct heap_taken {
    heap_neighbours used;
    uintptr_t rest;         // 0: the surplus, if any, stays unreachable
    heap_neighbours free;   // the free ring around rest, else around the block that left it
};

// The free block at a (size z, as the first fit found it) becomes a used
// block of size s; a surplus, if any, is marked `surplus` (free or
// unreachable).
heap_taken index_take(heap_index &ix, uintptr_t a, size_t z, size_t s, heap_mark surplus);

} // namespace vn
