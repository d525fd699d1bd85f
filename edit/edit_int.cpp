// Output editors for I, L, Z, B and O fields: each builds one field of
// exactly w characters (fewer when blank fills are suppressed).
#include "edit/edit_int.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/status.h"
#include "edit/edit_run.h"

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
        if (n <= 0) return;
        std::memcpy(out + length, s, size_t(n));
        length += n;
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

// "0000" to "9999" in storage order: digits are made four at a time, each
// group by one 32-bit division by a constant and one load.
struct digit_quad_table {
    uint32_t q[10000];
    constexpr digit_quad_table() : q{} {
        for (uint32_t i = 0; i < 10000; ++i)
            q[i] = uint32_t('0' + i / 1000) | uint32_t('0' + i / 100 % 10) << 8 |
                   uint32_t('0' + i / 10 % 10) << 16 | uint32_t('0' + i % 10) << 24;
    }
};
constexpr digit_quad_table digit_quads{};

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
    return t + int32_t(v >= powers_of_ten.p[t]);
}

// The same for v of 32 bits, with one look-up and one addition after the
// bit length: entry j holds the digits d of 2^j in its upper half and, in
// its lower half, 2^32 - 10^d, so that adding v carries into the upper half
// exactly when v has d + 1 digits (10^d above 2^32 is never reached).
struct digit_count_table {
    uint64_t by_bits[32];
    constexpr digit_count_table() : by_bits{} {
        for (int32_t j = 0; j < 32; ++j) {
            uint64_t d = 1, p = 10;
            while (p <= (uint64_t(1) << j)) {
                ++d;
                p *= 10;
            }
            by_bits[j] = d << 32 | (p < (uint64_t(1) << 32) ? (uint64_t(1) << 32) - p : 0);
        }
    }
};
constexpr digit_count_table digit_counts{};

int32_t decimal_length32(uint32_t v) {
    v |= 1;
    return int32_t((v + digit_counts.by_bits[31 - std::countl_zero(v)]) >> 32);
}

// The right-hand end of an I field is built in words of 8 columns, in
// storage order (a word's lowest byte is its leftmost column), and stored a
// word at a time. Nothing in it branches on the value: with mixed values a
// branch on the digit count is a guess the processor often loses, and
// characters stored one by one and then copied stall it.
constexpr int32_t tail_columns = 24;

constexpr uint64_t repeated(uint8_t c) { return 0x0101010101010101ull * c; }

// What stands in the column before the digits.
enum lead_kind : uint8_t { lead_blank, lead_minus, lead_plus };
constexpr uint8_t lead_chars[] = {' ', '-', '+'};

// By j, the digits shown in a word and the words right of it (from -16, a
// word two words left of the lead column, to 23): the bytes of the word
// that show a digit, and by lead kind what the word shows elsewhere (the
// lead in its column, blanks in the others); side by side, so that one
// address serves both looks.
struct column_masks_of_word {
    uint64_t digits;
    uint64_t fill[3];
    // The word these masks make of a word of digits.
    constexpr uint64_t word(uint64_t digit_word, lead_kind lead) const { return (digit_word & digits) | fill[lead]; }
};
struct column_mask_table {
    static constexpr int32_t first_j = -16, last_j = tail_columns - 1;
    static constexpr int32_t size = last_j - first_j + 1;
    column_masks_of_word by_j[size];
    constexpr column_mask_table() : by_j{} {
        for (int32_t i = 0; i < size; ++i) {
            // k: the columns of the word from the lead column rightwards
            // (0: the word lies left of it; 9: the lead lies left of the word).
            const int32_t k = std::clamp(first_j + i + 1, 0, 9);
            const uint64_t digit_bytes = k <= 1 ? 0 : k == 9 ? ~0ull : ~0ull << 8 * (9 - k);
            const uint64_t lead_byte = k >= 1 && k <= 8 ? 0xFFull << 8 * (8 - k) : 0;
            by_j[i].digits = digit_bytes;
            for (int kind = 0; kind < 3; ++kind)
                by_j[i].fill[kind] = (repeated(lead_chars[kind]) & lead_byte) |
                                     (repeated(' ') & ~(digit_bytes | lead_byte));
        }
    }
};
constexpr column_mask_table column_masks{};

// The same for the two right-hand words of a field by n, its digits
// (0 to 16), side by side for the narrow loop.
struct two_word_masks {
    column_masks_of_word middle, right;
};
struct two_word_mask_table {
    two_word_masks by_n[17];
    constexpr two_word_mask_table() : by_n{} {
        for (int32_t n = 0; n <= 16; ++n)
            by_n[n] = {column_masks.by_j[n - 8 - column_mask_table::first_j],
                       column_masks.by_j[n - column_mask_table::first_j]};
    }
};
constexpr two_word_mask_table narrow_masks{};

// The eight digits of v < 10^8 in a word, leading zeros included.
uint64_t eight_digits(uint32_t v) {
    const uint32_t high = v / 10000;
    return digit_quads.q[high] | uint64_t(digit_quads.q[v - high * 10000]) << 32;
}

// The last 24 decimal digits of v, leading zeros included.
struct digit_words {
    uint64_t left, middle, right;
};

// A value of 32 bits takes 32-bit arithmetic only; a larger one two 64-bit
// divisions.
[[gnu::always_inline]] inline digit_words decimal_digits(uint64_t v) {
    constexpr uint32_t e8 = 100000000;
    if (v <= UINT32_MAX) [[likely]] {
        const uint32_t x = uint32_t(v), high = x / e8;  // below 43
        return {repeated('0'), (repeated('0') >> 32) | uint64_t(digit_quads.q[high]) << 32,
                eight_digits(x - high * e8)};
    }
    const uint64_t upper = v / e8, top = upper / e8;  // top below 1845
    return {eight_digits(uint32_t(top)), eight_digits(uint32_t(upper - top * e8)),
            eight_digits(uint32_t(v - upper * e8))};
}

// A word of the field: the digits shown in it, the lead, blanks.
// j: the digits shown in this word and the words right of it.
uint64_t field_word(uint64_t digits, int32_t j, lead_kind lead) {
    return column_masks.by_j[j - column_mask_table::first_j].word(digits, lead);
}

// Stores the last w (1 to 16) columns of the two right-hand words of a
// field: a part word in front is joined with the word after it, so that
// every store but that of a field under 8 columns is one whole word.
[[gnu::always_inline]] inline void store_words(char *out, uint64_t middle, uint64_t right, int32_t w) {
    if (w < 8) {
        const uint64_t front = right >> 8 * (8 - w);
        std::memcpy(out, &front, size_t(w));
    } else if (w < 16) {
        const uint64_t joined = w == 8 ? right : middle >> 8 * (16 - w) | right << 8 * (w - 8);
        std::memcpy(out, &joined, 8);
        std::memcpy(out + w - 8, &right, 8);
    } else {
        std::memcpy(out, &middle, 8);
        std::memcpy(out + 8, &right, 8);
    }
}

// Stores the last `count` columns (at most 24) of a field whose last n
// columns are the digits of d, the column before them `lead` (the sign or
// a blank), and the others blanks. The words are all made before any is
// stored (made in between, a word's digits would wait in memory for the
// store before it); only `count` decides the branches.
[[gnu::always_inline]] inline void store_tail(char *out, const digit_words &d, int32_t n, lead_kind lead,
                                              int32_t count) {
    if (count <= 0) return;
    const uint64_t right = field_word(d.right, n, lead);
    const uint64_t middle = field_word(d.middle, n - 8, lead);
    if (count <= 16) return store_words(out, middle, right, count);
    const uint64_t left = field_word(d.left, n - 16, lead);
    const uint64_t front = count == 24 ? left : left >> 8 * (24 - count) | middle << 8 * (count - 16);
    std::memcpy(out, &front, 8);
    std::memcpy(out + count - 16, &middle, 8);
    std::memcpy(out + count - 8, &right, 8);
}

// The sign of an I field by [negative][SP], looked up rather than branched
// on, as is |v|.
constexpr lead_kind signs[2][2] = {{lead_blank, lead_plus}, {lead_minus, lead_minus}};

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

namespace {

// INTEGER*8 items are written with their full 64-bit value rather than
// refused with 20585, so that list-directed I21.1 and G work for them.
[[gnu::always_inline]] inline edit_result i_field(const fmt_descriptor &d, item_type type,
                                                  const uint8_t *element, bool plus_sign,
                                                  bool pair_no_blanks, char *field) {
    if (!is_integer(type)) return refused(st_edit_type);
    const int32_t m = d.digits;
    if (m >= 256) return refused(st_edit_min_digits);
    int32_t w;
    if (!field_width(d, w)) return refused(st_fmt_syntax);

    const int64_t v = load_integer(element, type);
    // The sign of v is as unpredictable as its length: |v| without a branch.
    const uint64_t negative = uint64_t(v >> 63);
    const uint64_t magnitude = (uint64_t(v) ^ negative) - negative;
    const int32_t nd = m == 0 && v == 0 ? 0 : decimal_length(magnitude);
    const lead_kind sign = nd == 0 ? lead_blank : signs[v < 0][plus_sign];
    const int32_t n = m > nd ? m : nd;
    const int32_t shown = n + (sign != lead_blank ? 1 : 0);  // all but the blanks
    field_writer f{field, pair_no_blanks};
    if (shown > w) return f.overflow(w);

    const digit_words digits = decimal_digits(magnitude);
    // Digits (m's zeros among them), sign and blanks in one piece, and only
    // blanks before it in a wider field; 24 digits or more, or no blank
    // fills, are put piece by piece.
    const bool in_tail = n < tail_columns && !pair_no_blanks;
    f.fill(' ', in_tail ? w - tail_columns : w - shown);
    if (!in_tail) {
        if (sign != lead_blank) f.put(char(lead_chars[sign]));
        f.fill('0', n - nd);
    }
    const int32_t count = in_tail ? (w < tail_columns ? w : tail_columns) : nd;
    store_tail(field + f.length, digits, in_tail ? n : nd, in_tail ? sign : lead_blank, count);
    f.length += count;
    return f.done();
}

// The run most programs write: items of at most 32 bits, each in a field
// of 1 to 16 columns with blank fills and m within w, so that digits, sign
// and blanks are two words. The same fields as i_field, with its checks
// made once for the run: the loop is chosen by whether a field can
// overflow at all and by how its two words are stored.
constexpr int32_t narrow_columns = 16;

// The digits of the widest value of an item of T.
template <typename T>
constexpr int32_t widest_digits = sizeof(T) == 1 ? 3 : sizeof(T) == 2 ? 5 : 10;

template <typename T, bool may_overflow, bool m_zero, typename Store>
[[gnu::always_inline]] inline edit_result narrow_loop(const element_run &run, int32_t w, int32_t m,
                                                      lead_kind positive, char *fields, Store &&store) {
    constexpr uint32_t e8 = 100000000;
    char *out = fields;
    const uint8_t *element = run.first;
    for (uint32_t i = 0; i < run.count; ++i, element += run.stride, out += w) {
        T v;
        std::memcpy(&v, element, sizeof v);
        const uint32_t negative = uint32_t(int32_t(v) >> 31);
        const uint32_t magnitude = (uint32_t(int32_t(v)) ^ negative) - negative;
        const int32_t nd = m_zero && v == 0 ? 0 : decimal_length32(magnitude);
        const lead_kind sign = m_zero && nd == 0 ? lead_blank : negative ? lead_minus : positive;
        const int32_t n = m > nd ? m : nd;
        if (may_overflow && n + (sign != lead_blank ? 1 : 0) > w) {
            std::memset(out, '*', size_t(w));
            continue;
        }
        const uint32_t high = magnitude / e8;
        const two_word_masks &masks = narrow_masks.by_n[n];
        const uint64_t middle = masks.middle.word((repeated('0') >> 32) | uint64_t(digit_quads.q[high]) << 32, sign);
        const uint64_t right = masks.right.word(eight_digits(magnitude - high * e8), sign);
        store(out, middle, right);
    }
    return {int32_t(out - fields), st_ok};
}

template <typename T, bool may_overflow, bool m_zero>
edit_result narrow_fields(const element_run &run, int32_t w, int32_t m, lead_kind positive, char *fields) {
    if (w > 8 && w < 16) {
        // The part word in front joined with the last word, by shifts the
        // run keeps.
        const uint32_t front_shift = 8 * uint32_t(16 - w), back_shift = 8 * uint32_t(w - 8);
        return narrow_loop<T, may_overflow, m_zero>(run, w, m, positive, fields,
                                                    [=](char *out, uint64_t middle, uint64_t right) {
                                                        const uint64_t front =
                                                            middle >> front_shift | right << back_shift;
                                                        std::memcpy(out, &front, 8);
                                                        std::memcpy(out + w - 8, &right, 8);
                                                    });
    }
    return narrow_loop<T, may_overflow, m_zero>(run, w, m, positive, fields,
                                                [=](char *out, uint64_t middle, uint64_t right) {
                                                    store_words(out, middle, right, w);
                                                });
}

template <typename T>
edit_result narrow_i_fields(const element_run &run, int32_t w, int32_t m, bool plus_sign, char *fields) {
    const lead_kind positive = plus_sign ? lead_plus : lead_blank;
    // Only m = 0 writes a zero without digits; a field with room for a
    // sign and every digit of the widest value never overflows.
    const bool may_overflow = (m > widest_digits<T> ? m : widest_digits<T>) + 1 > w;
    if (m == 0)
        return may_overflow ? narrow_fields<T, true, true>(run, w, m, positive, fields)
                            : narrow_fields<T, false, true>(run, w, m, positive, fields);
    return may_overflow ? narrow_fields<T, true, false>(run, w, m, positive, fields)
                        : narrow_fields<T, false, false>(run, w, m, positive, fields);
}

} // namespace

edit_result edit_i(const fmt_descriptor &d, item_type type, const uint8_t *element,
                   bool plus_sign, bool pair_no_blanks, char *field) {
    return i_field(d, type, element, plus_sign, pair_no_blanks, field);
}

edit_result edit_i_run(const fmt_descriptor &d, item_type type, const element_run &run,
                       bool plus_sign, bool pair_no_blanks, char *fields) {
    const int32_t w = int16_t(d.width), m = d.digits;
    if (!pair_no_blanks && w >= 1 && w <= narrow_columns && m >= 0 && m <= w) {
        switch (type) {
        case item_type::int1: return narrow_i_fields<int8_t>(run, w, m, plus_sign, fields);
        case item_type::int2: return narrow_i_fields<int16_t>(run, w, m, plus_sign, fields);
        case item_type::int4: return narrow_i_fields<int32_t>(run, w, m, plus_sign, fields);
        default: break;
        }
    }
    // A copy the fields cannot alias, so that its operands stay in registers.
    const fmt_descriptor descriptor = d;
    return edit_each(run, fields, [&](const uint8_t *element, char *field) {
        return i_field(descriptor, type, element, plus_sign, pair_no_blanks, field);
    });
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
