// The library's heap: first-fit blocks carved from arenas of the process
// heap, a free ring and a used ring, found and checked through the index.
#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "support/heap.h"
#include "support/heap_sanitizer.h"
#include "vunowiod/heap.h"

namespace vn {

namespace {

using block = heap_block;
constexpr size_t header = heap_header_size;
constexpr uint32_t max_request = heap_max_request;
constexpr size_t max_kept_surplus = 32;       // a larger surplus becomes a free block
constexpr size_t arena_granule = 4096;
constexpr size_t arena_seed = 0x80000;        // doubled by the first arena: 1 MiB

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
    heap_neighbours n = index_around(heap.index, ring, a);
    return {block_at(n.below), block_at(n.above)};
}

// Writes the ring links of member b and of its neighbours as the index has
// the ring now: b has joined it, in the place of `gone` when that block has
// just left it. The index tells where, so links are only ever written,
// never followed.
void relink(heap_mark ring, block *b, const block *gone) {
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
    if (head == gone || addr(b) < addr(head)) head = b;
}

// Closes the ring over b, which has left it.
void close(heap_mark ring, block *b) {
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

// Makes b (size z) free, merged with the free blocks it touches: b absorbs
// the one that begins where it ends, and the one that ends where b begins
// absorbs b. b takes the place of `gone` in the free ring when that block
// has just left it. b need not be marked yet: it then begins right after a
// block.
void insert_free(block *b, size_t z, const block *gone) {
    uintptr_t a = addr(b), end = a + z;
    heap_run before = index_run_below(heap.index, a);
    heap_mark becomes = before.mark == heap_mark::free ? heap_mark::none : heap_mark::free;
    if (index_mark(heap.index, end) == heap_mark::free) {
        gone = block_at(end);
        index_set(heap.index, {{end, heap_mark::none}, {a, becomes}});
    } else {
        index_set(heap.index, {{a, becomes}});
    }
    block *merged = becomes == heap_mark::free ? b : block_at(before.start);
    if (merged == b || gone) relink(heap_mark::free, merged, gone);
    store(merged, &block::size, size_of(merged));
}

// Cuts block b (size z) to size s when the surplus is worth a free block of
// its own, which takes the place of `gone` in the free ring; returns b's
// size after.
size_t split(block *b, size_t z, size_t s, const block *gone) {
    if (z - s <= max_kept_surplus) return z;
    block *rest = block_at(addr(b) + s);
    poison(rest, z - s);
    store(b, &block::size, s);
    insert_free(rest, z - s, gone);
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
    keep_for_process(m);
    poison(m, heap.arena_size);
    return static_cast<block *>(m);
}

// Hands free block b (size z; a new arena when fresh) out as a used block
// of size s. A surplus of 32 bytes or less stays unreachable; a larger one
// becomes a free block. Free blocks never touch one another, so the part
// left of a free block touches none either and takes the block's place in
// the free ring; the part left of a new arena may touch a free block of an
// arena right behind it, and joins the free blocks as any block does.
void carve(block *b, size_t z, size_t s, bool fresh) {
    uintptr_t a = addr(b);
    if (z - s > max_kept_surplus) {
        block *rest = block_at(a + s);
        poison(rest, z - s);
        if (fresh) {
            index_set(heap.index, {{a, heap_mark::used}});
            insert_free(rest, z - s, nullptr);
        } else {
            index_set(heap.index, {{a, heap_mark::used}, {a + s, heap_mark::free}});
            relink(heap_mark::free, rest, b);
            store(rest, &block::size, z - s);
        }
    } else {
        if (z > s) index_set(heap.index, {{a, heap_mark::used}, {a + s, heap_mark::unreachable}});
        else index_set(heap.index, {{a, heap_mark::used}});
        if (!fresh) close(heap_mark::free, b);
    }
    store(b, &block::size, s);
    relink(heap_mark::used, b, nullptr);
}

// A used block of exactly size s, or null when no memory is left.
block *take(size_t s) {
    block *b = block_at(index_first_fit(heap.index, s));
    bool fresh = !b;
    if (fresh && !(b = add_arena(s))) return nullptr;
    carve(b, size_of(b), s, fresh);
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
    size_t z = size_of(b);
    close(heap_mark::used, b);
    poison(user_bytes(b), z - header);
    insert_free(b, z, nullptr);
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
        z = split(b, z, s, nullptr);
    } else if (size_t(n) > u) {
        block *after = block_at(addr(b) + z);
        if (index_mark(heap.index, addr(after)) == heap_mark::free && size_of(after) >= s - z) {
            index_set(heap.index, {{addr(after), heap_mark::none}});
            z = size_of(b);
            store(b, &block::size, z);
            size_t kept = split(b, z, s, after);
            if (kept == z) close(heap_mark::free, after);
            z = kept;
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
