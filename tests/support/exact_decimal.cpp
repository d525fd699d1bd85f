// Exact decimal values for the tests: big numbers in base 10^9 limbs.
#include "support/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace vntest {

namespace {

// Brings binary reals and decimal texts to one normal form, significant digits with a decimal
// exponent, so that they can be compared without rounding. Values pass through normalized, which
// strips zeros at both ends: "00120" with exponent 5 becomes "12" with exponent 3. compare relies
// on this, since equal values then have equal fields. is_nearest parses the text, splits the real
// and its neighbours into mantissa and power of two, and checks that the text lies between the
// halfway points on either side.
exact_decimal normalized(std::string digits, int exponent) {
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {"", 0};
    exponent -= int(first);
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

// A real's magnitude as mantissa * 2^binary with the mantissa below 2^54.
template <typename T>
void binary_of(T v, uint64_t &mantissa, int &binary) {
    constexpr int digits = std::numeric_limits<T>::digits;
    int e;
    const T fraction = std::frexp(std::fabs(v), &e);
    // Subnormals (and zero) hold fewer bits: the lowest lies at
    // min_exponent - digits.
    binary = v == 0 ? std::numeric_limits<T>::min_exponent - digits
                    : std::max(e - digits, std::numeric_limits<T>::min_exponent - digits);
    // Exact, as the scaled fraction is whole: 1.0 is 0.5 * 2^1, so a double gets binary -52 and
    // mantissa 2^52.
    mantissa = uint64_t(std::ldexp(double(fraction), e - binary));
}

// The number halfway between the reals a < b (b may stand for 2^max_exponent).
exact_decimal halfway(uint64_t a, int qa, uint64_t b, int qb) {
    // Both mantissas move to the smaller exponent, and q - 1 halves their sum: 3 * 2^0 and 1 * 2^2
    // give 7 * 2^-1 = 3.5.
    const int q = std::min(qa, qb);
    return expand_binary((a << (qa - q)) + (b << (qb - q)), q - 1);
}

} // namespace

exact_decimal expand_binary(uint64_t mantissa, int binary) {
    // mantissa * 2^binary; with a negative binary, mantissa * 5^-binary / 10^-binary.
    std::vector<uint32_t> limbs;  // base 10^9, least significant first
    for (uint64_t m = mantissa; m != 0; m /= 1000000000) limbs.push_back(uint32_t(m % 1000000000));
    if (limbs.empty()) return {"", 0};
    auto multiply = [&](uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t &l : limbs) {
            const uint64_t t = uint64_t(l) * factor + carry;
            l = uint32_t(t % 1000000000);
            carry = t / 1000000000;
        }
        // The carry can exceed one limb, because a factor may be larger than 10^9.
        for (; carry != 0; carry /= 1000000000) limbs.push_back(uint32_t(carry % 1000000000));
    };
    int shift = 0;
    if (binary >= 0) {
        for (; binary >= 16; binary -= 16) multiply(1u << 16);
        multiply(1u << binary);
    } else {
        shift = binary;
        // 5^13 = 1220703125 is the largest power of five that fits 32 bits. For 3 * 2^-2 this
        // gives 3 * 25 = 75 with shift -2, that is 0.75.
        for (int n = -binary; n > 0; n -= 13) {
            uint32_t factor = 1;
            for (int i = 0; i < n && i < 13; ++i) factor *= 5;
            multiply(factor);
        }
    }
    std::string text = std::to_string(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        // Limbs below the top one need their leading zeros: limbs 5 and 1 read "1000000005".
        text += std::string(9 - part.size(), '0') + part;
    }
    return normalized(text, int(text.size()) + shift);
}

exact_decimal expand(double v) {
    uint64_t mantissa;
    int binary;
    binary_of(v, mantissa, binary);
    return expand_binary(mantissa, binary);
}

exact_decimal parse_decimal(const std::string &text, int shift) {
    std::string digits;
    int fraction = 0, exponent = 0;
    bool point = false;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return {"", 0};
    if (text[i] == '+' || text[i] == '-') ++i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++fraction;
        } else if (c != ' ') {
            break;
        }
    }
    if (i < text.size()) {
        if (std::strchr("EeDd", text[i])) ++i;
        // atoi takes the sign itself, so "1.5+3" works without a letter.
        exponent = std::atoi(text.c_str() + i);
    }
    // For "1.50E2" this is 3 + 2 - 2 = 3, so the value is 0.15 * 10^3.
    return normalized(digits, int(digits.size()) + exponent - fraction + shift);
}

int compare(const exact_decimal &a, const exact_decimal &b) {
    if (a.digits.empty() || b.digits.empty()) return int(!a.digits.empty()) - int(!b.digits.empty());
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    // With equal exponents the digits compare as fractions, so text order is right even for
    // different lengths: "12" is below "123".
    return a.digits.compare(b.digits) < 0 ? -1 : a.digits == b.digits ? 0 : 1;
}

template <typename T>
bool is_nearest(const std::string &text, T v, int shift) {
    const size_t sign = text.find_first_not_of(' ');
    if ((sign != std::string::npos && text[sign] == '-') != std::signbit(v)) return false;
    const exact_decimal x = parse_decimal(text, shift);
    const T a = std::fabs(v), largest = std::numeric_limits<T>::max();
    // Past the largest finite value lies 2^max_exponent.
    uint64_t top_mantissa;
    int top_binary;
    binary_of(largest, top_mantissa, top_binary);
    const exact_decimal overflow = halfway(top_mantissa, top_binary, 1, std::numeric_limits<T>::max_exponent);
    // A tie counts as infinity, since the largest finite mantissa is odd.
    if (std::isinf(a)) return compare(x, overflow) >= 0;
    uint64_t m;
    int q;
    binary_of(a, m, q);
    // A text exactly on a halfway point belongs to v only when v's mantissa is even. Zero counts
    // as even, so half the smallest subnormal goes to zero.
    const bool even = m % 2 == 0;
    const auto within = [&](int c) { return c < 0 || (c == 0 && even); };
    if (a > 0) {
        uint64_t lm;
        int lq;
        binary_of(std::nextafter(a, T(0)), lm, lq);
        if (!within(compare(halfway(lm, lq, m, q), x))) return false;
    }
    // The next value up would be infinity, which binary_of cannot split, so the overflow bound
    // serves instead.
    if (a == largest) return within(compare(x, overflow));
    uint64_t um;
    int uq;
    binary_of(std::nextafter(a, std::numeric_limits<T>::infinity()), um, uq);
    return within(compare(x, halfway(m, q, um, uq)));
}

// The header declares these two extern, so their code has to be instantiated here.
template bool is_nearest<float>(const std::string &text, float v, int shift);
template bool is_nearest<double>(const std::string &text, double v, int shift);

} // namespace vntest
