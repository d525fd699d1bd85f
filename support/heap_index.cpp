// Heap index: the arenas' marks in mark levels and the largest free block
// per 64 steps, taken from the host apart from the arenas they describe.
#include "support/heap_index.h"

#include <cstring>

#include "host/host.h"
#include "support/heap_largest.h"
#include "support/heap_marks.h"
#include "support/heap_sanitizer.h"

namespace vn {

// One arena's side structures, at the start of one zeroed host block that
// also holds their words. A step is 16 bytes of the arena; mark m of the
// index is mark m - 1 of the levels.
struct heap_arena {
    uintptr_t base;
    uintptr_t end;
    uint32_t steps;
    mark_levels marks;
    // Per entry of the marks: the largest free block that begins in it, in
    // steps (at most largest_tree::most, more than any request).
    largest_tree largest;
};

namespace {

constexpr size_t step = 16;
constexpr uint32_t none = mark_levels::none;
constexpr uint32_t used_mark = 0, free_mark = 1, unreachable_mark = 2;
// Sets of marks of the levels.
constexpr uint32_t used_marks = 1, free_marks = 2, any_marks = 7;

uint32_t level_mark(heap_mark m) { return uint32_t(m) - 1; }

struct spot {
    uint32_t arena;  // none: no spot
    uint32_t at;     // a step of the arena
};

uintptr_t address(const heap_index &ix, spot s) { return ix.arenas[s.arena]->base + uintptr_t(s.at) * step; }

// The last arena that begins at or below a, or none.
[[gnu::noinline]] uint32_t search_arena(const heap_index &ix, uintptr_t a) {
    uint32_t lo = 0, hi = ix.count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (ix.arenas[mid]->base <= a) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return none;
    const heap_arena *r = ix.arenas[lo - 1];
    ix.recent = {lo - 1, r->base, r->end - r->base};
    return lo - 1;
}

// The same. One heap call looks at a few blocks of one arena, so the arena
// found last is tried first.
[[gnu::always_inline]] inline uint32_t arena_from(const heap_index &ix, uintptr_t a) {
    if (a - ix.recent.base < ix.recent.size) return ix.recent.arena;
    return search_arena(ix, a);
}

// The step at address a, or a spot of none when a is no step of an arena.
[[gnu::always_inline]] inline spot spot_of(const heap_index &ix, uintptr_t a) {
    uint32_t i = arena_from(ix, a);
    if (i == none) return {none, 0};
    const heap_arena *r = ix.arenas[i];
    uintptr_t off = a - r->base;
    if (a >= r->end || off % step != 0) return {none, 0};
    return {i, uint32_t(off / step)};
}

heap_mark mark_at(const heap_arena *r, uint32_t g) {
    const mark_word &e = r->marks.level[0][g >> 6];
    uint64_t bit = uint64_t(1) << (g & 63);
    if (e.of[used_mark] & bit) return heap_mark::used;
    if (e.of[free_mark] & bit) return heap_mark::free;
    return e.of[unreachable_mark] & bit ? heap_mark::unreachable : heap_mark::none;
}

// A run may go on past the end of its arena only into an arena that begins
// right there.
bool continues(const heap_index &ix, uint32_t i) {
    return i + 1 < ix.count && ix.arenas[i + 1]->base == ix.arenas[i]->end;
}

// The run of a marked step: its bytes up to the next marked step, and that
// step (a spot of none at the end of a run of adjacent arenas).
struct run_end {
    spot next;
    size_t bytes;
};

[[gnu::noinline]] run_end run_far(const heap_index &ix, spot s) {
    const heap_arena *r = ix.arenas[s.arena];
    uint32_t next = r->marks.first_from<any_marks>(s.at + 1);
    if (next != none) return {{s.arena, next}, size_t(next - s.at) * step};
    size_t bytes = r->end - address(ix, s);
    for (uint32_t i = s.arena; continues(ix, i);) {
        r = ix.arenas[++i];
        next = r->marks.first_from<any_marks>(0);
        if (next != none) return {{i, next}, bytes + size_t(next) * step};
        bytes += r->end - r->base;
    }
    return {{none, 0}, bytes};
}

// Most runs end within the entry of marks they begin in, or the next.
[[gnu::always_inline]] inline run_end run_of(const heap_index &ix, spot s) {
    const mark_levels &m = ix.arenas[s.arena]->marks;
    uint32_t w = s.at >> 6;
    uint64_t later = m.bits<any_marks>(0, w) & (~uint64_t(1) << (s.at & 63));
    if (!later && !(later = m.bits<any_marks>(0, ++w))) return run_far(ix, s);
    uint32_t next = w * 64 + uint32_t(__builtin_ctzll(later));
    return {{s.arena, next}, size_t(next - s.at) * step};
}

[[gnu::always_inline]] inline size_t size_from(const heap_index &ix, spot s) { return run_of(ix, s).bytes; }

// The last marked step below s, in s's arena or in the adjacent arenas
// below it (a run can reach s only from there).
[[gnu::noinline]] spot marked_far_below(const heap_index &ix, spot s) {
    for (uint32_t i = s.arena, below = s.at;;) {
        if (below > 0) {
            uint32_t p = ix.arenas[i]->marks.last_upto<any_marks>(below - 1);
            if (p != none) return {i, p};
        }
        if (i == 0 || !continues(ix, i - 1)) return {none, 0};
        below = ix.arenas[--i]->steps;
    }
}

[[gnu::always_inline]] inline spot marked_below(const heap_index &ix, spot s) {
    const mark_levels &m = ix.arenas[s.arena]->marks;
    uint32_t w = s.at >> 6;
    uint64_t lower = m.bits<any_marks>(0, w) & ((uint64_t(1) << (s.at & 63)) - 1);
    if (!lower && (w == 0 || !(lower = m.bits<any_marks>(0, --w)))) return marked_far_below(ix, s);
    return {s.arena, w * 64 + uint32_t(63 - __builtin_clzll(lower))};
}

uint32_t steps_in(size_t bytes) {
    size_t steps = bytes / step;
    return steps > largest_tree::most ? largest_tree::most : uint32_t(steps);
}

// The steps of the free block at step 64w + b of arena i.
uint32_t free_steps(const heap_index &ix, uint32_t i, uint32_t w, uint32_t b) {
    return steps_in(size_from(ix, {i, w * 64 + b}));
}

// Sets the largest free block of entry w of arena i anew.
void refresh(heap_index &ix, uint32_t i, uint32_t w) {
    heap_arena *r = ix.arenas[i];
    uint32_t best = 0;
    for (uint64_t bits = r->marks.level[0][w].of[free_mark]; bits; bits &= bits - 1) {
        uint32_t v = free_steps(ix, i, w, uint32_t(__builtin_ctzll(bits)));
        if (v > best) best = v;
    }
    r->largest.set(w, best);
}

// A free block of `bytes` at s has come or grown: its entry's largest can
// only go up.
void raise(heap_index &ix, spot s, size_t bytes) {
    largest_tree &t = ix.arenas[s.arena]->largest;
    uint32_t w = s.at / 64, v = steps_in(bytes);
    if (t.leaf(w) < v) t.set(w, v);
}

// A free block of `bytes` at s has gone or shrunk: its entry is looked at
// anew only when that block was its largest.
void lower(heap_index &ix, spot s, size_t bytes) {
    if (ix.arenas[s.arena]->largest.leaf(s.at / 64) == steps_in(bytes)) refresh(ix, s.arena, s.at / 64);
}

[[gnu::always_inline]] inline void remark(heap_arena *r, uint32_t at, heap_mark from, heap_mark to) {
    if (from == to) return;
    if (from != heap_mark::none) r->marks.clear(level_mark(from), at);
    if (to != heap_mark::none) r->marks.set(level_mark(to), at);
}

// The highest step with one of the marks below step `below` of arena i or
// in an arena before it, as an address; 0 when there is none.
template <uint32_t marks>
uintptr_t last_marked(const heap_index &ix, uint32_t i, uint32_t below) {
    for (;;) {
        const heap_arena *r = ix.arenas[i];
        if (below > 0) {
            uint32_t p = r->marks.last_upto<marks>(below - 1);
            if (p != none) return r->base + uintptr_t(p) * step;
        }
        if (i == 0) return 0;
        below = ix.arenas[--i]->steps;
    }
}

// The lowest step with one of the marks from step `from` of arena i on, or
// in an arena after it, as an address; 0 when there is none.
template <uint32_t marks>
uintptr_t first_marked(const heap_index &ix, uint32_t i, uint32_t from) {
    for (; i < ix.count; ++i, from = 0) {
        const heap_arena *r = ix.arenas[i];
        uint32_t p = r->marks.first_from<marks>(from);
        if (p != none) return r->base + uintptr_t(p) * step;
    }
    return 0;
}

// The neighbours found below and above a, taken around the ends of the
// ring where there are none: 0 and 0 when a is the only member.
template <uint32_t marks>
heap_neighbours around_ends(const heap_index &ix, uintptr_t a, uintptr_t below, uintptr_t above) {
    if (!below) below = last_marked<marks>(ix, ix.count - 1, ix.arenas[ix.count - 1]->steps);
    if (!above) above = first_marked<marks>(ix, 0, 0);
    if (below == a || !below) return {0, 0};
    return {below, above};
}

// The sides that around_step did not find next to s (0), looked for over
// the levels.
template <uint32_t marks>
[[gnu::noinline]] heap_neighbours around_far(const heap_index &ix, spot s, uintptr_t below, uintptr_t above) {
    if (!below) below = last_marked<marks>(ix, s.arena, s.at);
    if (!above) above = first_marked<marks>(ix, s.arena, s.at + 1);
    return around_ends<marks>(ix, address(ix, s), below, above);
}

// The ring neighbours of step s among the steps with one of the marks;
// they often lie in the entry of marks of s, or the one next to it.
template <uint32_t marks>
[[gnu::always_inline]] inline heap_neighbours around_step(const heap_index &ix, spot s) {
    const heap_arena *r = ix.arenas[s.arena];
    uint32_t w = s.at >> 6, low = w, high = w;
    uint64_t bits = r->marks.bits<marks>(0, w), bit = uint64_t(1) << (s.at & 63);
    uint64_t lower = bits & (bit - 1), higher = bits & ~(bit | (bit - 1));
    if (!lower && w > 0) lower = r->marks.bits<marks>(0, low = w - 1);
    if (!higher) higher = r->marks.bits<marks>(0, high = w + 1);
    uintptr_t below = lower ? r->base + (uintptr_t(low) * 64 + uintptr_t(63 - __builtin_clzll(lower))) * step : 0;
    uintptr_t above = higher ? r->base + (uintptr_t(high) * 64 + uintptr_t(__builtin_ctzll(higher))) * step : 0;
    if (!below || !above) return around_far<marks>(ix, s, below, above);
    return {below, above};
}

template <uint32_t marks>
heap_neighbours around(const heap_index &ix, uintptr_t a) {
    if (ix.count == 0) return {0, 0};
    spot s = spot_of(ix, a);
    if (s.arena != none) return around_step<marks>(ix, s);
    // Between steps, or outside the arenas: below the arena after a.
    uint32_t i = arena_from(ix, a);
    if (i == none) return around_ends<marks>(ix, a, 0, first_marked<marks>(ix, 0, 0));
    const heap_arena *r = ix.arenas[i];
    uint32_t above = a < r->end ? uint32_t((a - r->base + step - 1) / step) : r->steps;
    return around_ends<marks>(ix, a, last_marked<marks>(ix, i, above), first_marked<marks>(ix, i, above));
}

bool grow_table(heap_index &ix) {
    uint32_t capacity = ix.capacity ? 2 * ix.capacity : 8;
    void *m = host::heap_alloc(capacity * sizeof(heap_arena *));
    if (!m) return false;
    keep_for_process(m);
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
    size_t mark_words = mark_levels::words_for(steps);
    size_t head = (sizeof(heap_arena) + 7) & ~size_t(7);
    size_t bytes = head + mark_words * sizeof(mark_word) + largest_tree::values_for(words) * sizeof(uint32_t);
    if (ix.count == ix.capacity && !grow_table(ix)) return false;
    void *m = host::heap_alloc_zeroed(bytes);
    if (!m) return false;
    keep_for_process(m);

    heap_arena *r = static_cast<heap_arena *>(m);
    r->base = base;
    r->end = base + size;
    r->steps = steps;
    mark_word *w = reinterpret_cast<mark_word *>(static_cast<char *>(m) + head);
    r->marks.place(w, steps);
    r->largest.place(reinterpret_cast<uint32_t *>(w + mark_words), words);
    r->marks.set(level_mark(heap_mark::unreachable), 0);

    uint32_t at = arena_from(ix, base);
    at = at == none ? 0 : at + 1;
    std::memmove(ix.arenas + at + 1, ix.arenas + at, (ix.count - at) * sizeof(heap_arena *));
    ix.arenas[at] = r;
    ++ix.count;
    ix.recent = {at, base, size};
    return true;
}

heap_mark index_mark(const heap_index &ix, uintptr_t a) {
    spot s = spot_of(ix, a);
    return s.arena == none ? heap_mark::none : mark_at(ix.arenas[s.arena], s.at);
}

void index_set(heap_index &ix, std::initializer_list<heap_change> changes) {
    // The entries whose largest free block may have changed: each change can
    // touch its own and the one of the run before it.
    spot stale[4];
    uint32_t n = 0;
    const auto note = [&](spot s) {
        s.at /= 64;
        for (uint32_t k = 0; k < n; ++k) {
            if (stale[k].arena == s.arena && stale[k].at == s.at) return;
        }
        stale[n++] = s;
    };
    for (const heap_change &c : changes) {
        spot s = spot_of(ix, c.at);
        heap_arena *r = ix.arenas[s.arena];
        heap_mark old = mark_at(r, s.at);
        if (old == c.mark) continue;
        remark(r, s.at, old, c.mark);
        if (old == heap_mark::free || c.mark == heap_mark::free) note(s);
        if ((old == heap_mark::none) == (c.mark == heap_mark::none)) continue;
        // A mark that comes or goes ends or extends the run before it.
        spot p = marked_below(ix, s);
        if (p.arena != none && mark_at(ix.arenas[p.arena], p.at) == heap_mark::free) note(p);
    }
    for (uint32_t k = 0; k < n; ++k) refresh(ix, stale[k].arena, stale[k].at);
}

size_t index_size(const heap_index &ix, uintptr_t a) { return size_from(ix, spot_of(ix, a)); }

heap_run index_run_below(const heap_index &ix, uintptr_t a) {
    spot p = marked_below(ix, spot_of(ix, a));
    if (p.arena == none) return {0, heap_mark::none};
    return {address(ix, p), mark_at(ix.arenas[p.arena], p.at)};
}

heap_neighbours index_around(const heap_index &ix, heap_mark m, uintptr_t a) {
    return m == heap_mark::used ? around<used_marks>(ix, a) : around<free_marks>(ix, a);
}

heap_fit index_first_fit(const heap_index &ix, size_t s) {
    uint32_t want = steps_in(s);
    for (uint32_t i = 0; i < ix.count; ++i) {
        const heap_arena *r = ix.arenas[i];
        if (r->largest.top() < want) continue;
        // The entry's largest block fits, so one of its blocks does.
        uint32_t w = r->largest.first_at_least(want);
        for (uint64_t bits = r->marks.level[0][w].of[free_mark]; bits; bits &= bits - 1) {
            uint32_t b = uint32_t(__builtin_ctzll(bits));
            size_t bytes = size_from(ix, {i, w * 64 + b});
            if (bytes >= s) return {r->base + (uintptr_t(w) * 64 + b) * step, bytes};
        }
    }
    return {0, 0};
}

heap_freed index_free(heap_index &ix, uintptr_t a) {
    spot s = spot_of(ix, a);
    heap_arena *r = ix.arenas[s.arena];
    heap_mark old = mark_at(r, s.at);
    run_end run = run_of(ix, s);
    spot p = marked_below(ix, s);
    spot n = run.next;
    bool merge_below = p.arena != none && mark_at(ix.arenas[p.arena], p.at) == heap_mark::free;
    bool merge_above = n.arena != none && mark_at(ix.arenas[n.arena], n.at) == heap_mark::free;
    size_t above_bytes = merge_above ? run_of(ix, n).bytes : 0;

    remark(r, s.at, old, merge_below ? heap_mark::none : heap_mark::free);
    if (merge_above) {
        remark(ix.arenas[n.arena], n.at, heap_mark::free, heap_mark::none);
        lower(ix, n, above_bytes);
    }
    heap_freed f{};
    f.was = run.bytes;
    f.block = merge_below ? address(ix, p) : a;
    f.size = (a - f.block) + run.bytes + above_bytes;
    raise(ix, merge_below ? p : s, f.size);

    if (old == heap_mark::used) f.used = around_step<used_marks>(ix, s);
    f.joined = !merge_below;
    f.gone = merge_above ? a + run.bytes : 0;
    if (f.joined) f.free = around_step<free_marks>(ix, s);
    else if (f.gone) f.free = around_step<free_marks>(ix, n);
    return f;
}

heap_taken index_take(heap_index &ix, uintptr_t a, size_t z, size_t s, heap_mark surplus) {
    spot b = spot_of(ix, a);
    remark(ix.arenas[b.arena], b.at, heap_mark::free, heap_mark::used);
    heap_taken t{};
    spot rest{none, 0};
    if (z > s) {
        rest = spot_of(ix, a + s);
        remark(ix.arenas[rest.arena], rest.at, heap_mark::none, surplus);
        lower(ix, b, z);
        if (surplus == heap_mark::free) {
            raise(ix, rest, z - s);
            t.rest = a + s;
        }
    } else {
        lower(ix, b, z);
    }
    t.used = around_step<used_marks>(ix, b);
    t.free = around_step<free_marks>(ix, t.rest ? rest : b);
    return t;
}

} // namespace vn
