// Mark levels of the heap index: for each position one of three marks or
// none, and the next or previous position with given marks found in a step
// per level of 64-fold summaries.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// 64 positions: bit b of of[k] is set when position b has mark k. In a
// summary level, bit b of of[k] is set when entry b of the level below has
// any bit of of[k] set.
struct mark_word {
    uint64_t of[3];
};

// Positions 0 .. n-1. The top level is one entry; each level ends in a
// spare zero entry, so that a search may read one entry past the last.
// A set of marks is a mask: bit k stands for mark k.
struct mark_levels {
    static constexpr uint32_t none = UINT32_MAX;
    static constexpr uint32_t max_levels = 6;  // 2^36 positions, more than any arena has

    mark_word *level[max_levels];
    uint32_t levels;

    // The entries that n positions take, spare entries included.
    static size_t words_for(uint32_t n) {
        size_t total = 0;
        for (uint32_t count = n;; count = (count + 63) / 64) {
            uint32_t words = (count + 63) / 64;
            total += words + 1;
            if (words <= 1) return total;
        }
    }

    // Lays the levels out over words_for(n) zeroed entries.
    void place(mark_word *words, uint32_t n) {
        levels = 0;
        for (uint32_t count = n;; count = (count + 63) / 64) {
            uint32_t w = (count + 63) / 64;
            level[levels++] = words;
            words += w + 1;
            if (w <= 1) return;
        }
    }

    // The bits of entry w of level k for the marks in `marks`.
    template <uint32_t marks>
    uint64_t bits(uint32_t k, uint32_t w) const {
        const mark_word &e = level[k][w];
        return (marks & 1 ? e.of[0] : 0) | (marks & 2 ? e.of[1] : 0) | (marks & 4 ? e.of[2] : 0);
    }

    // A summary changes only when an entry below it gets its first mark or
    // loses its last, so the levels above are left to calls of their own.
    void set(uint32_t mark, uint32_t i) {
        uint64_t &w = level[0][i >> 6].of[mark];
        bool was_empty = w == 0;
        w |= uint64_t(1) << (i & 63);
        if (was_empty) set_above(mark, i >> 6);
    }

    void clear(uint32_t mark, uint32_t i) {
        uint64_t &w = level[0][i >> 6].of[mark];
        w &= ~(uint64_t(1) << (i & 63));
        if (w == 0) clear_above(mark, i >> 6);
    }

    // Entry i of level 0 has got its first mark of kind `mark`.
    [[gnu::noinline]] void set_above(uint32_t mark, uint32_t i) {
        for (uint32_t k = 1; k < levels; ++k, i >>= 6) {
            uint64_t &w = level[k][i >> 6].of[mark];
            bool was_empty = w == 0;
            w |= uint64_t(1) << (i & 63);
            if (!was_empty) return;
        }
    }

    // Entry i of level 0 has lost its last mark of kind `mark`.
    [[gnu::noinline]] void clear_above(uint32_t mark, uint32_t i) {
        for (uint32_t k = 1; k < levels; ++k, i >>= 6) {
            uint64_t &w = level[k][i >> 6].of[mark];
            w &= ~(uint64_t(1) << (i & 63));
            if (w != 0) return;
        }
    }

    // The first position at or after i (i at most n) with one of the marks,
    // or none.
    template <uint32_t marks>
    uint32_t first_from(uint32_t i) const {
        uint32_t k = 0;
        for (;;) {
            uint64_t w = bits<marks>(k, i >> 6) & (~uint64_t(0) << (i & 63));
            if (w) {
                i = (i & ~63u) | uint32_t(__builtin_ctzll(w));
                break;
            }
            if (++k == levels) return none;
            i = (i >> 6) + 1;
        }
        while (k-- > 0) i = i << 6 | uint32_t(__builtin_ctzll(bits<marks>(k, i)));
        return i;
    }

    // The last position at or before i (i below n) with one of the marks,
    // or none.
    template <uint32_t marks>
    uint32_t last_upto(uint32_t i) const {
        uint32_t k = 0;
        for (;;) {
            uint64_t w = bits<marks>(k, i >> 6) & (~uint64_t(0) >> (63 - (i & 63)));
            if (w) {
                i = (i & ~63u) | uint32_t(63 - __builtin_clzll(w));
                break;
            }
            if (++k == levels || i < 64) return none;
            i = (i >> 6) - 1;
        }
        while (k-- > 0) i = i << 6 | uint32_t(63 - __builtin_clzll(bits<marks>(k, i)));
        return i;
    }
};

} // namespace vn
