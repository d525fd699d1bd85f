// B, O and Z input editing: digits of base 2, 8 or 16 packed into the bytes
// of an element of any non-character type, as its bit pattern.
#include <cstdint>

#include "core/statement.h"
#include "edit/element.h"
#include "edit/read_edit.h"
#include "files/record.h"
#include "support/ctype.h"

namespace vn {
namespace {

// The widest item is 8 bytes: 64 binary digits.
inline constexpr int32_t widest_item = 8;
inline constexpr int32_t max_radix_digits = 8 * widest_item;
static_assert(item_size(item_type::int8) <= widest_item && item_size(item_type::real8) <= widest_item);

// The value of c as a digit of the radix, or -1.
int32_t digit_of(int32_t c, radix r) {
    if (c < 0 || c > 255 || !is_xdigit(uint8_t(c))) return -1;
    const int32_t v = is_digit(uint8_t(c)) ? c - '0' : fold_upper(uint8_t(c)) - 'A' + 10;
    return v < (1 << int32_t(r)) ? v : -1;
}

} // namespace

void read_radix(statement &s, const fmt_descriptor &d, const input_element &e, radix r) {
    const int32_t size = e.type == item_type::character ? 0 : item_size(e.type);
    if (size == 0) {
        s.fail(st_edit_type);
        return;
    }
    const int32_t bits = int32_t(r);
    const int32_t max_digits = (8 * size + bits - 1) / bits;
    uint8_t digits[max_radix_digits];
    int32_t count = 0;
    for (int32_t k = 0; k < d.width; ++k) {
        int32_t c = get_fmt_byte(s);
        if (!s.ok()) break;
        if (c == ' ') {
            if (!s.blank_zero) continue;
            c = '0';
        }
        if (c == '0' && count == 0) continue;  // leading zeros do not count
        // A significant character is counted before it is checked: one too
        // many is 16557 even when it is no digit of the base.
        if (count == max_digits) {
            s.fail(st_int_range);
            return;
        }
        const int32_t v = digit_of(c, r);
        if (v < 0) {
            s.fail(st_bad_number);
            return;
        }
        digits[count++] = uint8_t(v);
    }
    if (!value_stands(s)) return;
    // Least significant digit first, from the element's lowest byte up.
    uint8_t *element = element_at(e.base, e.index, uint32_t(size));
    uint32_t acc = 0;
    int32_t held = 0;
    int32_t next = count;
    for (int32_t b = 0; b < size; ++b) {
        while (held < 8 && next > 0) {
            acc |= uint32_t(digits[--next]) << held;
            held += bits;
        }
        element[b] = uint8_t(acc);
        acc >>= 8;
        held = held > 8 ? held - 8 : 0;
    }
    // Only the leading octal digit can reach past the item's last bit.
    if (acc != 0) s.fail(st_int_range);
}

} // namespace vn
