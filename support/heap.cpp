// The library's heap: first-fit blocks carved from arenas of the process
// heap, a free ring and a used ring, and releases checked against the latter.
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
constexpr uint32_t max_request = heap_max_request;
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
T load(block *b, T block::*field) {
    unpoison(b, header);
    T v = b->*field;
    poison(b, header);
    return v;
}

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

// The ring member at address a. Rings are kept in ascending order, so the
// walk stops at the first block above a.
block *member(block *ring, uintptr_t a) {
    if (!ring) return nullptr;
    block *b = ring;
    do {
        if (addr(b) >= a) return addr(b) == a ? b : nullptr;
        b = load(b, &block::next);
    } while (b != ring);
    return nullptr;
}

// Links b in address order: appended when it lies above the last block,
// else before the first block above it.
void link(block *&ring, block *b) {
    if (!ring) {
        store(b, &block::next, b);
        store(b, &block::prev, b);
        ring = b;
        return;
    }
    block *at = ring;
    if (addr(b) < addr(load(ring, &block::prev))) {
        while (addr(at) < addr(b)) at = load(at, &block::next);
    }
    block *before = load(at, &block::prev);
    store(b, &block::next, at);
    store(b, &block::prev, before);
    store(before, &block::next, b);
    store(at, &block::prev, b);
    if (addr(b) < addr(ring)) ring = b;
}

void unlink(block *&ring, block *b) {
    block *after = load(b, &block::next);
    if (after == b) {
        ring = nullptr;
        return;
    }
    block *before = load(b, &block::prev);
    store(before, &block::next, after);
    store(after, &block::prev, before);
    if (ring == b) ring = after;
}

// Adds a free block and merges it with the ring neighbours it touches.
void insert_free(block *b) {
    link(heap.free_ring, b);
    size_t z = load(b, &block::size);
    block *after = load(b, &block::next);
    if (after != b && addr(b) + z == addr(after)) {
        z += load(after, &block::size);
        store(b, &block::size, z);
        unlink(heap.free_ring, after);
    }
    block *before = load(b, &block::prev);
    if (before == b) return;
    size_t zb = load(before, &block::size);
    if (addr(before) + zb == addr(b)) {
        store(before, &block::size, zb + z);
        unlink(heap.free_ring, b);
    }
}

// Cuts block b (size z) to size s when the surplus is worth a free block of
// its own; returns b's size after.
size_t split(block *b, size_t z, size_t s) {
    if (z - s <= max_kept_surplus) return z;
    block *rest = block_at(addr(b) + s);
    poison(rest, z - s);
    store(rest, &block::size, z - s);
    store(b, &block::size, s);
    insert_free(rest);
    return s;
}

// A new arena for a block of size s, as one block that is on no ring:
// linking it at the end of the free ring and taking it at once would come
// to the same.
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
    keep_arena(m);
    poison(m, heap.arena_size);
    block *b = static_cast<block *>(m);
    store(b, &block::size, heap.arena_size);
    return b;
}

// A used block of exactly size s (the surplus of 32 bytes or less is left
// unreachable), or null when no memory is left.
block *take(size_t s) {
    block *b = heap.free_ring;
    if (b) {
        while (load(b, &block::size) < s) {
            b = load(b, &block::next);
            if (b == heap.free_ring) {
                b = nullptr;
                break;
            }
        }
    }
    if (b) unlink(heap.free_ring, b);
    else if (!(b = add_arena(s))) return nullptr;
    split(b, load(b, &block::size), s);
    store(b, &block::size, s);
    link(heap.used_ring, b);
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
    unlink(heap.used_ring, b);
    poison(user_bytes(b), load(b, &block::size) - header);
    insert_free(b);
}

block *used_block(void *p) { return member(heap.used_ring, reinterpret_cast<uintptr_t>(p) - header); }

} // namespace

heap_state heap = {nullptr, nullptr, arena_seed, nullptr};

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
    size_t z = load(b, &block::size);
    size_t u = z - header;
    size_t s = block_size_for(n);
    if (size_t(n) < u) {
        z = split(b, z, s);
    } else if (size_t(n) > u) {
        block *after = member(heap.free_ring, addr(b) + z);
        if (after && load(after, &block::size) >= s - z) {
            unlink(heap.free_ring, after);
            z += load(after, &block::size);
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
