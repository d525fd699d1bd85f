// The random sequence that the heap and ALLOCATE benchmarks run: small
// blocks allocated and released in random order with a steady number live.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

struct alloc_case {
    const char *name;
    uint32_t allocations;
    uint32_t live;
};

// The first `live` allocations fill the slots; each later one first
// releases the block in a random slot and puts the new block there; at the
// end every slot is released.
struct alloc_plan {
    uint32_t live;
    std::vector<uint32_t> size;  // per allocation, 1 to 256 bytes
    std::vector<uint32_t> slot;  // per allocation past the first `live`, 0-based
};

inline alloc_plan make_alloc_plan(const alloc_case &c) {
    constexpr uint32_t largest_block = 256;
    std::mt19937 rng(c.allocations);
    alloc_plan p{c.live, {}, {}};
    for (uint32_t i = 0; i < c.allocations; ++i) {
        p.size.push_back(1 + rng() % largest_block);
        p.slot.push_back(rng() % c.live);
    }
    return p;
}

} // namespace bench
