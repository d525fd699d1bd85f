// Character classes: the class table built at compile time, and the inline
// tests over it that the whole library uses for classification and folding.
#pragma once
#include <cstdint>

#include "vunowiod/strings.h"

namespace vn {

enum : uint8_t {
    cc_space = 0x01,    // tab, line feed, vertical tab, form feed, carriage return, blank
    cc_digit = 0x02,    // 0-9
    cc_upper = 0x04,    // A-Z
    cc_lower = 0x08,    // a-z
    cc_hex = 0x10,      // A-F, a-f
    cc_control = 0x20,  // 0x00-0x1F and 0x7F
    cc_punct = 0x40,    // printable, neither alphanumeric nor blank
    cc_blank = 0x80,    // the blank only
};

// The classes of character c (0-255); characters above 127 have none.
constexpr uint8_t classes_of(int c) {
    uint8_t k = 0;
    if (c == ' ' || (c >= '\t' && c <= '\r')) k |= cc_space;
    if (c == ' ') k |= cc_blank;
    if (c >= '0' && c <= '9') k |= cc_digit;
    if (c >= 'A' && c <= 'Z') k |= cc_upper;
    if (c >= 'a' && c <= 'z') k |= cc_lower;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) k |= cc_hex;
    if (c < 0x20 || c == 0x7F) k |= cc_control;
    if (c > ' ' && c < 0x7F && !(k & (cc_digit | cc_upper | cc_lower))) k |= cc_punct;
    return k;
}

// Entry 0 is end of file (no classes); character c is at 1 + c.
constexpr vn_ctype_table build_class_table() {
    vn_ctype_table t{};
    for (int c = 0; c < 128; ++c) t.entry[1 + c] = classes_of(c);
    return t;
}

inline constexpr vn_ctype_table char_classes = build_class_table();

constexpr uint8_t class_bits(uint8_t c) { return char_classes.entry[1 + c]; }

constexpr bool is_space(uint8_t c) { return class_bits(c) & cc_space; }
constexpr bool is_blank(uint8_t c) { return class_bits(c) & cc_blank; }
constexpr bool is_digit(uint8_t c) { return class_bits(c) & cc_digit; }
constexpr bool is_upper(uint8_t c) { return class_bits(c) & cc_upper; }
constexpr bool is_lower(uint8_t c) { return class_bits(c) & cc_lower; }
constexpr bool is_alpha(uint8_t c) { return class_bits(c) & (cc_upper | cc_lower); }
constexpr bool is_alnum(uint8_t c) { return class_bits(c) & (cc_digit | cc_upper | cc_lower); }
constexpr bool is_xdigit(uint8_t c) { return class_bits(c) & (cc_digit | cc_hex); }
constexpr bool is_control(uint8_t c) { return class_bits(c) & cc_control; }
constexpr bool is_punct(uint8_t c) { return class_bits(c) & cc_punct; }

constexpr uint8_t fold_upper(uint8_t c) { return is_lower(c) ? uint8_t(c - 32) : c; }

} // namespace vn
