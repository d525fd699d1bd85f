// Bytes eight at a time: which bytes of a 64-bit word are digits, blanks or
// CRs, and the value of leading digits, for the numeric fields read in memory.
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

// Copies n bytes, n < 32 (a run of the 30 characters a scan keeps), in two
// overlapping pieces of the largest power of two not above n: no call, no loop.
inline void copy(char *to, const uint8_t *from, uint32_t n) {
    const auto pieces = [&](uint32_t size) {
        std::memcpy(to, from, size);
        std::memcpy(to + n - size, from + n - size, size);
    };
    if (n >= 16) pieces(16);
    else if (n >= 8) pieces(8);
    else if (n >= 4) pieces(4);
    else if (n >= 2) pieces(2);
    else if (n == 1) *to = char(*from);
}

// The high bit of every byte that is not zero (no carry crosses a byte).
constexpr uint64_t nonzero(uint64_t w) { return (((w & lows) + lows) | w) & highs; }

// The high bit of every byte other than c.
constexpr uint64_t other_than(uint64_t w, uint8_t c) { return nonzero(w ^ (ones * c)); }

// The high bit of every byte that is not a decimal digit: one at or above
// 0x80, above "9" or below "0".
constexpr uint64_t nondigits(uint64_t w) {
    const uint64_t low = w & lows;
    const uint64_t above_9 = low + ones * (0x80 - ('9' + 1));
    const uint64_t from_0 = low + ones * (0x80 - '0');
    return (w | above_9 | ~from_0) & highs;
}

// The value of the first n (at most 8) bytes of w, all decimal digits. The
// n digits move to the top bytes with zeros below them (in two shifts, so
// that n = 0 shifts by 64 without fault), then pairs, fours and eights of
// digits combine in place.
constexpr uint64_t digits_value(uint64_t w, uint32_t n) {
    const uint32_t half = 4 * (8 - n);
    uint64_t v = ((w - ones * '0') << half) << half;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

} // namespace vn::bytes8
