// Numeric input editors: the real editor (D, E, F, EN, ES, and G on most
// items) and the I editor, over a run of elements: plain fields in one
// pass, every other field through the scanner.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "edit/element.h"
#include "edit/field_scan.h"
#include "edit/plain_field.h"
#include "edit/read_edit.h"
#include "edit/scan.h"
#include "support/ctype.h"

namespace vn {
namespace {

// The rest of a field as a scan limit; w and the characters consumed are
// both within the one-byte width of these descriptors.
uint8_t rest_of(int32_t w, const dec_scan &scan) { return uint8_t(w - scan.consumed); }

// The exponent after the mantissa, from the character that stopped it (a
// letter or a sign) to the end of the field. Returns x, or `none` when the
// field has no exponent; a stray character gives 22640 and `none`.
template <typename Chars>
int32_t read_exponent(statement &s, Chars &in, int32_t w, dec_scan &scan, int32_t none) {
    if (scan.stop_char == 0 || scan.consumed + 1 >= w) return none;
    const uint8_t c = fold_upper(scan.stop_char);
    if (c == 'E' || c == 'D') {
        in.take();
        ++scan.consumed;
        while (in.current() == ' ' && scan.consumed < w) {
            ++scan.consumed;
            if (scan.consumed < w) in.take();
        }
    } else if (c != '+' && c != '-') {
        s.fail(st_bad_number);
        return none;
    }
    scan.stored = 0;
    scan.started = 0;
    scan.text[0] = '\0';
    if (scan.consumed >= w) {
        // The letter and blanks filled the field: exponent 0, and nothing
        // of the next field is taken.
        scan.stop_char = 0;
        return 0;
    }
    digit_sum exponent_digits;
    scan_run(s, in, rest_of(w, scan), scan, exponent_digits);
    return exponent_value(scan.text);
}

template <typename T>
void store_low_bits(const input_element &e, const digit_value &v) {
    const uint64_t m = v.negative ? 0 - v.magnitude : v.magnitude;
    store_element<T>(e.base, e.index, T(m));
}

template <typename Chars>
void real_field(statement &s, Chars &in, const fmt_descriptor &d, const input_element &e) {
    const int32_t w = d.width;
    dec_scan scan;
    init_dec_scan(scan);
    digit_sum unused;
    in.take();
    scan_run(s, in, rest_of(w, scan), scan, unused);
    int32_t fraction;
    if (scan.stop_char == '.') {
        ++scan.consumed;
        if (scan.consumed >= w) {
            scan.stop_char = 0;
            fraction = 0;
        } else {
            const int16_t before = scan.stored;
            in.take();
            scan_run(s, in, rest_of(w, scan), scan, unused);
            fraction = scan.stored - before;
        }
    } else {
        zero_complete(scan);
        fraction = d.digits;  // the point is implied d digits from the right
    }
    // The exponent's scan reuses the text: the mantissa is kept aside.
    char mantissa[sizeof scan.text];
    std::memcpy(mantissa, scan.text, sizeof mantissa);
    if (!has_digits(mantissa)) s.fail(st_bad_number);
    // The scale factor counts only when the field has no exponent.
    const int32_t x = read_exponent(s, in, w, scan, -d.scale);
    if (scan.stop_char != 0) s.fail(st_bad_number);
    if (value_stands(s, st_bad_number)) scaled_store(s, mantissa, fraction - x, e.type, e.base, e.index, nullptr);
}

template <typename Chars>
void integer_field(statement &s, Chars &in, const fmt_descriptor &d, const input_element &e) {
    dec_scan scan;
    init_dec_scan(scan);
    digit_sum digits;
    in.take();
    scan_run(s, in, rest_of(d.width, scan), scan, digits);
    if (scan.stop_char != 0) s.fail(st_bad_number);
    if (!value_stands(s)) return;
    zero_complete(scan);
    const digit_value v = text_integer(scan, digits);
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
        else s.fail(st_int_range);
        break;
    }
    default:
        // A real, complex, logical or character item under I is reported
        // rather than left unchanged as if it had been read.
        s.fail(st_edit_type);
        break;
    }
}

// A run of w-character fields into e and the elements after it. The fields
// that lie whole in the window are tried in a row by plain(field, element),
// which reads a plain field (plain_field.h) and answers true, or answers
// false and takes nothing; the window's position moves past them at once.
// Any other field goes to scanned(element), which reads it with all the
// rules of the scan. Both ways leave the same value, status, position and
// last character. A CR is no character of a plain field, so the window is
// not searched for one first.
template <typename Plain, typename Scanned>
void numeric_run(statement &s, int32_t w, input_element e, uint32_t count, Plain &&plain, Scanned &&scanned) {
    vn_fcb *f = s.unit;
    const uint32_t stride = element_stride(e);
    // Blanks end a list-directed value; the scans count a field in one byte.
    const bool may_be_plain = f && w > 0 && w <= UINT8_MAX && !s.list_directed;
    while (count > 0 && s.ok()) {
        if (may_be_plain) {
            // Mostly the window holds the whole run, and no division is needed.
            const uint32_t span = window_span(s, f);
            const uint32_t whole = uint64_t(count) * uint32_t(w) <= span ? count : span / uint32_t(w);
            const uint8_t *field = f->buffer + f->buffer_pos;
            uint32_t done = 0;
            while (done < whole && plain(field, e)) {
                field += w;
                e.base = static_cast<uint8_t *>(e.base) + stride;
                ++done;
                // A store may fail; the run ends after its field.
                if (!s.ok()) break;
            }
            if (done > 0) window_taken(s, f, done * uint32_t(w), field[-1]);
            count -= done;
            if (count == 0 || !s.ok()) break;
        }
        scanned(e);
        e.base = static_cast<uint8_t *>(e.base) + stride;
        --count;
    }
}

// The editors with all the rules, out of the loops over plain fields.
[[gnu::noinline]] void scanned_integer(statement &s, const fmt_descriptor &d, const input_element &e) {
    read_field(s, d.width, [&](auto &in) { integer_field(s, in, d, e); });
}

[[gnu::noinline]] void scanned_real(statement &s, const fmt_descriptor &d, const input_element &e) {
    read_field(s, d.width, [&](auto &in) { real_field(s, in, d, e); });
}

// A plain integer field has at most 18 digits: its value fits every
// integer item, which keeps its low bits.
template <typename T>
void integer_run(statement &s, const fmt_descriptor &d, const input_element &first, uint32_t count) {
    const int32_t w = d.width;
    const bool blank_zero = s.blank_zero != 0, words = w >= 8 && w <= 16;
    const right_justified_fields right_justified(words ? w : 8);
    numeric_run(
        s, w, first, count,
        [&](const uint8_t *field, const input_element &e) {
            digit_value v;
            if (!(words && right_justified.read(field, v)) && !plain_integer(field, field + w, blank_zero, v))
                return false;
            store_element<T>(e.base, e.index, T(signed_value(v)));
            return true;
        },
        [&](const input_element &e) { scanned_integer(s, d, e); });
}

} // namespace

void read_reals(statement &s, const fmt_descriptor &d, const input_element &first, uint32_t count) {
    const int32_t w = d.width;
    const bool blank_zero = s.blank_zero != 0;
    numeric_run(
        s, w, first, count,
        [&](const uint8_t *field, const input_element &e) {
            plain_real r;
            if (!plain_real_field(field, w, blank_zero, r)) return false;
            // The scale factor counts only when the field has no exponent.
            const int32_t x = r.has_exponent ? r.exponent : -d.scale;
            const int32_t fraction = r.fraction >= 0 ? r.fraction : d.digits;
            scaled_store(s, r.mantissa.text, fraction - x, e.type, e.base, e.index, nullptr);
            return true;
        },
        [&](const input_element &e) { scanned_real(s, d, e); });
}

void read_integers(statement &s, const fmt_descriptor &d, const input_element &first, uint32_t count) {
    switch (first.type) {
    case item_type::int4: integer_run<int32_t>(s, d, first, count); break;
    case item_type::int2: integer_run<int16_t>(s, d, first, count); break;
    case item_type::int1: integer_run<int8_t>(s, d, first, count); break;
    case item_type::int8: integer_run<int64_t>(s, d, first, count); break;
    // Any other item is reported by the scanning editor.
    default:
        each_element(s, first, count, [&](const input_element &e) { scanned_integer(s, d, e); });
        break;
    }
}

} // namespace vn
