// List-directed input: value start with repeat counts and null values, the
// readers of numbers, logical values, strings and complex pairs, the
// separator check, the repeated copies and the re-type on unit 0.
#include "listnml/list_in.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/state.h"
#include "core/status.h"
#include "edit/byte_class.h"
#include "edit/element.h"
#include "edit/field_scan.h"
#include "edit/plain_field.h"
#include "edit/scan.h"
#include "files/record.h"
#include "support/ctype.h"
#include "vunowiod/heap.h"
#include "vunowiod/messages.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

// A scan of digits takes at most this many characters.
constexpr uint8_t scan_limit = 80;

constexpr bool is_skippable(int32_t c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool is_digit_char(int32_t c) { return c >= '0' && c <= '9'; }

// The characters that end a number: the separators, and ")" after the
// imaginary part of a complex value.
struct number_ends {
    bool at[256];
    constexpr number_ends() : at{} {
        for (int c = 0; c < 256; ++c) at[c] = is_value_separator(c) || c == ')';
    }
};
constexpr number_ends number_end{};

// The first character from p on that ends a number, eight at a time while
// eight remain before `end`; `end` when there is none.
const uint8_t *find_number_end(const uint8_t *p, const uint8_t *end) {
    using namespace bytes8;
    for (; end - p >= 8; p += 8) {
        // Every character that ends a number lies below "0", and so do only
        // "+", "-" and "." of those that belong to one.
        const uint64_t w = load(p);
        const uint64_t at_least_0 = (((w & lows) + ones * (0x80 - '0')) | w) & highs;
        const uint64_t ends = ~at_least_0 & highs & other_than(w, '+') & other_than(w, '-') & other_than(w, '.');
        if (ends) return p + std::countr_zero(ends) / 8;
    }
    while (p < end && !number_end.at[*p]) ++p;
    return p;
}

constexpr char retype_text[] = "<-- Illegal list-directed input, re-type";

// The kind of value an item reads, as a repeat records it.
repeat_kind kind_of(const list_item &item) {
    if (item.complex) return repeat_kind::complex;
    switch (item.type) {
    case item_type::character: return repeat_kind::character;
    case item_type::log1: case item_type::log4: return repeat_kind::logical;
    default: return repeat_kind::number;
    }
}

// The low 64 bits of v truncated toward zero (0 for a NaN): a repeated copy
// into an integer keeps the low bits, without a range check.
uint64_t low_bits_toward_zero(double v) {
    if (!std::isfinite(v)) return 0;
    // Below 2^64, so that the conversion is defined.
    const uint64_t m = uint64_t(std::fmod(std::trunc(std::fabs(v)), 0x1p64));
    return v < 0 ? 0 - m : m;
}

// A repeated number into an element of type t; an INTEGER*8 or any other
// item receives nothing.
void store_number_copy(item_type t, uint8_t *e, double v) {
    switch (t) {
    case item_type::real4: store_element<float>(e, 0, float(v)); break;
    case item_type::real8: store_element<double>(e, 0, v); break;
    case item_type::int4: store_element<uint32_t>(e, 0, uint32_t(low_bits_toward_zero(v))); break;
    case item_type::int2: store_element<uint16_t>(e, 0, uint16_t(low_bits_toward_zero(v))); break;
    case item_type::int1: store_element<uint8_t>(e, 0, uint8_t(low_bits_toward_zero(v))); break;
    default: break;
    }
}

void store_logical(statement &s, item_type t, uint8_t *e, bool value) {
    switch (t) {
    case item_type::log4: store_element<int32_t>(e, 0, value); break;
    case item_type::log1: store_element<int8_t>(e, 0, value); break;
    default: s.fail(st_edit_type); break;
    }
}

// Blanks from the element's character `from` to its end.
void blank_fill(uint8_t *e, uint32_t from, uint32_t len) {
    if (from < len) std::memset(e + from, ' ', len - from);
}

// The next element's copy of a repeated value; each copy is one less owed.
void repeated_copy(statement &s, const list_item &item, uint8_t *e) {
    list_repeat &r = s.repeat;
    --r.left;
    if (r.kind == repeat_kind::null_value) return;
    if (r.kind != kind_of(item)) return s.fail(st_bad_repeat);
    switch (r.kind) {
    case repeat_kind::number: store_number_copy(item.type, e, r.number); break;
    case repeat_kind::complex:
        store_number_copy(item.type, e, r.real_part);
        store_number_copy(item.type, e + item.length, r.number);
        break;
    case repeat_kind::character: {
        const uint32_t n = std::min(item.length, r.chars_count);
        if (n > 0) std::memcpy(e, r.chars, n);
        blank_fill(e, n, item.length);
        break;
    }
    case repeat_kind::logical: store_logical(s, item.type, e, r.logical != 0); break;
    case repeat_kind::null_value: break;
    }
}

// A value of a number, logical or complex item is read into a copy of the
// element and stored only when it and its separator are good: a value that
// fails leaves the element as it was.
constexpr uint32_t staged_capacity = 16;

// Copies an element of a number, logical or complex item, by its size.
inline void copy_element(uint8_t *to, const uint8_t *from, uint32_t size) {
    switch (size) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, size); break;
    }
}

} // namespace

list_chars::list_chars(statement &st) : s(&st), f(st.unit), line_end(st.unit->sequential ? '\r' : -1) {
    refill();
}

void list_chars::take_from_record() {
    sync();
    get_fmt_byte(*s);
    refill();
}

void list_chars::sync() {
    if (next == start) return;
    window_taken(*s, f, uint32_t(next - start), s->last_char);
    start = next;
}

void list_chars::refill() {
    start = next = f->buffer ? f->buffer + f->buffer_pos : nullptr;
    end = next ? next + window_span(*s, f) : nullptr;
}

void list_reader::end_record() {
    in.sync();
    _vn_EOL_FF();
    in.refill();
}

void list_reader::skip_blanks() {
    while (is_skippable(in.current()) && s.ok()) {
        if (s.unit->input_at_eor) end_record();
        // A run of blanks in the window is passed at once.
        else if (in.next < in.end) in.next = vn::skip_blanks(in.next, in.end);
        in.take();
    }
}

namespace {

struct value_reader {
    list_reader &r;
    statement &s;
    list_chars &in;

    explicit value_reader(list_reader &reader) : r(reader), s(reader.s), in(reader.in) {}

    void separator_check() {
        if (s.ok() && !is_value_separator(in.current())) s.fail(st_no_separator);
    }

    // r* or r*c: the digits at the current character are a repeat count when
    // a "*" follows them. In the window they are looked at without being
    // taken; elsewhere they are scanned and, without a "*", stepped back over.
    void repeat_count() {
        uint32_t r_value = uint32_t(in.current() - '0');
        int32_t n = 1;
        const uint8_t *p = in.next;
        while (p < in.end && n < scan_limit && is_digit_char(*p)) {
            r_value = r_value * 10 + uint32_t(*p++ - '0');
            ++n;
        }
        if (n < scan_limit && p < in.end) {
            if (*p != '*') return;
            in.next = p + 1;
            s.last_char = '*';
        } else {
            dec_scan d;
            init_dec_scan(d);
            digit_sum unused;
            scan_run(s, in, scan_limit, d, unused);
            if (!s.ok()) return;
            if (in.current() != '*') {
                in.sync();
                step_back_chars(s, d.consumed + 1);
                in.refill();
                in.take();
                return;
            }
            r_value = uint32_t(_vn_ascii_to_long(d.text));
        }
        in.take();
        if (r_value == 0) return s.fail(st_bad_repeat);
        s.repeat.left = int32_t(r_value - 1);
    }

    // A number from the current character into element 0 of out (of type
    // t): mantissa, fraction, exponent, scaled store. Integer items take any
    // real form, truncated toward zero.
    void number(item_type t, uint8_t *out) {
        if (plain_number(t, out)) return;
        dec_scan d;
        init_dec_scan(d);
        digit_sum sum;
        scan_run(s, in, scan_limit, d, sum);
        int32_t fraction = 0;
        if (d.stop_char == '.') {
            in.take();
            ++d.consumed;
            const int16_t before = d.stored;
            scan_run(s, in, scan_limit, d, sum);
            fraction = d.stored - before;
        }
        // The exponent's scan reuses the text: the mantissa is kept aside.
        char mantissa[sizeof d.text];
        std::memcpy(mantissa, d.text, sizeof mantissa);
        if (!has_digits(mantissa)) s.fail(st_bad_number);
        int32_t x = 0;
        const uint8_t c = fold_upper(d.stop_char);
        if (c == 'E' || c == 'D' || c == '+' || c == '-') {
            // After a letter the exponent's sign is scanned with its digits;
            // a sign that stopped the mantissa is the exponent's own.
            if (c == 'E' || c == 'D') {
                in.take();
                ++d.consumed;
            }
            d.stored = 0;
            d.started = 0;
            d.text[0] = '\0';
            digit_sum unused;
            scan_run(s, in, scan_limit, d, unused);
            x = exponent_value(d.text);
        }
        if (!s.ok()) return;
        scaled_store(s, mantissa, fraction - x, t, out, 0, s.repeat.left != 0 ? &s.repeat.number : nullptr);
    }

    // A number that lies whole in the window, up to the character that ends
    // it, read in one pass when it has a plain form (plain_field.h): what
    // the scans would keep of it, converted and stored as they are. False,
    // with nothing taken, for any other.
    bool plain_number(item_type t, uint8_t *out) {
        const uint8_t *next = in.next;
        if (!next || next == in.f->buffer || next[-1] != s.last_char) return false;
        const uint8_t *end = find_number_end(next, in.end);
        if (end == in.end) return false;
        const uint8_t *first = next - 1;
        plain_real r;
        if (!plain_real_field(first, int32_t(end - first), false, r)) return false;
        const int32_t fraction = r.fraction > 0 ? r.fraction : 0;
        scaled_store(s, r.mantissa.text, fraction - r.exponent, t, out, 0, s.repeat.left != 0 ? &s.repeat.number : nullptr);
        // The character that ends the number is taken as the scans take it.
        s.last_char = end[-1];
        in.next = end;
        in.take();
        return true;
    }

    // T, .TRUE., TRUE, Fish: the first letter after an optional point decides.
    void logical(item_type t, uint8_t *out) {
        if (in.current() == '.') in.take();
        const uint8_t c = in.current() >= 0 && in.current() <= 255 ? fold_upper(uint8_t(in.current())) : 0;
        s.last_char = c;
        const bool value = c == 'T';
        if (!value && c != 'F') s.fail(st_bad_logical);
        do in.take();
        while (!is_value_separator(in.current()) && s.ok());
        if (!s.ok()) return;
        s.repeat.logical = value;
        store_logical(s, t, out, value);
    }

    // (re, im) with blanks and record ends around the parts; without the
    // parentheses, two numbers in a row, the second optional.
    void complex_pair(item_type t, uint8_t *out, uint32_t part) {
        if (in.current() == '(') {
            in.take();
            r.skip_blanks();
            number(t, out);
            separator_check();
            r.skip_blanks();
            if (in.current() == ',') {
                in.take();
                r.skip_blanks();
            }
            s.repeat.real_part = s.repeat.number;
            number(t, out + part);
            r.skip_blanks();
            if (in.current() != ')') s.fail(st_bad_number);
            else in.take();
            return;
        }
        number(t, out);
        separator_check();
        const bool imaginary = r.value_start();
        if (s.repeat.left != 0) return s.fail(st_bad_repeat);
        if (imaginary) number(t, out + part);
    }

    // Room for n characters in the buffer of the last character value.
    bool chars_room(uint64_t n) {
        list_repeat &rp = s.repeat;
        if (n <= rp.chars_size) return true;
        if (rp.chars) _vn_free(rp.chars);
        rp.chars = n <= uint64_t(INT32_MAX) ? static_cast<uint8_t *>(_vn_malloc(int32_t(n))) : nullptr;
        rp.chars_size = rp.chars ? uint32_t(n) : 0;
        rp.chars_count = 0;
        if (!rp.chars) s.fail(st_no_memory);
        return rp.chars != nullptr;
    }

    // A string, delimited (across record ends, a doubled delimiter standing
    // for one) or not (up to a separator). It is gathered in the buffer of
    // the last character value: all of it that a repeat may copy (at most
    // max(2 len, 40) characters), else the element's len.
    void characters(uint8_t *e, uint32_t len) {
        const bool repeated = s.repeat.left != 0;
        const uint64_t limit = repeated ? std::max<uint64_t>(2 * uint64_t(len), 40) : len;
        if (!chars_room(limit)) return;
        uint8_t *buf = s.repeat.chars;
        uint64_t count = 0;
        const auto keep = [&](int32_t c) {
            if (count < limit) buf[count] = uint8_t(c);
            else if (repeated) s.fail(st_bad_repeat);
            ++count;
        };
        const int32_t q = in.current();
        if (q == '"' || q == '\'') {
            while (s.ok()) {
                in.take();
                if (in.current() == q) {
                    in.take();
                    if (in.current() != q) break;
                    keep(q);
                } else if (s.unit->input_at_eor) {
                    r.end_record();  // a record end adds nothing to the string
                } else {
                    keep(in.current());
                }
            }
        } else {
            do {
                keep(in.current());
                in.take();
            } while (!is_value_separator(in.current()) && s.ok());
        }
        if (!s.ok()) return;
        separator_check();
        if (!s.ok()) return;
        const uint32_t kept = uint32_t(std::min<uint64_t>(count, limit));
        s.repeat.chars_count = kept;
        const uint32_t n = std::min(kept, len);
        if (n > 0) std::memcpy(e, buf, n);
        blank_fill(e, n, len);
    }

    // One value into element e, by the item's kind; then the separator
    // check. A repeat count just read records the kind of its value.
    void value(const list_item &item, uint8_t *e) {
        if (s.repeat.left != 0) {
            s.repeat.kind = kind_of(item);
            if (item.complex && in.current() != '(') return s.fail(st_bad_repeat);
        }
        if (item.type == item_type::character) return characters(e, item.length);
        const uint32_t size = item.complex ? 2 * item.length : item.length;
        uint8_t staged[staged_capacity];
        copy_element(staged, e, size);
        if (item.complex) complex_pair(item.type, staged, item.length);
        else if (kind_of(item) == repeat_kind::logical) logical(item.type, staged);
        else number(item.type, staged);
        separator_check();
        if (s.ok()) copy_element(e, staged, size);
    }

    // After a value that cannot be read on unit 0: the rest of the line is
    // skipped (the record ended, nothing written), the console asked for a
    // new one, and the element read again.
    bool retry() {
        const int32_t st = s.status;
        if (s.unit->unit != 0 ||
            !(st == st_bad_number || st == st_bad_logical || st == st_bad_repeat || st == st_no_separator))
            return false;
        s.status = st_ok;
        s.repeat.left = 0;
        r.end_record();
        _vn_display(retype_text, int32_t(sizeof retype_text - 1));
        s.last_char = ',';
        return true;
    }

    // One element: a copy still owed, a null value, or a value.
    void element(const list_item &item, uint8_t *e) {
        if (s.repeat.left != 0) return repeated_copy(s, item, e);
        do {
            if (r.value_start()) value(item, e);
        } while (retry());
    }
};

} // namespace

bool list_reader::value_start() {
    if (!s.ok()) return false;
    skip_blanks();
    // One comma after the previous value is passed; a second is a null value.
    if (in.current() == ',') {
        in.take();
        skip_blanks();
    }
    if (!s.ok()) return false;
    // A slash stays where it is: this element and every later one keep
    // their values, and the end call skips the rest of the record.
    if (in.current() == ',' || in.current() == '/') return false;
    if (is_digit_char(in.current())) {
        value_reader(*this).repeat_count();
        // After a failed count nothing is stored.
        if (!s.ok()) return false;
        if (s.repeat.left != 0 && is_value_separator(in.current())) {
            s.repeat.kind = repeat_kind::null_value;  // r*: r null values
            return false;
        }
    }
    return true;
}

void list_reader::read_item(const list_item &item) {
    // The READ transfer calls hand over the items they fill.
    uint8_t *e = const_cast<uint8_t *>(item.first);
    const uint64_t stride = item.complex ? 2 * uint64_t(item.length) : item.length;
    value_reader v(*this);
    for (uint32_t i = 0; i < item.count && s.ok(); ++i, e += stride) v.element(item, e);
}

void list_in_item(statement &s, const list_item &item) {
    if (!s.ok() || !s.unit || item.count == 0) return;
    list_reader r(s);
    r.read_item(item);
    r.in.sync();
}

void list_in_end(statement &s) {
    list_repeat &r = s.repeat;
    if (r.chars) _vn_free(r.chars);
    r.chars = nullptr;
    r.chars_size = r.chars_count = 0;
    r.left = 0;
}

} // namespace vn
