// Decimal digits of reals: powers of ten, the decimal exponent estimate and
// the rounding digit generator shared by every real editor.
#pragma once
#include <cstdint>
#include "core/item.h"

namespace vn {

// x to the power n by repeated squaring in extended precision; n = 0 gives
// 1. A negative n gives 1 / x^-n (squaring by an arithmetic shift would
// never reach 0).
long double dpowuw(long double x, int32_t n);

// 10^n exactly as dpowuw(10, n) forms it, from a table where it can.
long double power_of_ten(int32_t n);

// 10^0 to 10^17: the bounds of digit pieces and the largest rounded value.
inline constexpr int32_t max_integer_power = 17;
inline constexpr struct integer_power_table {
    uint64_t p[max_integer_power + 1];
    constexpr integer_power_table() : p{} {
        p[0] = 1;
        for (int32_t i = 1; i <= max_integer_power; ++i) p[i] = p[i - 1] * 10;
    }
} integer_powers{};

// The exponent estimate's answer for an infinite or NaN element.
inline constexpr int32_t real_special_exponent = INT32_MAX;

// Most significant digits the generator produces for an item of this type.
constexpr int32_t real_digit_limit(item_type t) { return t == item_type::real4 ? 9 : 17; }

// One real element as the editors take it.
struct real_element {
    double value;      // the element, a REAL*4 widened exactly
    int32_t exponent;  // decimal exponent estimate, or real_special_exponent
    int32_t limit;     // real_digit_limit of its type
};

// Reads a REAL*4 or REAL*8 element from its bytes as stored and estimates
// its exponent e (value = 0.d1d2... x 10^e, d1 != 0; 1 for zero). The
// estimate may be one too small just above a power of ten (the generator
// corrects it) and one too large within the logarithm's rounding below one
// (such values round to the power itself). Returns 0, or 20585 for any
// other item type.
int32_t load_real(item_type type, const uint8_t *element, real_element &out);

// The exponent estimate of a finite value: 1 for 0 and 1 <= |x| < 10, else
// trunc(L + 1) for L = log10|x| >= 0 and trunc(L - 0.00001) below, with L
// the x87 logarithm. estimate_exponent_by_log computes it so every time;
// estimate_exponent gives the same answer, mostly without the logarithm.
int32_t estimate_exponent(double value);
int32_t estimate_exponent_by_log(double value);

// log10(a) as the x87 forms it: log10(2) times the base-2 logarithm, in one
// instruction (+0 gives -infinity and raises the zero-divide flag).
long double log10_extended(long double a);

// Digits of one element, rounded to the requested number.
struct real_digits {
    char text[24];    // the digits, NUL-terminated: at most the limit plus a carry digit
    int32_t length;   // characters in text
    int32_t count;    // characters the layout shows; past `length` they are '0'
    bool nonzero;     // the rounded value is not zero
    // The estimate was one off, so that the digits end one place off from
    // the n-th significant one: one too small, and the carry left digits
    // other than zeros, or (for exactly rounded digits, which correct it
    // before rounding) either way. An editor that counts significant digits
    // generates them again from `exponent`, the element's own.
    bool estimate_off;
    int32_t exponent;
    char sign;        // '-', '+' or 0
};

// Generates n digits (at most the element's limit; the rest of `count`
// shows as zeros) of a finite element with exponent estimate e, rounding
// half away from zero at the n-th digit counted from 10^e. e grows by one
// when rounding carries into a new leading digit, which also corrects a low
// estimate (with one digit more than asked; estimate_off tells), and
// becomes 0 when the value rounds to zero. From 16 digits of a REAL*8 on
// (15 that a low estimate carries to 16 too), the digits are those of the
// exact value (exact_scaling.h), and an estimate one off is corrected
// first, with n and `count` (estimate_off tells), so that no more than the
// limit's digits are generated; shorter fields round the value scaled into
// a double. The sign is '-' only for a negative value that does not round
// to zero, else '+' under SP. Returns the non-zero flag.
bool generate_digits(const real_element &x, int32_t n, bool plus_sign, int32_t &e, real_digits &out);

} // namespace vn
