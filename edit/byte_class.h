// Bytes eight at a time: which bytes of a 64-bit word equal a given one, for
// the look over a numeric field before it is read in memory.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace vn::bytes8 {

// The first byte of a word is its lowest (the hosts are little-endian).
static_assert(std::endian::native == std::endian::little);

inline constexpr uint64_t ones = 0x0101010101010101u;
inline constexpr uint64_t highs = ones * 0x80;
inline constexpr uint64_t lows = ones * 0x7F;

inline uint64_t load(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit of every byte that is not zero (no carry crosses a byte).
constexpr uint64_t nonzero(uint64_t w) { return (((w & lows) + lows) | w) & highs; }

// The high bit of every byte other than c.
constexpr uint64_t other_than(uint64_t w, uint8_t c) { return nonzero(w ^ (ones * c)); }

} // namespace vn::bytes8
