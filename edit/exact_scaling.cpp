// Exact scaling for the digit generator: the product in extended precision
// wherever its error bound decides, else the digits or the exact decimal
// expansion that the standard library's to_chars gives.
#include "edit/exact_scaling.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cstring>

#include "edit/real_digits.h"

namespace vn {

namespace {

// 10^k is exact in the extended format up to 10^27 (5^27 < 2^64).
constexpr int32_t exact_power_limit = 27;
constexpr long double unit_roundoff = 0x1p-64L;

// Whether a is 10^k itself; only 10^0 to 10^22 are doubles.
bool is_power_of_ten(double a, int32_t k) { return k >= 0 && k <= 22 && a == double(power_of_ten(k)); }

// The room for the exact expansion of any double in fixed notation: 309
// digits before the point and, for the smallest subnormal, 1074 after it.
constexpr int32_t expansion_room = 309 + 1 + 1074;

// a = odd * 2^binary: its mantissa with the trailing zero bits shifted out.
uint64_t odd_part(double a, int32_t &binary) {
    uint64_t bits;
    std::memcpy(&bits, &a, 8);
    const int32_t biased = int32_t(bits >> 52);
    const uint64_t fraction_mask = (uint64_t(1) << 52) - 1;
    const uint64_t mantissa = biased != 0 ? (bits & fraction_mask) | (fraction_mask + 1) : bits & fraction_mask;
    const int32_t zeros = std::countr_zero(mantissa);
    binary = (biased != 0 ? biased - 1075 : -1074) + zeros;
    return mantissa >> zeros;
}

// The digits of the exact decimal expansion of a (fixed notation with as
// many decimals as a's binary fraction has bits is exact), without the
// point, into digits; returns their count and sets decimals to the count
// after the point.
int32_t expand(double a, char *digits, int32_t &decimals) {
    int32_t low_bit;
    odd_part(a, low_bit);
    decimals = low_bit < 0 ? -low_bit : 0;
    char text[expansion_room];
    const char *end = std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, decimals).ptr;
    int32_t count = 0;
    for (const char *p = text; p < end; ++p)
        if (*p != '.') digits[count++] = *p;
    return count;
}

// scale_exactly where a's exponent e is known and only the rounding is in
// doubt: the digits to_chars rounds to, ties to even, with a tie then taken
// away from zero. a * 10^s lies halfway between two integers exactly when
// a = odd * 2^-(s + 1) (s >= 0; from 16 digits on, a value scaled down,
// s < 0, is never halfway), and the even neighbour is the lower one when
// odd = 1 modulo 4 (odd * 5^s is, 5^s being 1 modulo 4).
exact_scaling from_scientific(double a, int32_t e, int32_t n, int32_t limit, bool corrected) {
    const int32_t np = n < limit ? n : limit, s = np - e;
    char text[32];  // d.dddddddddddddddde-ddd
    const char *end = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, np - 1).ptr;
    uint64_t rounded = 0;
    const char *p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') rounded = rounded * 10 + uint64_t(*p - '0');
    int32_t shown_exponent = 0;
    std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, shown_exponent);
    if (shown_exponent + 1 > e) rounded *= 10;  // the rounding carried into 10^e
    int32_t binary;
    const uint64_t odd = odd_part(a, binary);
    if (s >= 0 && binary == -(s + 1) && odd % 4 == 1) ++rounded;
    return {rounded, e, n, corrected};
}

// scale_exactly from the exact expansion, for the values where the product
// cannot tell the exponent.
exact_scaling from_expansion(double a, int32_t e, int32_t n, int32_t limit) {
    char digits[expansion_room];
    int32_t decimals;
    const int32_t count = expand(a, digits, decimals);
    // Digit i stands at the place 10^(count - 1 - decimals - i).
    int32_t first = 0;
    while (digits[first] == '0') ++first;
    const int32_t exponent = count - decimals - first;
    n += exponent - e;
    const bool corrected = exponent != e;
    e = exponent;
    // The last digit kept stands at the place 10^(e - min(n, limit)).
    const int32_t last = count - 1 - decimals - (e - (n < limit ? n : limit));
    uint64_t rounded = 0;
    int32_t i = first;
    for (; i <= last && i < count; ++i) rounded = rounded * 10 + uint64_t(digits[i] - '0');
    for (; i <= last; ++i) rounded *= 10;  // places below the expansion hold zeros
    if (last + 1 < count && digits[last + 1] >= '5') ++rounded;
    return {rounded, e, n, corrected};
}

// Whether the x87 unit rounds results to its full 64-bit significand, as
// the bounds of the product take it (a host program may have set 53 or 24
// bits): y moved by 2^-63 of itself, at least a unit of its last place,
// changes both ways in any rounding direction then, and not both ways with
// fewer bits. (Cheaper than reading the control word.)
bool full_precision(long double y) {
    const long double nudge = y * 0x1p-63L;
    return y + nudge != y && y - nudge != y;
}

// y (below 2^63) rounded to an integer in the unit's rounding direction:
// between 2^63 and 2^64 the 64-bit significand holds integers only.
long double integer_near(long double y) { return (y + 0x1p63L) - 0x1p63L; }

// An integer of the extended format (below 2^63) as one, stored without
// the change of rounding direction that a conversion by truncation makes.
int64_t as_integer(long double integer) {
    int64_t r;
    asm("fistpll %0" : "=m"(r) : "t"(integer) : "st");
    return r;
}

// No exponent: y lies too near a power of ten to tell a's side of it.
constexpr int32_t undecided = INT32_MIN;

// The exponent of a (a = 0.d... x 10^exponent, d != 0), given that it is e
// - 1, e or e + 1, from y = a * 10^(np - e) within the margin: y against
// 10^(np - 1) and 10^np, which stand for 10^(e - 1) and 10^e.
int32_t exponent_of(double a, long double y, long double margin, int32_t np, int32_t e) {
    const long double lead = power_of_ten(np - 1), upper = power_of_ten(np);
    if (y < lead - margin) return e - 1;
    if (y <= lead + margin) return is_power_of_ten(a, e - 1) ? e : undecided;
    if (y < upper - margin) return e;
    if (y <= upper + margin) return is_power_of_ten(a, e) ? e + 1 : undecided;
    return e + 1;
}

// The product in integers: a = m * 2^q and 10^s = 5^s * 2^s make a * 10^s
// the integer m * 5^s shifted by q + s bits, which 192 bits hold while
// 5^s fits in 128 (s up to 55). Rounding half up is then adding half a
// unit of the last place kept before the shift.
constexpr int32_t integer_power_limit = 55;

struct u128 {
    uint64_t low, high;
};

// a * b in full, from 32-bit halves (the 32-bit host has no wider product).
constexpr u128 multiply(uint64_t a, uint64_t b) {
    const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
    return {(middle << 32) | uint32_t(p00), p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)};
}

struct five_power_table {
    u128 p[integer_power_limit + 1];
    constexpr five_power_table() : p{} {
        p[0] = {1, 0};
        for (int32_t k = 1; k <= integer_power_limit; ++k) {
            const u128 low = multiply(p[k - 1].low, 5);
            p[k] = {low.low, low.high + p[k - 1].high * 5};
        }
    }
};
constexpr five_power_table five_powers{};

// A value of 256 bits, lowest word first.
struct wide {
    uint64_t w[4];
};

// m * 5^s.
wide times_five_power(uint64_t m, int32_t s) {
    const u128 low = multiply(m, five_powers.p[s].low), high = multiply(m, five_powers.p[s].high);
    const uint64_t middle = low.high + high.low;
    return {{low.low, middle, high.high + (middle < low.high ? 1 : 0), 0}};
}

// The 64 bits of x from bit `shift` (below 192) up; false when x has bits
// above those.
bool bits_from(const wide &x, int32_t shift, uint64_t &out) {
    const int32_t word = shift / 64, bit = shift % 64;
    out = x.w[word] >> bit;
    uint64_t above = 0;
    if (bit > 0) {
        out |= x.w[word + 1] << (64 - bit);
        above = x.w[word + 1] >> bit;
    } else {
        above = x.w[word + 1];
    }
    for (int32_t i = word + 2; i < 4; ++i) above |= x.w[i];
    return above == 0;
}

// floor(a * 10^s) and the integer nearest to it, ties up, for a finite
// positive a = m * 2^q; false where 192 bits or the result's 64 do not
// hold them.
bool scaled_integer(uint64_t m, int32_t q, int32_t s, uint64_t &floor, uint64_t &nearest) {
    if (s < 0 || s > integer_power_limit) return false;
    const wide x = times_five_power(m, s);
    const int32_t t = q + s;
    if (t >= 0) {
        if (x.w[1] != 0 || x.w[2] != 0 || t >= 63 || (x.w[0] >> (63 - t)) != 0) return false;
        floor = nearest = x.w[0] << t;
        return true;
    }
    const int32_t shift = -t;
    if (shift >= 192 || !bits_from(x, shift, floor)) return false;
    const uint64_t half = (x.w[(shift - 1) / 64] >> ((shift - 1) % 64)) & 1;
    nearest = floor + half;
    return floor < (uint64_t(1) << 63);
}

// scale_exactly in integers where they hold the product; false elsewhere.
bool scale_in_integers(double a, int32_t e, int32_t n, int32_t limit, exact_scaling &out) {
    uint64_t bits;
    std::memcpy(&bits, &a, 8);
    const int32_t biased = int32_t(bits >> 52);
    const uint64_t fraction_mask = (uint64_t(1) << 52) - 1;
    const uint64_t m = biased != 0 ? (bits & fraction_mask) | (fraction_mask + 1) : bits & fraction_mask;
    const int32_t q = biased != 0 ? biased - 1075 : -1074;
    for (bool corrected = false;; corrected = true) {
        const int32_t np = n < limit ? n : limit;
        uint64_t floor, nearest;
        if (np < 1 || np > max_integer_power || !scaled_integer(m, q, np - e, floor, nearest)) return false;
        // a = 0.d... x 10^e exactly when 10^(np - 1) <= a * 10^(np - e) < 10^np.
        // Once corrected, the estimate is right: it was one off at most.
        const int32_t off = corrected                                ? 0
                            : floor < integer_powers.p[np - 1]       ? -1
                            : floor >= integer_powers.p[np]          ? 1
                                                                     : 0;
        if (off == 0) {
            out = {nearest, e, n, corrected};
            return true;
        }
        n += off;
        e += off;
    }
}

} // namespace

// The product y rounds the exact one once while the power is exact, so that
// y and the exact product lie on the same side of any number of the
// extended format that y does not equal; with an inexact power the margin
// bounds their distance: 10^k formed by a chain of k - 1 rounded products is
// within (k - 1) units of 2^-64 relative, the product or quotient adds one.
// Where y cannot tell the exponent, the exact expansion decides (and
// wherever the unit rounds to fewer bits); where it cannot tell the side
// of a half, the digits to_chars rounds to. Any rounding direction keeps
// these bounds: the table was formed to nearest when the library was
// built, and the one product at run time is within a unit of 2^-63.
exact_scaling scale_exactly_extended(double a, int32_t e, int32_t n, int32_t limit) {
    for (bool corrected = false;; corrected = true) {
        const int32_t np = n < limit ? n : limit, s = np - e;
        const int32_t k = s < 0 ? -s : s;
        const long double y = s < 0 ? a / power_of_ten(k) : a * power_of_ten(k);
        if (!full_precision(y)) return from_expansion(a, e, n, limit);
        const long double margin = k <= exact_power_limit ? 0 : y * (k + 3) * unit_roundoff;
        // Once corrected, the estimate is right: it was one off at most.
        if (!corrected) {
            const int32_t exponent = exponent_of(a, y, margin, np, e);
            if (exponent == undecided) return from_expansion(a, e, n, limit);
            if (exponent != e) {
                n += exponent - e;
                e = exponent;
                continue;
            }
        }
        const long double near = integer_near(y);
        const int64_t whole = as_integer(near);
        const long double off = y - near;  // exact: below 1 in size
        const long double beyond_half = (off < 0 ? -off : off) - 0.5L;
        if ((beyond_half < 0 ? -beyond_half : beyond_half) <= margin) return from_scientific(a, e, n, limit, corrected);
        return {uint64_t(whole + (off > 0.5L ? 1 : 0) - (off < -0.5L ? 1 : 0)), e, n, corrected};
    }
}

exact_scaling scale_exactly(double a, int32_t e, int32_t n, int32_t limit) {
    exact_scaling r;
    if (scale_in_integers(a, e, n, limit, r)) return r;
    return scale_exactly_extended(a, e, n, limit);
}

} // namespace vn
