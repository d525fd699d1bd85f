// The library's heap: first-fit blocks carved from arenas of the process
// heap, a free ring and a used ring, found and checked through the index.
#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "support/heap.h"
#include "vunowiod/heap.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vn {

namespace {

using block = heap_block;
constexpr size_t header = heap_header_size;
constexpr uint32_t max_request = 0x7FFFFFDF;  // requests from here on are refused
constexpr size_t max_kept_surplus = 32;       // a larger surplus becomes a free block
constexpr size_t arena_granule = 4096;
constexpr size_t arena_seed = 0x80000;        // doubled by the first arena: 1 MiB

// The sanitizer cannot see inside arenas, so the heap keeps everything
// poisoned except the n bytes of each handed-out block, and opens a header
// only for the one access that reads or writes it. The leak checker skips
// poisoned memory, where the ring links are, so it is told to leave the
// arenas (which live to the end of the process) alone.
#ifdef __SANITIZE_ADDRESS__
inline void poison(const void *p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void unpoison(const void *p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
inline void keep_arena(const void *m) { __lsan_ignore_object(m); }
#else
[[gnu::always_inline]] inline void poison(const void *, size_t) {}
[[gnu::always_inline]] inline void unpoison(const void *, size_t) {}
[[gnu::always_inline]] inline void keep_arena(const void *) {}
#endif

template <typename T>
void store(block *b, T block::*field, T v) {
    unpoison(b, header);
    b->*field = v;
    poison(b, header);
}

uintptr_t addr(const block *b) { return reinterpret_cast<uintptr_t>(b); }
block *block_at(uintptr_t a) { return reinterpret_cast<block *>(a); }
char *user_bytes(block *b) { return reinterpret_cast<char *>(b) + header; }

size_t round_up(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }
size_t block_size_for(int32_t n) { return round_up(uint32_t(n), 16) + header; }

// Bad releases and resizes are ignored; the name stays for a debugger.
void heap_error(const char *operation) { heap.last_error = operation; }

block *&head_of(heap_mark ring) { return ring == heap_mark::free ? heap.free_ring : heap.used_ring; }

// The members of a ring just below and just above address a, around the
// ring's ends; null when the ring has no member but a.
struct ring_place {
    block *before;
    block *after;
};

ring_place place_in(heap_mark ring, uintptr_t a) {
    uintptr_t before = index_below(heap.index, ring, a);
    if (!before) before = index_below(heap.index, ring, UINTPTR_MAX);
    uintptr_t after = index_above(heap.index, ring, a);
    if (!after) after = index_above(heap.index, ring, 0);
    if (!before || before == a) return {nullptr, nullptr};
    return {block_at(before), block_at(after)};
}

// Links b into a ring in address order. The index tells where, so the
// links of other blocks are only ever written, never followed.
void link(heap_mark ring, block *b) {
    ring_place at = place_in(ring, addr(b));
    block *&head = head_of(ring);
    if (!at.before) {
        store(b, &block::next, b);
        store(b, &block::prev, b);
        head = b;
        return;
    }
    store(b, &block::next, at.after);
    store(b, &block::prev, at.before);
    store(at.before, &block::next, b);
    store(at.after, &block::prev, b);
    if (addr(b) < addr(head)) head = b;
}

void unlink(heap_mark ring, block *b) {
    ring_place at = place_in(ring, addr(b));
    block *&head = head_of(ring);
    if (!at.before) {
        head = nullptr;
        return;
    }
    store(at.before, &block::next, at.after);
    store(at.after, &block::prev, at.before);
    if (head == b) head = at.after;
}

size_t size_of(const block *b) { return index_size(heap.index, addr(b)); }

// Adds a free block and merges it with the ring neighbours it touches.
void insert_free(block *b) {
    index_set(heap.index, addr(b), heap_mark::free);
    link(heap_mark::free, b);
    uintptr_t after = addr(b) + size_of(b);
    if (index_mark(heap.index, after) == heap_mark::free) {
        unlink(heap_mark::free, block_at(after));
        index_set(heap.index, after, heap_mark::none);
    }
    store(b, &block::size, size_of(b));
    block *before = block_at(index_below(heap.index, heap_mark::free, addr(b)));
    if (before && addr(before) + size_of(before) == addr(b)) {
        unlink(heap_mark::free, b);
        index_set(heap.index, addr(b), heap_mark::none);
        store(before, &block::size, size_of(before));
    }
}

// Cuts block b (size z) to size s when the surplus is worth a free block of
// its own; returns b's size after.
size_t split(block *b, size_t z, size_t s) {
    if (z - s <= max_kept_surplus) return z;
    block *rest = block_at(addr(b) + s);
    poison(rest, z - s);
    store(b, &block::size, s);
    insert_free(rest);
    return s;
}

// A new arena for a block of size s, as one unreachable run: placing it at
// the end of the free ring and taking it at once would come to the same.
block *add_arena(size_t s) {
    size_t want = 0;
    // On a 32-bit host the grown size may not fit in a word; that counts as
    // a refusal, so that the arena is never smaller than s.
    bool fits = s < heap.arena_size ? !__builtin_mul_overflow(heap.arena_size, size_t(2), &want)
                                    : !__builtin_mul_overflow(round_up(s, arena_granule), size_t(4), &want);
    void *m = nullptr;
    if (fits) {
        heap.arena_size = want;
        m = host::heap_alloc(want);
    }
    if (!m) {
        heap.arena_size = s;
        m = host::heap_alloc(s);
        if (!m) return nullptr;
    }
    // An arena the index cannot describe is of no use.
    if (!index_add_arena(heap.index, reinterpret_cast<uintptr_t>(m), heap.arena_size)) {
        host::heap_free(m);
        return nullptr;
    }
    keep_arena(m);
    poison(m, heap.arena_size);
    return static_cast<block *>(m);
}

// A used block of exactly size s (the surplus of 32 bytes or less is left
// unreachable), or null when no memory is left.
block *take(size_t s) {
    block *b = block_at(index_first_fit(heap.index, s));
    if (b) unlink(heap_mark::free, b);
    else if (!(b = add_arena(s))) return nullptr;
    index_set(heap.index, addr(b), heap_mark::used);
    if (split(b, size_of(b), s) > s) index_set(heap.index, addr(b) + s, heap_mark::unreachable);
    store(b, &block::size, s);
    link(heap_mark::used, b);
    return b;
}

// The caller's address of used block b (size z) holding n bytes; exactly
// those n bytes are left addressable.
void *hand_out(block *b, size_t z, size_t n) {
    char *p = user_bytes(b);
    unpoison(p, n);
    poison(p + n, z - header - n);
    return p;
}

void release(block *b) {
    unlink(heap_mark::used, b);
    poison(user_bytes(b), size_of(b) - header);
    insert_free(b);
}

block *used_block(void *p) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p) - header;
    return index_mark(heap.index, a) == heap_mark::used ? block_at(a) : nullptr;
}

} // namespace

heap_state heap = {nullptr, nullptr, arena_seed, nullptr, {}};

} // namespace vn

using namespace vn;

extern "C" VN_API void *_vn_malloc(int32_t n) {
    if (n == 0 || uint32_t(n) >= max_request) return nullptr;
    size_t s = block_size_for(n);
    block *b = take(s);
    return b ? hand_out(b, s, size_t(n)) : nullptr;
}

extern "C" VN_API void *_vn_calloc(int32_t count, int32_t size) {
    // Factors are taken as unsigned, so that two negative ones cannot make
    // a small positive product.
    uint64_t total = uint64_t(uint32_t(count)) * uint32_t(size);
    if (total == 0 || total > uint64_t(INT32_MAX)) return nullptr;
    void *p = _vn_malloc(int32_t(total));
    if (p) std::memset(p, 0, size_t(total));
    return p;
}

extern "C" VN_API void *_vn_realloc(void *p, int32_t n) {
    if (!p) return _vn_malloc(n);
    block *b = used_block(p);
    if (!b) {
        heap_error("_realloc");
        return nullptr;
    }
    if (n == 0) {
        release(b);
        return nullptr;
    }
    if (uint32_t(n) >= max_request) {
        heap_error("_realloc");
        return nullptr;
    }
    size_t z = size_of(b);
    size_t u = z - header;
    size_t s = block_size_for(n);
    if (size_t(n) < u) {
        z = split(b, z, s);
    } else if (size_t(n) > u) {
        block *after = block_at(addr(b) + z);
        if (index_mark(heap.index, addr(after)) == heap_mark::free && size_of(after) >= s - z) {
            unlink(heap_mark::free, after);
            index_set(heap.index, addr(after), heap_mark::none);
            z = size_of(b);
            store(b, &block::size, z);
            z = split(b, z, s);
        } else {
            block *moved = take(s);
            if (!moved) {
                heap_error("_realloc");
                return nullptr;
            }
            void *q = hand_out(moved, s, size_t(n));
            unpoison(p, u);
            std::memcpy(q, p, u);
            release(b);
            return q;
        }
    }
    return hand_out(b, z, size_t(n));
}

extern "C" VN_API void _vn_free(void *p) {
    block *b = used_block(p);
    if (!b) {
        heap_error("_free");
        return;
    }
    release(b);
}
