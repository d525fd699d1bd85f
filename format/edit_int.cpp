// Output editors for I, L, Z, B and O fields: each builds one field of
// exactly w characters (fewer when blank fills are suppressed).
#include "format/edit_int.h"

#include <bit>
#include <cstring>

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

// Both hosts store integers little-endian, as the elements are laid out:
// an element is read with one load of its own width.
static_assert(std::endian::native == std::endian::little);

template <typename T>
int64_t load_as(const uint8_t *bytes) {
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The element of an integer item as a signed value.
int64_t load_integer(const uint8_t *bytes, item_type type) {
    switch (type) {
    case item_type::int1: return load_as<int8_t>(bytes);
    case item_type::int2: return load_as<int16_t>(bytes);
    case item_type::int4: return load_as<int32_t>(bytes);
    default: return load_as<int64_t>(bytes);
    }
}

// "00" to "99": the digits are made two at a time, with one 32-bit
// division by 100 for each pair.
struct digit_pair_table {
    char c[200];
    constexpr digit_pair_table() : c{} {
        for (int i = 0; i < 100; ++i) {
            c[2 * i] = char('0' + i / 10);
            c[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr digit_pair_table digit_pairs{};

// 10^0 to 10^19, every power a 64-bit value can reach.
struct power_of_ten_table {
    uint64_t p[20];
    constexpr power_of_ten_table() : p{} {
        uint64_t x = 1;
        for (uint64_t &e : p) {
            e = x;
            x *= 10;
        }
    }
};
constexpr power_of_ten_table powers_of_ten{};

// Decimal digits of v: log10 estimated from the bit length (1233 / 4096 is
// just above log10 2), then corrected by one comparison. v | 1 has as many
// digits as v (no power of ten is odd) and counts 0 as one digit.
int32_t decimal_length(uint64_t v) {
    v |= 1;
    const int32_t t = (64 - std::countl_zero(v)) * 1233 >> 12;
    return t + (v >= powers_of_ten.p[t] ? 1 : 0);
}

// Writes the decimal digits of v backwards so that the last one lands just
// before `end`; returns where the first one went. `width` digits at least
// (zeros in front), for the 8-digit chunks of a 64-bit value.
char *put_decimal32(char *end, uint32_t v, int32_t width) {
    char *p = end;
    while (v >= 100) {
        const uint32_t pair = v % 100;
        v /= 100;
        p -= 2;
        std::memcpy(p, digit_pairs.c + 2 * pair, 2);
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, digit_pairs.c + 2 * v, 2);
    } else {
        *--p = char('0' + v);
    }
    while (end - p < width) *--p = '0';
    return p;
}

// A 64-bit value is cut into 8-digit chunks until it fits 32 bits, so a
// 32-bit host needs at most two 64-bit divisions.
void put_decimal(char *end, uint64_t v) {
    constexpr uint32_t chunk = 100000000;
    while (v > UINT32_MAX) {
        end = put_decimal32(end, uint32_t(v % chunk), 8);
        v /= chunk;
    }
    put_decimal32(end, uint32_t(v), 0);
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

    const int64_t v = load_integer(element, type);
    const uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    const int32_t nd = m == 0 && v == 0 ? 0 : decimal_length(magnitude);
    const char sign = nd == 0 ? 0 : v < 0 ? '-' : plus_sign ? '+' : 0;
    const int32_t n = m > nd ? m : nd;
    const int32_t blanks = w - n - (sign ? 1 : 0);

    field_writer f{field, pair_no_blanks};
    if (blanks < 0) return f.overflow(w);
    f.fill(' ', blanks);
    if (sign) f.put(sign);
    f.fill('0', n - nd);
    if (nd > 0) {
        f.length += nd;
        put_decimal(field + f.length, magnitude);
    }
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
