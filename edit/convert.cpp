// Digit strings to numbers: integers, REAL*8 values, and the scaled store
// of a decimal value into an item.
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/state.h"
#include "core/status.h"
#include "edit/element.h"
#include "edit/nearest_real.h"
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

void scaled_store(statement &s, const char *text, int32_t n, item_type type, void *base, int32_t index, double *keep_to) {
    const bool negative = *text == '-';
    if (is_sign(*text)) ++text;
    const decimal d{text, int32_t(std::strlen(text)), -n, negative};
    // A REAL*4 item is rounded once, from the decimal value.
    if (type == item_type::real4) {
        const float f = nearest_real<float>(d);
        if (keep_to) *keep_to = f;
        store_element<float>(base, index, f);
        return;
    }
    const double v = nearest_real<double>(d);
    if (keep_to) *keep_to = v;
    switch (type) {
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
    // The digits without the point, which a scan never keeps but a
    // caller's text may hold; at most consumed + 1 of them count.
    char digits[sizeof scan.text];
    int32_t count = 0, fraction = 0;
    bool point = false;
    for (; count <= scan.consumed; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            digits[count++] = *p;
            if (point) ++fraction;
        } else {
            break;  // the NUL, or anything a scan never keeps
        }
    }
    if (count == 0) s.fail(st_bad_number);
    return nearest_real<double>({digits, count, -fraction, negative});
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
