// Plain numeric fields: integer and real fields of the common forms, read
// in one pass over their bytes to what the scans would keep of them. Any
// other field is refused, and its editor scans it with all the rules.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "edit/byte_class.h"
#include "edit/field_scan.h"
#include "edit/scan.h"
#include "support/ctype.h"

namespace vn {

// Digits of a plain integer field at most, so that its value fits every
// integer item.
inline constexpr int32_t plain_integer_digits = 18;

inline bool is_sign_byte(uint8_t c) { return c == '+' || c == '-'; }

inline constexpr uint64_t blank_bytes = bytes8::ones * ' ';
inline constexpr uint64_t zero_bytes = bytes8::ones * '0';

// A bit set within every byte of w that is not a decimal digit, none in
// the digits (no carry crosses a byte).
constexpr uint64_t non_digits(uint64_t w) {
    constexpr uint64_t high_nibbles = bytes8::ones * 0xF0, low_nibbles = bytes8::ones * 0x0F;
    const uint64_t x = w ^ zero_bytes;  // a digit's byte becomes its value
    return (x & high_nibbles) | (((x & low_nibbles) + bytes8::ones * 6) & (bytes8::ones * 0x10));
}

constexpr bool eight_digits(uint64_t w) { return non_digits(w) == 0; }

// How many of the last (highest) bytes of w are digits. Bit 0 of
// non_digits is never set; setting it spares countl_zero the case of no bit
// at all (eight digits), and the branch that would test for it.
constexpr uint32_t last_digits(uint64_t w) { return (uint32_t(std::countl_zero(non_digits(w) | 1)) + 1) / 8; }

inline constexpr uint64_t ten_to_eight = 100000000;

// The value of eight digits, the first (lowest) byte the most significant:
// pairs, then fours, then the eight, each step one multiply.
constexpr uint32_t eight_digits_value(uint64_t w) {
    constexpr uint64_t low_bytes = 0x000000FF000000FFu;
    w -= bytes8::ones * '0';
    w = w * 10 + (w >> 8);
    w = ((w & low_bytes) * (100 + (1000000ull << 32)) + ((w >> 16) & low_bytes) * (1 + (10000ull << 32))) >> 32;
    return uint32_t(w);
}

// Past the blanks from p, eight at a time while the field has eight left.
inline const uint8_t *skip_blanks(const uint8_t *p, const uint8_t *end) {
    for (; end - p >= 8; p += 8)
        if (const uint64_t others = bytes8::other_than(bytes8::load(p), ' ')) return p + std::countr_zero(others) / 8;
    while (p < end && *p == ' ') ++p;
    return p;
}

// The run of digits and blanks from p: keep(d) for each digit, and under BZ
// for each blank as a 0; under BN blanks are skipped. Eight digits in a row
// within the field may go to keep_eight(bytes) instead, as the eight
// keep(d) they stand for; it returns false to have them kept one by one.
// Returns where the run stopped: at end, or at the first other character.
// Every blank it meets follows a sign or a digit (or a decimal point),
// where a scan reads it so.
template <typename Keep, typename KeepEight>
[[gnu::always_inline]] inline const uint8_t *plain_digits(const uint8_t *p, const uint8_t *end, bool blank_zero,
                                                          Keep &&keep, KeepEight &&keep_eight) {
    for (;;) {
        if (end - p >= 8) {
            const uint64_t w = bytes8::load(p);
            if (eight_digits(w) && keep_eight(w)) {
                p += 8;
                continue;
            }
        }
        // One by one up to the next character that is no digit: the word
        // just looked at holds one.
        for (uint32_t d; p < end && (d = uint32_t(*p) - '0') <= 9; ++p) keep(d);
        if (p == end || *p != ' ') return p;
        if (blank_zero) {
            keep(0);
            ++p;
        } else {
            p = skip_blanks(p, end);
        }
    }
}

// Integer fields of one width of 8 to 16 characters, of the usual
// right-justified shape (blanks, an optional sign, digits to the end), read
// from two words with no loop over their characters: the last eight, and
// the ones before them after blanks that fill a word. Reads nothing
// outside the field.
struct right_justified_fields {
    uint32_t head_length;  // characters before the last eight, 0 to 8
    uint32_t head_shift;   // twice: moves them to the top of a word
    uint64_t head_fill;    // the blanks below them

    explicit right_justified_fields(int32_t w)
        : head_length(uint32_t(w) - 8), head_shift(32 - 4 * head_length),
          head_fill((blank_bytes >> (4 * head_length)) >> (4 * head_length)) {}

    // The field's value; false for a field of any other shape (which may
    // still be plain).
    bool read(const uint8_t *field, digit_value &value) const {
        const uint64_t last = bytes8::load(field + head_length);
        const uint64_t head = ((bytes8::load(field) << head_shift) << head_shift) | head_fill;
        uint64_t magnitude = 0, scale = 1;
        uint64_t start = last;  // the word in which the digits begin
        uint32_t digits = last_digits(last);
        if (digits == 8) {
            magnitude = eight_digits_value(last);
            scale = ten_to_eight;
            start = head;
            digits = last_digits(head);
            if (digits == 8) {
                value = {uint64_t(eight_digits_value(head)) * ten_to_eight + magnitude, false, false};
                return true;
            }
        } else if (head != blank_bytes) {
            return false;
        }
        // The start word: blanks, then a sign or a blank, then the digits.
        const uint32_t before_at = 8 * (7 - digits);
        const uint64_t digit_bytes = (~uint64_t(0) << (before_at + 8) / 2) << (before_at + 8) / 2;
        const uint64_t below = (uint64_t(1) << before_at) - 1;
        const uint32_t before = uint32_t(start >> before_at) & 0xFF;
        if (((start ^ blank_bytes) & below) != 0 || (before != ' ' && !is_sign_byte(uint8_t(before)))) return false;
        const uint64_t start_value = eight_digits_value((start & digit_bytes) | (zero_bytes & ~digit_bytes));
        value = {start_value * scale + magnitude, before == '-', false};
        return true;
    }
};

// The value with its sign, negated without a branch.
inline uint64_t signed_value(const digit_value &v) {
    const uint64_t negative = v.negative;
    return (v.magnitude ^ (0 - negative)) + negative;
}

// The value of the field [p, end) as the I editor reads it, when the field
// is blanks, an optional sign, then digits and blanks only, with at most
// plain_integer_digits digits; false for any other field. Kept out of the
// loops over fields, which try right_justified_fields first.
[[gnu::noinline]] inline bool plain_integer(const uint8_t *p, const uint8_t *end, bool blank_zero,
                                            digit_value &value) {
    p = skip_blanks(p, end);
    bool negative = false;
    if (p < end && is_sign_byte(*p)) negative = *p++ == '-';
    uint64_t magnitude = 0;
    int32_t digits = 0;
    p = plain_digits(
        p, end, blank_zero,
        [&](uint32_t d) {
            magnitude = magnitude * 10 + d;
            ++digits;
        },
        [&](uint64_t eight) {
            magnitude = magnitude * ten_to_eight + eight_digits_value(eight);
            digits += 8;
            return true;
        });
    if (p != end || digits > plain_integer_digits) return false;
    value = {magnitude, negative, false};
    return true;
}

// What the scans of a plain real field keep.
struct plain_real {
    dec_scan mantissa;  // sign and digits, consumed up to the exponent
    int32_t fraction;   // digits after the decimal point; -1 when the field has none
    bool has_exponent;
    int32_t exponent;   // as exponent_value gives it
};

// Reads the w-character field at `field` as the real editor's scans would,
// when it is blanks, then an optionally signed mantissa of digits and
// blanks with at most one decimal point and at least one digit, then
// optionally an exponent (E or D, blanks, an optionally signed run; or a
// sign and a run) that does not begin in the last column, and nothing
// else; every part within the scans' text room. False for any other field.
inline bool plain_real_field(const uint8_t *field, int32_t w, bool blank_zero, plain_real &r) {
    const uint8_t *p = skip_blanks(field, field + w), *const end = field + w;
    init_dec_scan(r.mantissa);
    char *const text = r.mantissa.text;
    int32_t kept = 0;
    if (p < end && is_sign_byte(*p)) text[kept++] = char(*p++);
    const int32_t sign = kept;
    // A character beyond the text's room is counted, not kept: the field is then refused.
    const auto keep = [&](uint32_t d) {
        if (kept < scan_text_capacity) text[kept] = char('0' + d);
        ++kept;
    };
    const auto keep_eight = [&](uint64_t eight) {
        if (kept + 8 > scan_text_capacity) return false;
        std::memcpy(text + kept, &eight, 8);
        kept += 8;
        return true;
    };
    p = plain_digits(p, end, blank_zero, keep, keep_eight);
    r.fraction = -1;
    if (p < end && *p == '.') {
        const int32_t before = kept;
        p = plain_digits(p + 1, end, blank_zero, keep, keep_eight);
        r.fraction = kept - before;
    }
    if (kept == sign || kept > scan_text_capacity) return false;
    text[kept] = '\0';
    r.mantissa.stored = int16_t(kept);
    r.mantissa.consumed = int16_t(p - field);
    r.has_exponent = p < end;
    r.exponent = 0;
    if (p == end) return true;
    if (end - p < 2) return false;
    const uint8_t letter = fold_upper(*p);
    if (letter == 'E' || letter == 'D') {
        p = skip_blanks(p + 1, end);
    } else if (!is_sign_byte(*p)) {
        return false;
    }
    int32_t exponent_kept = 0;
    bool negative = false;
    if (p < end && is_sign_byte(*p)) {
        negative = *p++ == '-';
        ++exponent_kept;
    }
    // Saturated above the limit, as exponent_value saturates.
    constexpr int64_t saturated = exponent_limit + 1;
    int64_t magnitude = 0;
    p = plain_digits(
        p, end, blank_zero,
        [&](uint32_t d) {
            magnitude = std::min(magnitude * 10 + d, saturated);
            ++exponent_kept;
        },
        [&](uint64_t eight) {
            magnitude = std::min(magnitude * int64_t(ten_to_eight) + eight_digits_value(eight), saturated);
            exponent_kept += 8;
            return true;
        });
    if (p != end || exponent_kept > scan_text_capacity) return false;
    const int32_t x = int32_t(std::min<int64_t>(magnitude, exponent_limit));
    r.exponent = negative ? -x : x;
    return true;
}

} // namespace vn
