// Digit strings to numbers: integers, REAL*8 values in extended precision,
// and the scaled store of a converted value into an item.
#include <cstdint>
#include <limits>

#include "core/statement.h"
#include "core/status.h"
#include "edit/element.h"
#include "edit/real_digits.h"
#include "edit/scan.h"

namespace vn {

namespace {
// The result _vn_ascii_to_float hands out by address.
double converted_real;

bool is_sign(char c) { return c == '+' || c == '-'; }

template <typename T>
void store_truncated(statement &s, double v, void *base, int32_t index) {
    // The negated test also refuses a NaN, which no conversion may meet.
    if (!(v >= double(std::numeric_limits<T>::min()) && v <= double(std::numeric_limits<T>::max()))) {
        s.fail(st_int_range);
        return;
    }
    store_element<T>(base, index, T(v));
}

// Adds the digits of text to r, which holds the value of n digits before them.
digit_value more_digits(digit_value r, const char *text, int32_t n) {
    // No nineteen digits exceed 64 bits: only the digits after them are tested.
    constexpr int32_t safe_digits = 19;
    for (; *text && n < safe_digits; ++text, ++n)
        r.magnitude = r.magnitude * 10 + (uint64_t(uint8_t(*text)) - '0');
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; *text; ++text) {
        const uint64_t d = uint64_t(uint8_t(*text)) - '0';
        if (r.magnitude > (max - d) / 10) r.overflow = true;
        r.magnitude = r.magnitude * 10 + d;
    }
    return r;
}
} // namespace

digit_value digit_string_value(const char *text) {
    digit_value r{0, false, false};
    if (is_sign(*text)) r.negative = *text++ == '-';
    return more_digits(r, text, 0);
}

bool to_int64(const digit_value &d, int64_t &out) {
    constexpr uint64_t max_positive = uint64_t(std::numeric_limits<int64_t>::max());
    if (d.overflow || d.magnitude > max_positive + (d.negative ? 1 : 0)) return false;
    out = int64_t(d.negative ? 0 - d.magnitude : d.magnitude);
    return true;
}

int32_t exponent_value(const char *text) {
    const digit_value d = digit_string_value(text);
    const int32_t m = d.overflow || d.magnitude > uint64_t(exponent_limit) ? exponent_limit : int32_t(d.magnitude);
    return d.negative ? -m : m;
}

void scaled_store(statement &s, double v, int32_t n, item_type type, void *base, int32_t index, double *keep_to) {
    // Zero stays zero: 10^n of a huge exponent is an extended infinity, and
    // 0 times infinity would store a NaN.
    if (v != 0.0) {
        if (n > 0) v = double(v / power_of_ten(n));
        if (n < 0) v = double(v * power_of_ten(-n));
    }
    if (keep_to) *keep_to = v;
    switch (type) {
    case item_type::real4: store_element<float>(base, index, float(v)); break;
    case item_type::real8: store_element<double>(base, index, v); break;
    case item_type::int4: store_truncated<int32_t>(s, v, base, index); break;
    case item_type::int2: store_truncated<int16_t>(s, v, base, index); break;
    case item_type::int1: store_truncated<int8_t>(s, v, base, index); break;
    default: s.fail(st_edit_type); break;
    }
}

double ascii_to_float(statement &s, const dec_scan &scan) {
    const char *p = scan.text;
    const bool negative = *p == '-';
    if (is_sign(*p)) ++p;
    // While 10v + d stays below 2^53 the double of every step is exact, so
    // an integer holds the same value; from the first step that rounds on,
    // the steps are taken in extended precision.
    constexpr uint64_t exact_limit = uint64_t(1) << 53;
    uint64_t exact = 0;
    bool is_exact = true;
    double v = 0.0;
    int32_t digits = 0, fraction = 0;
    bool point = false;
    for (; digits <= scan.consumed; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            const int32_t d = *p - '0';
            if (is_exact && exact * 10 + uint64_t(d) < exact_limit) {
                exact = exact * 10 + uint64_t(d);
            } else {
                if (is_exact) {
                    v = double(exact);
                    is_exact = false;
                }
                // Formed in extended precision, stored back to double at every digit.
                v = double(10.0L * v + d);
            }
            ++digits;
            if (point) ++fraction;
        } else {
            break;  // the NUL, or anything a scan never keeps
        }
    }
    if (is_exact) v = double(exact);
    if (digits == 0) {
        s.fail(st_bad_number);
        v = 0.0;
    }
    if (fraction > 0) v = double(v / power_of_ten(fraction));
    return negative ? -v : v;
}

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_ascii_to_long(const char *text) {
    if (stmt.status != 0) return 0;
    const digit_value d = digit_string_value(text);
    const uint32_t low = uint32_t(d.magnitude);
    return int32_t(d.negative ? 0u - low : low);
}

extern "C" VN_API double *_vn_ascii_to_float(vn_dec_scan *scan) {
    converted_real = ascii_to_float(stmt, *scan);
    return &converted_real;
}
