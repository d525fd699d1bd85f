// Heap index: the arenas' marks in level bit sets and the largest free block
// per 64 steps, taken from the host apart from the arenas they describe.
#include "support/heap_index.h"

#include <cstring>

#include "host/host.h"
#include "support/heap_bits.h"
#include "support/heap_largest.h"

namespace vn {

// One arena's side structures, at the start of one zeroed host block that
// also holds their words. A step is 16 bytes of the arena.
struct heap_arena {
    uintptr_t base;
    uintptr_t end;
    uint32_t steps;
    level_bits marked;  // every step whose mark is not none: where the runs begin
    level_bits used;
    level_bits free;
    // Per word of free: the largest free block that begins in it, in steps
    // (at most UINT32_MAX, more than any request).
    largest_tree largest;
};

namespace {

constexpr size_t step = 16;
constexpr uint32_t none = level_bits::none;

struct spot {
    uint32_t arena;  // none: no spot
    uint32_t at;     // a step of the arena
};

// The last arena that begins at or below a, or none.
uint32_t arena_from(const heap_index &ix, uintptr_t a) {
    uint32_t lo = 0, hi = ix.count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (ix.arenas[mid]->base <= a) lo = mid + 1;
        else hi = mid;
    }
    return lo == 0 ? none : lo - 1;
}

// The step at address a, or a spot of none when a is no step of an arena.
spot spot_of(const heap_index &ix, uintptr_t a) {
    uint32_t i = arena_from(ix, a);
    if (i == none) return {none, 0};
    const heap_arena *r = ix.arenas[i];
    uintptr_t off = a - r->base;
    if (a >= r->end || off % step != 0) return {none, 0};
    return {i, uint32_t(off / step)};
}

uintptr_t address(const heap_index &ix, spot s) { return ix.arenas[s.arena]->base + uintptr_t(s.at) * step; }

const level_bits &bits_of(const heap_arena *r, heap_mark m) { return m == heap_mark::used ? r->used : r->free; }

heap_mark mark_at(const heap_arena *r, uint32_t g) {
    if (!r->marked.test(g)) return heap_mark::none;
    if (r->used.test(g)) return heap_mark::used;
    return r->free.test(g) ? heap_mark::free : heap_mark::unreachable;
}

// A run may go on past the end of its arena only into an arena that begins
// right there.
bool continues(const heap_index &ix, uint32_t i) {
    return i + 1 < ix.count && ix.arenas[i + 1]->base == ix.arenas[i]->end;
}

size_t size_from(const heap_index &ix, spot s) {
    const heap_arena *r = ix.arenas[s.arena];
    uint32_t next = r->marked.first_from(s.at + 1);
    if (next != none) return size_t(next - s.at) * step;
    size_t bytes = r->end - address(ix, s);
    for (uint32_t i = s.arena; continues(ix, i);) {
        r = ix.arenas[++i];
        next = r->marked.first_from(0);
        if (next != none) return bytes + size_t(next) * step;
        bytes += r->end - r->base;
    }
    return bytes;
}

// The last marked step below s, in s's arena or in the adjacent arenas
// below it (a run can reach s only from there).
spot marked_below(const heap_index &ix, spot s) {
    for (uint32_t i = s.arena, below = s.at;;) {
        if (below > 0) {
            uint32_t p = ix.arenas[i]->marked.last_upto(below - 1);
            if (p != none) return {i, p};
        }
        if (i == 0 || !continues(ix, i - 1)) return {none, 0};
        below = ix.arenas[--i]->steps;
    }
}

// Sets the largest free block of word w of arena i anew.
void refresh(heap_index &ix, uint32_t i, uint32_t w) {
    heap_arena *r = ix.arenas[i];
    uint32_t best = 0;
    for (uint64_t bits = r->free.level[0][w]; bits; bits &= bits - 1) {
        size_t steps = size_from(ix, {i, w * 64 + uint32_t(__builtin_ctzll(bits))}) / step;
        uint32_t v = steps > UINT32_MAX ? UINT32_MAX : uint32_t(steps);
        if (v > best) best = v;
    }
    r->largest.set(w, best);
}

bool grow_table(heap_index &ix) {
    uint32_t capacity = ix.capacity ? 2 * ix.capacity : 8;
    void *m = host::heap_alloc(capacity * sizeof(heap_arena *));
    if (!m) return false;
    heap_arena **table = static_cast<heap_arena **>(m);
    if (ix.count) std::memcpy(table, ix.arenas, ix.count * sizeof(heap_arena *));
    if (ix.arenas) host::heap_free(ix.arenas);
    ix.arenas = table;
    ix.capacity = capacity;
    return true;
}

} // namespace

bool index_add_arena(heap_index &ix, uintptr_t base, size_t size) {
    if (size / step > UINT32_MAX - 1) return false;
    uint32_t steps = uint32_t(size / step);
    uint32_t words = (steps + 63) / 64;
    size_t bit_words = level_bits::words_for(steps);
    size_t head = (sizeof(heap_arena) + 7) & ~size_t(7);
    size_t bytes = head + 3 * bit_words * sizeof(uint64_t) + largest_tree::values_for(words) * sizeof(uint32_t);
    if (ix.count == ix.capacity && !grow_table(ix)) return false;
    void *m = host::heap_alloc_zeroed(bytes);
    if (!m) return false;

    heap_arena *r = static_cast<heap_arena *>(m);
    r->base = base;
    r->end = base + size;
    r->steps = steps;
    uint64_t *w = reinterpret_cast<uint64_t *>(static_cast<char *>(m) + head);
    r->marked.place(w, steps);
    r->used.place(w + bit_words, steps);
    r->free.place(w + 2 * bit_words, steps);
    r->largest.place(reinterpret_cast<uint32_t *>(w + 3 * bit_words), words);
    r->marked.set(0);

    uint32_t at = arena_from(ix, base);
    at = at == none ? 0 : at + 1;
    std::memmove(ix.arenas + at + 1, ix.arenas + at, (ix.count - at) * sizeof(heap_arena *));
    ix.arenas[at] = r;
    ++ix.count;
    return true;
}

heap_mark index_mark(const heap_index &ix, uintptr_t a) {
    spot s = spot_of(ix, a);
    return s.arena == none ? heap_mark::none : mark_at(ix.arenas[s.arena], s.at);
}

void index_set(heap_index &ix, uintptr_t a, heap_mark m) {
    spot s = spot_of(ix, a);
    heap_arena *r = ix.arenas[s.arena];
    heap_mark old = mark_at(r, s.at);
    if (old == m) return;
    if (old == heap_mark::used) r->used.clear(s.at);
    if (old == heap_mark::free) r->free.clear(s.at);
    if (m == heap_mark::used) r->used.set(s.at);
    if (m == heap_mark::free) r->free.set(s.at);
    bool edge_moved = (old == heap_mark::none) != (m == heap_mark::none);
    if (edge_moved && m == heap_mark::none) r->marked.clear(s.at);
    else if (edge_moved) r->marked.set(s.at);
    bool refreshed = old == heap_mark::free || m == heap_mark::free;
    if (refreshed) refresh(ix, s.arena, s.at / 64);
    if (!edge_moved) return;
    // A mark that comes or goes ends or extends the run before it.
    spot p = marked_below(ix, s);
    if (p.arena == none || !ix.arenas[p.arena]->free.test(p.at)) return;
    if (!refreshed || p.arena != s.arena || p.at / 64 != s.at / 64) refresh(ix, p.arena, p.at / 64);
}

size_t index_size(const heap_index &ix, uintptr_t a) { return size_from(ix, spot_of(ix, a)); }

uintptr_t index_below(const heap_index &ix, heap_mark m, uintptr_t a) {
    uint32_t i = arena_from(ix, a);
    if (i == none) return 0;
    const heap_arena *r = ix.arenas[i];
    // The steps of arena i that lie below a.
    uint32_t below = a >= r->end ? r->steps : uint32_t((a - r->base + step - 1) / step);
    for (;;) {
        if (below > 0) {
            uint32_t p = bits_of(r, m).last_upto(below - 1);
            if (p != none) return r->base + uintptr_t(p) * step;
        }
        if (i == 0) return 0;
        r = ix.arenas[--i];
        below = r->steps;
    }
}

uintptr_t index_above(const heap_index &ix, heap_mark m, uintptr_t a) {
    uint32_t i = arena_from(ix, a);
    uint32_t from = 0;
    if (i == none) i = 0;
    else if (a >= ix.arenas[i]->end) ++i;
    else from = uint32_t((a - ix.arenas[i]->base) / step) + 1;
    for (; i < ix.count; ++i, from = 0) {
        const heap_arena *r = ix.arenas[i];
        uint32_t p = bits_of(r, m).first_from(from);
        if (p != none) return r->base + uintptr_t(p) * step;
    }
    return 0;
}

uintptr_t index_first_fit(const heap_index &ix, size_t s) {
    uint32_t want = uint32_t(s / step);
    for (uint32_t i = 0; i < ix.count; ++i) {
        const heap_arena *r = ix.arenas[i];
        if (r->largest.top() < want) continue;
        // The word's largest block fits, so one of its blocks does.
        uint32_t w = r->largest.first_at_least(want);
        for (uint64_t bits = r->free.level[0][w]; bits; bits &= bits - 1) {
            spot f{i, w * 64 + uint32_t(__builtin_ctzll(bits))};
            if (size_from(ix, f) >= s) return address(ix, f);
        }
    }
    return 0;
}

} // namespace vn
