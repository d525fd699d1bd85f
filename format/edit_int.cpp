// Output editors for I, L, Z, B and O fields: each builds one field of
// exactly w characters (fewer when blank fills are suppressed).
#include "format/edit_int.h"

#include <algorithm>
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

// "00" to "99": digits are made two at a time, each pair by one 32-bit
// division by a constant.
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
    return t + int32_t(v >= powers_of_ten.p[t]);
}

// The right-hand end of an I field is built in words of 8 columns, in
// storage order (a word's lowest byte is its leftmost column), and stored a
// word at a time. Nothing in it branches on the value: with mixed values a
// branch on the digit count is a guess the processor often loses, and
// characters stored one by one and then copied stall it.
constexpr int32_t tail_columns = 24;

constexpr uint64_t repeated(uint8_t c) { return 0x0101010101010101ull * c; }

// By k, the columns of a word from the lead column rightwards (0: the word
// lies left of the lead column; 9: the lead lies left of the word): the
// bytes that show a digit, the byte of the lead, and the blanks.
struct column_mask_table {
    uint64_t digits[10];
    uint64_t lead[10];
    uint64_t blanks[10];
    constexpr column_mask_table() : digits{}, lead{}, blanks{} {
        for (int k = 1; k <= 8; ++k) {
            digits[k] = k == 1 ? 0 : ~0ull << 8 * (9 - k);
            lead[k] = 0xFFull << 8 * (8 - k);
        }
        digits[9] = ~0ull;
        for (int k = 0; k <= 9; ++k) blanks[k] = repeated(' ') & ~(digits[k] | lead[k]);
    }
};
constexpr column_mask_table column_masks{};

uint64_t pair_word(uint32_t v) {
    uint16_t pair;
    std::memcpy(&pair, digit_pairs.c + 2 * v, 2);
    return pair;
}

// The eight digits of v < 10^8 in a word, leading zeros included. Each
// remainder is taken from its quotient, so that every division by a
// constant stays a multiplication.
uint64_t eight_digits(uint32_t v) {
    const uint32_t high = v / 10000, low = v - high * 10000;
    const uint32_t a = high / 100, c = low / 100;
    return pair_word(a) | pair_word(high - a * 100) << 16 | pair_word(c) << 32 |
           pair_word(low - c * 100) << 48;
}

// The last 24 decimal digits of v, leading zeros included.
struct digit_words {
    uint64_t left, middle, right;
};

// A value of 32 bits takes 32-bit arithmetic only; a larger one two 64-bit
// divisions.
digit_words decimal_digits(uint64_t v) {
    constexpr uint32_t e8 = 100000000;
    if (v <= UINT32_MAX) [[likely]] {
        const uint32_t x = uint32_t(v), high = x / e8;  // below 43
        return {repeated('0'), (repeated('0') & ~(0xFFFFull << 48)) | pair_word(high) << 48,
                eight_digits(x - high * e8)};
    }
    const uint64_t upper = v / e8, top = upper / e8;  // top below 1845
    return {eight_digits(uint32_t(top)), eight_digits(uint32_t(upper - top * e8)),
            eight_digits(uint32_t(v - upper * e8))};
}

// A word of the field: the digits shown in it, the lead character, blanks.
// j: the digits shown in this word and the words right of it.
uint64_t field_word(uint64_t digits, int32_t j, uint64_t lead) {
    const int32_t k = std::clamp(j + 1, 0, 9);
    return (digits & column_masks.digits[k]) | (lead & column_masks.lead[k]) | column_masks.blanks[k];
}

// Stores the last `count` columns (at most 24) of a field whose last n
// columns are the digits of d, the column before them `lead` (the sign or
// a blank), and the others blanks. Whole words go from the right; a part
// word in front is joined with the word after it, so that every store but
// that of a field under 8 columns is one whole word. Only `count` decides
// the branches.
void store_tail(char *out, const digit_words &d, int32_t n, char lead, int32_t count) {
    if (count <= 0) return;
    const uint64_t lead_word = repeated(uint8_t(lead));
    char *end = out + count;
    const uint64_t right = field_word(d.right, n, lead_word);
    if (count < 8) {
        const uint64_t front = right >> 8 * (8 - count);
        std::memcpy(out, &front, size_t(count));
        return;
    }
    std::memcpy(end - 8, &right, 8);
    if (count == 8) return;
    const uint64_t middle = field_word(d.middle, n - 8, lead_word);
    if (count < 16) {
        const uint64_t joined = middle >> 8 * (16 - count) | right << 8 * (count - 8);
        std::memcpy(out, &joined, 8);
        return;
    }
    std::memcpy(end - 16, &middle, 8);
    if (count == 16) return;
    const uint64_t left = field_word(d.left, n - 16, lead_word);
    if (count < 24) {
        const uint64_t joined = left >> 8 * (24 - count) | middle << 8 * (count - 16);
        std::memcpy(out, &joined, 8);
        return;
    }
    std::memcpy(end - 24, &left, 8);
}

// The sign of an I field by [negative][SP], looked up rather than branched
// on, as is |v|.
constexpr char signs[2][2] = {{0, '+'}, {'-', '-'}};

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
    // The sign of v is as unpredictable as its length: |v| without a branch.
    const uint64_t negative = uint64_t(v >> 63);
    const uint64_t magnitude = (uint64_t(v) ^ negative) - negative;
    const int32_t nd = m == 0 && v == 0 ? 0 : decimal_length(magnitude);
    const char sign = nd == 0 ? 0 : signs[v < 0][plus_sign];
    const int32_t n = m > nd ? m : nd;
    const int32_t shown = n + (sign ? 1 : 0);  // all but the blanks
    field_writer f{field, pair_no_blanks};
    if (shown > w) return f.overflow(w);

    const digit_words digits = decimal_digits(magnitude);
    if (n < tail_columns && !pair_no_blanks) {
        // Digits, sign and blanks in one piece; a wider field has only
        // blanks before it.
        f.fill(' ', w - tail_columns);
        const int32_t count = w < tail_columns ? w : tail_columns;
        store_tail(field + f.length, digits, n, sign ? sign : ' ', count);
        f.length += count;
    } else {
        f.fill(' ', w - shown);
        if (sign) f.put(sign);
        f.fill('0', n - nd);
        store_tail(field + f.length, digits, nd, ' ', nd);
        f.length += nd;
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
