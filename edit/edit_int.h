// Output editors for I, L, Z, B and O fields and the layout of A fields:
// pure functions that build one field in a buffer the caller provides.
#pragma once
#include <cstdint>
#include "format/fmt_code.h"
#include "core/item.h"

namespace vn {

// The widest field these editors build. Their w is a one-byte operand in
// every compiled format, so a buffer of this many characters always holds
// the field; the caller puts it into the record in one block.
inline constexpr int32_t int_field_capacity = 255;

struct edit_result {
    int32_t length;  // characters in the buffer
    int32_t status;  // 0, or the fault (nothing is written then)
};

// The editors share one signature: descriptor, the item's type, the
// element's bytes as stored (little-endian), SP in effect, blank fills
// suppressed (list-directed complex pairs), and the field buffer of at
// least int_field_capacity characters. A width above that capacity cannot
// come from a compiled format and is refused with 104. An editor stores
// only the characters it reports, and none when it fails, so the caller
// may pass the field's place in the unit's window itself.

// Iw.m (code 7; for G on an integer item pass a copy with digits = 1).
edit_result edit_i(const fmt_descriptor &d, item_type type, const uint8_t *element,
                   bool plus_sign, bool pair_no_blanks, char *field);
// Iw.m over a run of elements into consecutive fields at `fields` (room
// for run.count fields of w characters): the characters stored and 0, or
// those of the fields before the first fault and its status.
struct element_run;
edit_result edit_i_run(const fmt_descriptor &d, item_type type, const element_run &run,
                       bool plus_sign, bool pair_no_blanks, char *fields);
// Lw (code 8, and G on a logical item).
edit_result edit_l(const fmt_descriptor &d, item_type type, const uint8_t *element,
                   bool plus_sign, bool pair_no_blanks, char *field);
// Zw with every hexadecimal digit (code 6): never asterisks, the rightmost w digits.
edit_result edit_z_all(const fmt_descriptor &d, item_type type, const uint8_t *element,
                       bool plus_sign, bool pair_no_blanks, char *field);
// Zw.m, Bw.m, Ow.m (codes 28, 29, 9): leading zeros suppressed, at least m digits.
edit_result edit_boz(const fmt_descriptor &d, item_type type, const uint8_t *element,
                     bool plus_sign, bool pair_no_blanks, char *field);

// Digits of base 2, 8 and 16, by the bits each digit takes.
enum class radix : uint8_t { binary = 1, octal = 3, hexadecimal = 4 };

// Room for the digits of the widest item the digit strings allow (12 bytes
// in base 2).
inline constexpr int32_t radix_digit_capacity = 96;
inline constexpr int32_t radix_max_item_size = 12;

// All digits of the unsigned little-endian value of `size` bytes into
// `digits`, most significant first, leading zeros included; octal digits are
// taken three bits at a time from the least significant bit. Sets `count`;
// returns 0, or 172 (nothing written) for an item over 12 bytes.
int32_t radix_digits(const uint8_t *bytes, int32_t size, radix r, char *digits, int32_t &count);

// A and Aw: the blanks before the text and how many of its characters
// (from the left) the field shows. w is taken as unsigned: a compiled
// program's two-byte width may pass 32767.
struct char_layout {
    int32_t blanks;
    int32_t chars;
};
constexpr char_layout char_field_layout(uint16_t width, int32_t length) {
    if (length < 0) length = 0;
    const int32_t field = width != 0 ? width : length;
    return {field > length ? field - length : 0, field < length ? field : length};
}

} // namespace vn
