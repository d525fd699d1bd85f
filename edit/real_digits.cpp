// Decimal digits of reals: powers of ten, the exponent estimate and the
// rounding digit generator, all on the x87 extended format.
#include "edit/real_digits.h"

#include <cstring>

#include "core/status.h"
#include "edit/exact_scaling.h"
#include "vunowiod/numconv.h"

namespace vn {

namespace {

constexpr long double squaring_power(long double x, uint32_t n) {
    long double r = (n & 1) != 0 ? x : 1.0L;
    while ((n >>= 1) != 0) {
        x *= x;
        if ((n & 1) != 0) r *= x;
    }
    return r;
}

// Every power the editors scale by (at most the 17 digits of a REAL*8 below
// the smallest subnormal, 10^-323), built by the same squaring as dpowuw so
// that table and routine agree in the last bit.
constexpr int32_t power_table_size = 341;
struct power_table {
    long double p[power_table_size];
};
constexpr power_table make_power_table() {
    power_table t{};
    for (int32_t i = 0; i < power_table_size; ++i) t.p[i] = squaring_power(10.0L, uint32_t(i));
    return t;
}
constexpr power_table powers = make_power_table();

// Decade bounds 10^k, rounded to double, for the estimate's fast path; the
// range stops where they would become subnormal and lose their precision.
constexpr int32_t decade_low = -307, decade_high = 309;
struct decade_table {
    double b[decade_high - decade_low + 1];
    constexpr double operator[](int32_t k) const { return b[k - decade_low]; }
};
constexpr decade_table make_decade_table() {
    decade_table t{};
    for (int32_t k = decade_low; k <= decade_high; ++k)
        t.b[k - decade_low] = double(k >= 0 ? powers.p[k] : 1.0L / powers.p[-k]);
    return t;
}
constexpr decade_table decades = make_decade_table();

constexpr struct digit_pairs {
    char c[200];
    constexpr digit_pairs() : c{} {
        for (int i = 0; i < 100; ++i) {
            c[2 * i] = char('0' + i / 10);
            c[2 * i + 1] = char('0' + i % 10);
        }
    }
} pairs;

// The constants the estimate and the generator use are doubles, as in the
// arithmetic they reproduce (an extended 1e-5 or 1e307 would move a few
// boundary cases).
constexpr double estimate_margin = 0.00001;
constexpr double large_scale = 1e307;
constexpr int32_t large_scale_exponent = 307;

// 10^0.00001 (with the double margin above) and the window around a bound.
constexpr long double exp_series(long double t) {
    long double sum = 1, term = 1;
    for (int i = 1; i < 12; ++i) sum += term *= t / i;
    return sum;
}
constexpr double margin_power =
    double(exp_series((long double)estimate_margin * 2.302585092994045684017991454684364208L));
constexpr double near_above = 1 + 0x1p-40, near_below = 1 - 0x1p-40;

// By decade k (10^k <= |x| < 10^(k + 1), bounds as doubles), what the
// logarithm answers: k + 1 from `bound` on, else k; and the windows near a
// bound where it alone can tell. From k = 1 the bound is 10^k itself (every
// |x| of the decade answers k + 1) and the windows lie at both ends;
// below, the bound is 10^(k + 0.00001) with its window around it.
struct decade_answer {
    double bound;
    double near_end;          // below it: near the decade's lower end
    double bound_near_start;  // from it to bound_near_end: near the bound or the upper end
    double bound_near_end;
};
struct decade_answer_table {
    decade_answer a[decade_high - decade_low];
    constexpr const decade_answer &operator[](int32_t k) const { return a[k - decade_low]; }
};
constexpr decade_answer_table make_decade_answers() {
    decade_answer_table t{};
    for (int32_t k = decade_low; k < decade_high; ++k) {
        decade_answer &r = t.a[k - decade_low];
        if (k >= 1) {
            r = {decades[k], decades[k] * near_above, decades[k + 1] * near_below, decades[k + 1]};
        } else {
            const double bound = decades[k] * margin_power;
            r = {bound, 0, bound * near_below, bound * near_above};
        }
    }
    return t;
}
constexpr decade_answer_table answers = make_decade_answers();

// Digits generated of n asked: the rest show as zeros.
int32_t generated(const real_element &x, int32_t n) { return n < x.limit ? n : x.limit; }

// From 16 digits on, the double that holds the scaled value below can no
// longer tell every digit of a REAL*8 (2^53 < 10^16): such fields take its
// exactly rounded digits, so that 17 of them read back to the value.
// Shorter fields keep the digits of that double.
constexpr int32_t exact_digits_from = 16;

// The magnitude times 10^s, formed in extended precision and stored as a
// double, rounded half up on that double itself. (Adding 0.5 and storing
// the sum as a double would make every odd integer in [2^52, 2^53) a tie
// that rounds up: E25.16 of 5.000000000000001 would show ...0002.)
uint64_t rounded_on_double(double value, int32_t s) {
    if (s > large_scale_exponent) {
        value = double((long double)value * large_scale);
        s -= large_scale_exponent;
    }
    if (s > 0) value = double((long double)value * power_of_ten(s));
    else if (s < 0) value = double((long double)value / power_of_ten(-s));
    const int64_t whole = int64_t(value);
    return uint64_t(whole) + (value - double(whole) >= 0.5 ? 1 : 0);
}

// Appends the c lowest decimal digits of p, most significant first.
char *put_piece_digits(char *t, uint32_t p, int32_t c) {
    char *end = t + c;
    char *q = end;
    for (; c >= 2; c -= 2) {
        q -= 2;
        std::memcpy(q, pairs.c + 2 * (p % 100), 2);
        p /= 100;
    }
    if (c == 1) *--q = char('0' + p % 10);
    return end;
}

} // namespace

// log10(a) as the x87 forms it: log10(2) times the base-2 logarithm, in one
// instruction.
long double log10_extended(long double a) {
    long double lg2, r;
    asm("fldlg2" : "=t"(lg2));
    asm("fyl2x" : "=t"(r) : "0"(a), "u"(lg2) : "st(1)");
    return r;
}

long double dpowuw(long double x, int32_t n) {
    if (n < 0) return 1.0L / squaring_power(x, 0u - uint32_t(n));
    return squaring_power(x, uint32_t(n));
}

long double power_of_ten(int32_t n) {
    if (n >= 0 && n < power_table_size) return powers.p[n];
    return dpowuw(10.0L, n);
}

int32_t estimate_exponent_by_log(double value) {
    const long double a = value < 0 ? -(long double)value : (long double)value;
    if (a == 0 || (a >= 1 && a < 10)) return 1;
    const long double l = log10_extended(a);
    if (l >= 0) return int32_t(l + 1.0L);
    return int32_t(l - (long double)estimate_margin);
}

// The logarithm's answer changes only where |x| crosses 10^k (|x| >= 10) or
// 10^(-m + 0.00001) (|x| < 1); away from those bounds the decade of |x|
// decides it. Within 2^-40 of a bound, far beyond the rounding of the
// logarithm and of the bounds, and below the table, the logarithm itself
// is taken. Signs and lengths of values are as unpredictable as the values
// are: the decade's answer is looked up and compared, not branched on.
int32_t estimate_exponent(double value) {
    const double a = value < 0 ? -value : value;
    if (a == 0 || (a >= 1 && a < 10)) return 1;
    if (a < decades[decade_low + 1]) return estimate_exponent_by_log(value);
    uint64_t bits;
    std::memcpy(&bits, &a, 8);
    const int64_t binary = int64_t(bits >> 52) - 1023;
    int32_t g = int32_t(binary * 1292913986 >> 32);  // binary * log10(2) * 2^32, floored
    if (g < decade_low) g = decade_low;
    // 10^g <= 2^binary <= |x| < 2^(binary + 1) < 10^(g + 2): one step up
    // at most, but the bounds are rounded, so the decade is checked.
    g += int32_t(a >= decades[g + 1]);
    if (a < decades[g] || a >= decades[g + 1]) [[unlikely]] {
        while (a < decades[g]) --g;
        while (g < decade_high && a >= decades[g + 1]) ++g;
    }
    const decade_answer &r = answers[g];
    if ((a < r.near_end) | ((a >= r.bound_near_start) & (a < r.bound_near_end))) return estimate_exponent_by_log(value);
    return g + int32_t(a >= r.bound);
}

int32_t load_real(item_type type, const uint8_t *element, real_element &out) {
    if (type == item_type::real4) {
        uint32_t bits;
        std::memcpy(&bits, element, 4);
        float f;
        std::memcpy(&f, element, 4);
        out.value = f;
        out.exponent = (bits >> 23 & 0xFF) == 0xFF ? real_special_exponent : estimate_exponent(f);
    } else if (type == item_type::real8) {
        uint64_t bits;
        std::memcpy(&bits, element, 8);
        std::memcpy(&out.value, element, 8);
        out.exponent =
            (bits >> 52 & 0x7FF) == 0x7FF ? real_special_exponent : estimate_exponent(out.value);
    } else {
        return st_edit_type;
    }
    out.limit = real_digit_limit(type);
    return st_ok;
}

bool generate_digits(const real_element &x, int32_t n, bool plus_sign, int32_t &e, real_digits &out) {
    static_assert(sizeof out.text >= 17 + 2, "the REAL*8 limit, a carry digit and the NUL");
    // The magnitude is scaled: round to nearest scales both signs alike.
    const double magnitude = x.value < 0 ? -x.value : x.value;
    const int32_t asked = generated(x, n);
    const bool real8 = x.limit == real_digit_limit(item_type::real8) && magnitude != 0;
    // At most the limit's 17 digits plus a carry: below 2^31 x 10^9, so a
    // high and a low piece of 32 bits each always hold it.
    uint64_t rounded = 0;
    if (!real8 || asked < exact_digits_from) rounded = rounded_on_double(magnitude, asked - e);
    // After a low estimate the rounding carries into one digit more: 15
    // asked then show 16.
    const bool sixteen_shown = asked + 1 == exact_digits_from && rounded > integer_powers.p[asked];
    bool corrected = false;
    if (real8 && (asked >= exact_digits_from || sixteen_shown)) {
        const exact_scaling exact = scale_exactly(magnitude, e, n, x.limit);
        rounded = exact.rounded;
        e = exact.e;
        n = exact.n;
        corrected = exact.corrected;
    }
    out.count = n;
    const int32_t np = generated(x, n);
    char *t = out.text;
    bool carried = false;
    auto append = [&](uint32_t p, int32_t c) {
        if (p == 0) {
            if (c > 0) {
                std::memset(t, '0', size_t(c));
                t += c;
            }
            return;
        }
        if (c < 10 && (c <= 0 || p >= integer_powers.p[c])) {
            *t++ = '1';
            ++e;
            ++out.count;
            carried = true;
            if (c > 0) p -= uint32_t(integer_powers.p[c]);
        }
        if (c > 0) t = put_piece_digits(t, p, c);
    };
    if (rounded <= uint64_t(INT32_MAX)) {
        append(uint32_t(rounded), np);
    } else {
        append(uint32_t(rounded / integer_powers.p[9]), np - 9);
        append(uint32_t(rounded % integer_powers.p[9]), 9);
    }
    *t = 0;
    out.estimate_off = corrected || (carried && !(np >= 0 && rounded == integer_powers.p[np]));
    out.exponent = corrected ? e - (carried ? 1 : 0) : e;
    out.length = int32_t(t - out.text);
    out.nonzero = rounded != 0;
    if (!out.nonzero) e = 0;
    out.sign = out.nonzero && x.value < 0 ? '-' : plus_sign ? '+' : 0;
    return out.nonzero;
}

} // namespace vn

long double _vn_dpowuw(double x, int32_t n) { return vn::dpowuw(x, n); }
