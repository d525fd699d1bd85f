// Numeric input editors: the real editor (D, E, F, EN, ES, and G on most
// items) and the I editor, both reading their field through the scanner.
#include <cstdint>

#include "format/element.h"
#include "format/field_scan.h"
#include "format/read_edit.h"
#include "format/scan.h"
#include "support/ctype.h"

namespace vn {
namespace {

// The rest of a field as a scan limit; w and the characters consumed are
// both within the one-byte width of these descriptors.
uint8_t rest_of(int32_t w, const dec_scan &s) { return uint8_t(w - s.consumed); }

// The exponent after the mantissa, from the character that stopped it (a
// letter or a sign) to the end of the field. Returns x, or `none` when the
// field has no exponent; a stray character gives 22640 and `none`.
template <typename Chars>
int32_t read_exponent(Chars &in, int32_t w, dec_scan &s, int32_t none) {
    if (s.stop_char == 0 || s.consumed + 1 >= w) return none;
    const uint8_t c = fold_upper(s.stop_char);
    if (c == 'E' || c == 'D') {
        in.take();
        ++s.consumed;
        while (in.current() == ' ' && s.consumed < w) {
            ++s.consumed;
            if (s.consumed < w) in.take();
        }
    } else if (c != '+' && c != '-') {
        set_status(st_bad_number);
        return none;
    }
    s.stored = 0;
    s.started = 0;
    s.text[0] = '\0';
    if (s.consumed >= w) {
        // The letter and blanks filled the field: exponent 0, and nothing
        // of the next field is taken.
        s.stop_char = 0;
        return 0;
    }
    digit_sum exponent_digits;
    scan_run(in, rest_of(w, s), s, exponent_digits);
    return exponent_value(s.text);
}

template <typename T>
void store_low_bits(const input_element &e, const digit_value &v) {
    const uint64_t m = v.negative ? 0 - v.magnitude : v.magnitude;
    store_element<T>(e.base, e.index, T(m));
}

template <typename Chars>
void real_field(Chars &in, const fmt_descriptor &d, const input_element &e) {
    const int32_t w = d.width;
    dec_scan s;
    init_dec_scan(s);
    digit_sum mantissa;
    in.take();
    scan_run(in, rest_of(w, s), s, mantissa);
    int32_t fraction;
    if (s.stop_char == '.') {
        ++s.consumed;
        if (s.consumed >= w) {
            s.stop_char = 0;
            fraction = 0;
        } else {
            const int16_t before = s.stored;
            in.take();
            scan_run(in, rest_of(w, s), s, mantissa);
            fraction = s.stored - before;
        }
    } else {
        zero_complete(s);
        fraction = d.digits;  // the point is implied d digits from the right
    }
    const double v = text_real(s, mantissa);
    // The scale factor counts only when the field has no exponent.
    const int32_t x = read_exponent(in, w, s, -d.scale);
    if (s.stop_char != 0) set_status(st_bad_number);
    if (value_stands(st_bad_number)) scaled_store(v, fraction - x, e.type, e.base, e.index, nullptr);
}

template <typename Chars>
void integer_field(Chars &in, const fmt_descriptor &d, const input_element &e) {
    dec_scan s;
    init_dec_scan(s);
    digit_sum digits;
    in.take();
    scan_run(in, rest_of(d.width, s), s, digits);
    if (s.stop_char != 0) set_status(st_bad_number);
    if (!value_stands()) return;
    zero_complete(s);
    const digit_value v = text_integer(s, digits);
    switch (e.type) {
    // INTEGER*4, *2 and *1 keep the low bits of the value, without a check.
    case item_type::int4: store_low_bits<int32_t>(e, v); break;
    case item_type::int2: store_low_bits<int16_t>(e, v); break;
    case item_type::int1: store_low_bits<int8_t>(e, v); break;
    case item_type::int8: {
        // An INTEGER*8 item receives its full 64-bit value; one beyond
        // that range is reported, not wrapped.
        int64_t value;
        if (to_int64(v, value)) store_element<int64_t>(e.base, e.index, value);
        else set_status(st_int_range);
        break;
    }
    default:
        // A real, complex, logical or character item under I is reported
        // rather than left unchanged as if it had been read.
        set_status(st_edit_type);
        break;
    }
}

} // namespace

void read_real(const fmt_descriptor &d, const input_element &e) {
    read_field(d.width, [&](auto &in) { real_field(in, d, e); });
}

void read_integer(const fmt_descriptor &d, const input_element &e) {
    read_field(d.width, [&](auto &in) { integer_field(in, d, e); });
}

} // namespace vn
