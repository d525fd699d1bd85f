// Output editors for I, L, Z, B and O fields: each builds one field of
// exactly w characters (fewer when blank fills are suppressed).
#include "format/edit_int.h"
#include "core/status.h"

namespace vn {

namespace {

constexpr char digit_chars[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// Builds a field; blank fills vanish inside list-directed complex pairs,
// asterisk fills never do.
struct field_writer {
    char *out;
    bool no_blanks;
    int32_t length = 0;

    void fill(char c, int32_t n) {
        if (c == ' ' && no_blanks) return;
        for (; n > 0; --n) out[length++] = c;
    }
    void put(char c) { out[length++] = c; }
    void put(const char *s, int32_t n) {
        for (int32_t i = 0; i < n; ++i) out[length++] = s[i];
    }
    edit_result done() const { return {length, st_ok}; }
    edit_result overflow(int32_t w) {
        fill('*', w);
        return done();
    }
};

constexpr edit_result refused(int32_t status) { return {0, status}; }

// w as the editors read it (signed 16 bits); false when it exceeds the buffer.
bool field_width(const fmt_descriptor &d, int32_t &w) {
    w = int16_t(d.width);
    return w <= int_field_capacity;
}

// The element as a signed value of its width, 1 to 8 bytes, little-endian.
int64_t load_signed(const uint8_t *bytes, int32_t size) {
    uint64_t v = 0;
    for (int32_t i = size; i-- > 0;) v = v << 8 | bytes[i];
    const int shift = 64 - 8 * size;
    return int64_t(v << shift) >> shift;
}

constexpr bool is_integer(item_type t) {
    return t == item_type::int1 || t == item_type::int2 || t == item_type::int4 ||
           t == item_type::int8;
}

} // namespace

int32_t radix_digits(const uint8_t *bytes, int32_t size, radix r, char *digits, int32_t &count) {
    count = 0;
    if (size > radix_max_item_size) return st_edit_digit_buffer;
    const int32_t bits = int32_t(r);
    const int32_t total_bits = 8 * size;
    count = (total_bits + bits - 1) / bits;
    for (int32_t j = 0; j < count; ++j) {
        int32_t value = 0;
        for (int32_t b = bits; b-- > 0;) {
            const int32_t bit = j * bits + b;
            value = value << 1 | (bit < total_bits ? bytes[bit / 8] >> (bit % 8) & 1 : 0);
        }
        digits[count - 1 - j] = digit_chars[value];
    }
    return st_ok;
}

// INTEGER*8 items are written with their full 64-bit value rather than
// refused with 20585, so that list-directed I21.1 and G work for them.
edit_result edit_i(const fmt_descriptor &d, item_type type, const uint8_t *element,
                   bool plus_sign, bool pair_no_blanks, char *field) {
    if (!is_integer(type)) return refused(st_edit_type);
    const int32_t m = d.digits;
    if (m >= 256) return refused(st_edit_min_digits);
    int32_t w;
    if (!field_width(d, w)) return refused(st_fmt_syntax);

    const int64_t v = load_signed(element, item_size(type));
    uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    char digits[20];
    int32_t nd = 0;
    if (m != 0 || v != 0) {
        do {
            digits[19 - nd++] = digit_chars[magnitude % 10];
            magnitude /= 10;
        } while (magnitude != 0);
    }
    const char sign = nd == 0 ? 0 : v < 0 ? '-' : plus_sign ? '+' : 0;
    const int32_t n = m > nd ? m : nd;
    const int32_t blanks = w - n - (sign ? 1 : 0);

    field_writer f{field, pair_no_blanks};
    if (blanks < 0) return f.overflow(w);
    f.fill(' ', blanks);
    if (sign) f.put(sign);
    f.fill('0', n - nd);
    f.put(digits + 20 - nd, nd);
    return f.done();
}

// A LOGICAL*4 is true by its lowest-addressed byte alone.
edit_result edit_l(const fmt_descriptor &d, item_type type, const uint8_t *element,
                   bool, bool pair_no_blanks, char *field) {
    if (type != item_type::log1 && type != item_type::log4) return refused(st_edit_type);
    int32_t w;
    if (!field_width(d, w)) return refused(st_fmt_syntax);
    field_writer f{field, pair_no_blanks};
    f.fill(' ', w - 1);
    f.put(element[0] != 0 ? 'T' : 'F');
    return f.done();
}

edit_result edit_z_all(const fmt_descriptor &d, item_type type, const uint8_t *element,
                       bool, bool pair_no_blanks, char *field) {
    const int32_t size = item_size(type);
    if (size == 0) return refused(st_edit_type);
    int32_t w;
    if (!field_width(d, w)) return refused(st_fmt_syntax);
    char digits[radix_digit_capacity];
    int32_t count;
    if (const int32_t st = radix_digits(element, size, radix::hexadecimal, digits, count))
        return refused(st);

    field_writer f{field, pair_no_blanks};
    if (w >= count) {
        f.fill(' ', w - count);
        f.put(digits, count);
    } else if (w > 0) {
        f.put(digits + count - w, w);
    }
    return f.done();
}

edit_result edit_boz(const fmt_descriptor &d, item_type type, const uint8_t *element,
                     bool, bool pair_no_blanks, char *field) {
    radix r;
    switch (d.code) {
    case fc_z: r = radix::hexadecimal; break;
    case fc_b: r = radix::binary; break;
    case fc_o: r = radix::octal; break;
    default: return refused(st_fmt_syntax);
    }
    int32_t w;
    if (!field_width(d, w)) return refused(st_fmt_syntax);
    const int32_t m = d.digits;
    field_writer f{field, pair_no_blanks};
    if (m > w) return f.overflow(w);
    const int32_t size = item_size(type);
    if (size == 0) return refused(st_edit_type);

    char digits[radix_digit_capacity];
    int32_t count;
    if (const int32_t st = radix_digits(element, size, r, digits, count)) return refused(st);
    int32_t lead = 0;
    while (lead < count && digits[lead] == '0') ++lead;
    const int32_t s = count - lead;
    if (s > w) return f.overflow(w);
    const int32_t n = m > s ? m : s;
    f.fill(' ', w - n);
    f.fill('0', n - s);
    f.put(digits + lead, s);
    return f.done();
}

} // namespace vn
