// Level bit sets of the heap index: one bit per position, and the next or
// previous set bit found in a step per level of 64-fold summaries.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// Positions 0 .. n-1. Word w of level k+1 has bit b set when word 64w+b of
// level k is not zero; the top level is one word. Each level ends in a
// spare zero word, so that a search may read one word past the last.
struct level_bits {
    static constexpr uint32_t none = UINT32_MAX;
    static constexpr uint32_t max_levels = 6;  // 2^36 positions, more than any arena has

    uint64_t *level[max_levels];
    uint32_t levels;

    // The words that n positions take, spare words included.
    static size_t words_for(uint32_t n) {
        size_t total = 0;
        for (uint32_t count = n; ; count = (count + 63) / 64) {
            uint32_t words = (count + 63) / 64;
            total += words + 1;
            if (words <= 1) return total;
        }
    }

    // Lays the levels out over words_for(n) zeroed words.
    void place(uint64_t *words, uint32_t n) {
        levels = 0;
        for (uint32_t count = n; ; count = (count + 63) / 64) {
            uint32_t w = (count + 63) / 64;
            level[levels++] = words;
            words += w + 1;
            if (w <= 1) return;
        }
    }

    bool test(uint32_t i) const { return level[0][i >> 6] >> (i & 63) & 1; }

    void set(uint32_t i) {
        for (uint32_t k = 0; k < levels; ++k, i >>= 6) {
            uint64_t &w = level[k][i >> 6];
            bool was_empty = w == 0;
            w |= uint64_t(1) << (i & 63);
            if (!was_empty) return;
        }
    }

    void clear(uint32_t i) {
        for (uint32_t k = 0; k < levels; ++k, i >>= 6) {
            uint64_t &w = level[k][i >> 6];
            w &= ~(uint64_t(1) << (i & 63));
            if (w != 0) return;
        }
    }

    // The first set position at or after i (i at most n), or none.
    uint32_t first_from(uint32_t i) const {
        uint32_t k = 0;
        for (;;) {
            uint64_t w = level[k][i >> 6] & (~uint64_t(0) << (i & 63));
            if (w) {
                i = (i & ~63u) | uint32_t(__builtin_ctzll(w));
                break;
            }
            if (++k == levels) return none;
            i = (i >> 6) + 1;
        }
        while (k-- > 0) i = i << 6 | uint32_t(__builtin_ctzll(level[k][i]));
        return i;
    }

    // The last set position at or before i (i below n), or none.
    uint32_t last_upto(uint32_t i) const {
        uint32_t k = 0;
        for (;;) {
            uint64_t w = level[k][i >> 6] & (~uint64_t(0) >> (63 - (i & 63)));
            if (w) {
                i = (i & ~63u) | uint32_t(63 - __builtin_clzll(w));
                break;
            }
            if (++k == levels || i < 64) return none;
            i = (i >> 6) - 1;
        }
        while (k-- > 0) i = i << 6 | uint32_t(63 - __builtin_clzll(level[k][i]));
        return i;
    }
};

} // namespace vn
