// Largest-value tree of the heap index: a value per leaf, the largest value
// below each node, and the first leaf holding at least a given value.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn {

// A complete binary tree in an array: node 1 is the root, node j has the
// children 2j and 2j+1, and leaf w is node leaves + w.
struct largest_tree {
    static constexpr uint32_t none = UINT32_MAX;

    uint32_t *node;
    uint32_t leaves;  // a power of two

    // The tree's leaf count for n leaves, and the values that it takes.
    static uint32_t leaves_for(uint32_t n) {
        uint32_t p = 1;
        while (p < n) p <<= 1;
        return p;
    }
    static size_t values_for(uint32_t n) { return size_t(2) * leaves_for(n); }

    // Lays the tree out over values_for(n) zeroed values.
    void place(uint32_t *values, uint32_t n) {
        node = values;
        leaves = leaves_for(n);
    }

    uint32_t top() const { return node[1]; }

    // Sets leaf w and the nodes above it, up to the first that keeps its value.
    void set(uint32_t w, uint32_t v) {
        uint32_t j = leaves + w;
        node[j] = v;
        for (j >>= 1; j > 0; j >>= 1) {
            uint32_t a = node[2 * j], b = node[2 * j + 1];
            uint32_t largest = a > b ? a : b;
            if (node[j] == largest) return;
            node[j] = largest;
        }
    }

    // The lowest leaf whose value is at least v, or none.
    uint32_t first_at_least(uint32_t v) const {
        if (node[1] < v) return none;
        uint32_t j = 1;
        while (j < leaves) j = node[2 * j] >= v ? 2 * j : 2 * j + 1;
        return j - leaves;
    }
};

} // namespace vn
