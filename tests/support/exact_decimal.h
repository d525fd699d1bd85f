// Exact decimal values for the tests: the expansion of a binary value, the
// value of a decimal text, and whether a real is the one nearest to a text;
// an oracle that owes nothing to the library's conversions or the host's.
#pragma once
#include <cstdint>
#include <string>

namespace vntest {

// A non-negative value 0.d1d2... x 10^exponent with d1 != 0 and no
// trailing zeros; zero has no digits.
struct exact_decimal {
    std::string digits;
    int exponent;
};

// mantissa * 2^binary, exactly.
exact_decimal expand_binary(uint64_t mantissa, int binary);

// The magnitude of a finite double (a float widens to one exactly).
exact_decimal expand(double v);

// The magnitude of a number as a field holds it: blanks, a sign, digits
// with at most one point, then optionally an exponent (a letter E, D, e or
// d, or a sign alone, then digits); times 10^shift (an implied point or a
// scale factor: -d or -k).
exact_decimal parse_decimal(const std::string &text, int shift = 0);

// Below zero, zero or above zero as a is below, equal to or above b.
int compare(const exact_decimal &a, const exact_decimal &b);

// Whether v (float or double, an infinity included) is the value of its
// type nearest to the number in text (times 10^shift), ties to even, with
// its sign: a negative text gives a negative v, a zero among them.
template <typename T>
bool is_nearest(const std::string &text, T v, int shift = 0);

extern template bool is_nearest<float>(const std::string &text, float v, int shift);
extern template bool is_nearest<double>(const std::string &text, double v, int shift);

} // namespace vntest
