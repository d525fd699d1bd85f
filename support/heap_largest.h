// Largest-value tree of the heap index: a value per leaf, the largest value
// below each node, and the first leaf holding at least a given value.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// A tree of 16-way nodes in levels: level 0 holds the leaves, and entry j of
// level k + 1 the largest of entries 16j .. 16j + 15 of level k; the last
// level has one entry. Each level starts on a 64-byte line, so that the 16
// entries a search or an update looks at share one line of the cache.
struct largest_tree {
    static constexpr uint32_t none = UINT32_MAX;
    // Values stay within the signed range, which every vector unit compares.
    static constexpr uint32_t most = INT32_MAX;
    static constexpr uint32_t fan = 16;
    static constexpr uint32_t max_levels = 9;  // 16^8 = 2^32 leaves

    uint32_t *level[max_levels];
    uint32_t levels;

    // The values that n leaves take, with room to align the levels.
    static size_t values_for(uint32_t n) {
        size_t total = fan - 1;
        for (uint32_t count = n;; count = (count + fan - 1) / fan) {
            total += (count + fan - 1) / fan * fan;
            if (count <= 1) return total;
        }
    }

    // Lays the tree out over values_for(n) zeroed values.
    void place(uint32_t *values, uint32_t n) {
        uintptr_t line = (reinterpret_cast<uintptr_t>(values) + 63) & ~uintptr_t(63);
        values = reinterpret_cast<uint32_t *>(line);
        levels = 0;
        for (uint32_t count = n;; count = (count + fan - 1) / fan) {
            level[levels++] = values;
            values += (count + fan - 1) / fan * fan;
            if (count <= 1) return;
        }
    }

    uint32_t top() const { return level[levels - 1][0]; }
    uint32_t leaf(uint32_t w) const { return level[0][w]; }

    // Sets leaf w and the entries above it, up to the first that keeps its
    // value.
    void set(uint32_t w, uint32_t v) {
        uint32_t old = level[0][w];
        level[0][w] = v;
        for (uint32_t k = 1; k < levels; ++k) {
            const uint32_t *group = level[k - 1] + (w & ~(fan - 1));
            w /= fan;
            uint32_t &up = level[k][w];
            if (v < up) {
                // A value below the largest changes nothing above; the
                // largest going down may leave another as the largest.
                if (old < up) return;
                v = largest_of(group);
                if (v == up) return;
            } else if (v == up) {
                return;
            }
            old = up;
            up = v;
        }
    }

    // The lowest leaf whose value is at least v, or none.
    uint32_t first_at_least(uint32_t v) const {
        if (top() < v) return none;
        uint32_t w = 0;
        for (uint32_t k = levels - 1; k-- > 0;) {
            const uint32_t *group = level[k] + w * fan;
            w = w * fan + first_in(group, v);
        }
        return w;
    }

private:
    // Four entries at a time: the compiler keeps them in vector registers
    // where the host has them. A group starts on a line, so every four
    // entries are aligned as the lanes are.
    using lanes = int32_t __attribute__((vector_size(16), may_alias));

    static const lanes &four(const uint32_t *p) { return *reinterpret_cast<const lanes *>(p); }

    static uint32_t largest_of(const uint32_t *group) {
        lanes m = four(group);
        for (uint32_t i = 4; i < fan; i += 4) {
            lanes x = four(group + i);
            m = x > m ? x : m;
        }
        int32_t best = 0;
        for (uint32_t i = 0; i < 4; ++i) best = m[i] > best ? m[i] : best;
        return uint32_t(best);
    }

    // The first entry of the group that is at least v, which the caller
    // knows to be there. All sixteen are compared at once and the answers
    // gathered into one bit each: a loop that stops at the entry would
    // guess wrong at almost every level of every search.
    static uint32_t first_in(const uint32_t *group, uint32_t v) {
        const int32_t least = int32_t(v);
        const lanes at_least = {least, least, least, least}, bit = {1, 2, 4, 8};
        lanes found = {0, 0, 0, 0};
        for (uint32_t i = 0; i < fan; i += 4) found |= (four(group + i) >= at_least) & (bit << i);
        return uint32_t(__builtin_ctz(found[0] | found[1] | found[2] | found[3]));
    }
};

} // namespace vn
