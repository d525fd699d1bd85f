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

// Writes the links of b, which has joined the ring between the members
// `at` names (none: b is alone), and of those two; b takes the place of
// `gone` when that block has just left the ring. The index tells where, so
// links are only ever written, never followed.
void join(heap_mark ring, block *b, heap_neighbours at, const block *gone) {
    block *&head = head_of(ring);
    if (!at.below) {
        store(b, &block::next, b);
        store(b, &block::prev, b);
        head = b;
        return;
    }
    block *before = block_at(at.below), *after = block_at(at.above);
    store(b, &block::next, after);
    store(b, &block::prev, before);
    store(before, &block::next, b);
    store(after, &block::prev, b);
    if (head == gone || addr(b) < addr(head)) head = b;
}

// Closes the ring over b, which has left it from between the members `at`
// names.
void leave(heap_mark ring, const block *b, heap_neighbours at) {
    block *&head = head_of(ring);
    if (!at.below) {
        head = nullptr;
        return;
    }
    block *before = block_at(at.below), *after = block_at(at.above);
    store(before, &block::next, after);
    store(after, &block::prev, before);
    if (head == b) head = after;
}

size_t size_of(const block *b) { return index_size(heap.index, addr(b)); }

// Writes the free ring's links and the free block's size as index_free
// left them (f): a block that joined takes the place of the block merged
// into it, else of `gone`, a free block that has just left the ring.
void link_freed(const heap_freed &f, const block *gone) {
    block *b = block_at(f.block);
    if (f.joined) join(heap_mark::free, b, f.free, f.gone ? block_at(f.gone) : gone);
    else if (f.gone) leave(heap_mark::free, block_at(f.gone), f.free);
    store(b, &block::size, f.size);
}

// Cuts block b (size z) to size s when the surplus is worth a free block of
// its own, which takes the place of `gone` in the free ring; returns b's
// size after.
size_t split(block *b, size_t z, size_t s, const block *gone) {
    if (z - s <= max_kept_surplus) return z;
    block *rest = block_at(addr(b) + s);
    poison(rest, z - s);
    store(b, &block::size, s);
    link_freed(index_free(heap.index, addr(rest)), gone);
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

// Hands free block b (size z) out as a used block of size s. A surplus of
// 32 bytes or less stays unreachable; a larger one becomes a free block,
// which takes b's place in the free ring: free blocks never touch one
// another, so it touches none either.
void carve(block *b, size_t z, size_t s) {
    bool cut = z - s > max_kept_surplus;
    heap_taken t = index_take(heap.index, addr(b), z, s, cut ? heap_mark::free : heap_mark::unreachable);
    if (t.rest) {
        block *rest = block_at(t.rest);
        poison(rest, z - s);
        join(heap_mark::free, rest, t.free, b);
        store(rest, &block::size, z - s);
    } else {
        leave(heap_mark::free, b, t.free);
    }
    store(b, &block::size, s);
    join(heap_mark::used, b, t.used, nullptr);
}

// Hands the new arena b out as a used block of size s. The part left of it
// may touch a free block of an arena right behind it, and joins the free
// blocks as any block does.
void carve_arena(block *b, size_t s) {
    uintptr_t a = addr(b);
    index_set(heap.index, {{a, heap_mark::used}});
    if (split(b, heap.arena_size, s, nullptr) > s) index_set(heap.index, {{a + s, heap_mark::unreachable}});
    store(b, &block::size, s);
    join(heap_mark::used, b, index_around(heap.index, heap_mark::used, a), nullptr);
}

// A used block of exactly size s, or null when no memory is left.
block *take(size_t s) {
    heap_fit fit = index_first_fit(heap.index, s);
    block *b = block_at(fit.at);
    if (b) {
        carve(b, fit.size, s);
        return b;
    }
    if (!(b = add_arena(s))) return nullptr;
    carve_arena(b, s);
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
    heap_freed f = index_free(heap.index, addr(b));
    leave(heap_mark::used, b, f.used);
    poison(user_bytes(b), f.was - header);
    link_freed(f, nullptr);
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
            if (kept == z) leave(heap_mark::free, after, index_around(heap.index, heap_mark::free, addr(after)));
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
