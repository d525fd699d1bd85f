// Decoding one item of a compiled format: its code, repeat count and
// operands, never reading past the end the caller knows of.
#pragma once
#include <cstdint>
#include "format/fmt_code.h"

namespace vn {

// What one item of a compiled format says besides the data edit descriptor
// fields, which go into the caller's fmt_descriptor.
struct fmt_item {
    uint8_t code;          // code with bit 7 cleared
    uint16_t count;        // repeat count; 1 when the item carries none
    int32_t operand;       // 10: k; 11: column 1-65535; 17: signed move
    const uint8_t *text;   // 12: the literal's characters
    uint8_t text_length;   // 12: their number
    uint32_t size;         // bytes from the code byte to the last operand
};

// True for the codes the interpreter stops at and hands to an editor.
constexpr bool fmt_is_data_code(uint8_t code) {
    return (code >= fc_a && code <= fc_o) || (code >= fc_z && code <= fc_es);
}

// Decodes the item at p, of which at most `avail` bytes belong to the
// compiled format. Data codes fill their fields of d (the others keep their
// values), code 10 sets d.scale, and every decoded item sets d.code.
// Returns 0; 104 for an undefined code or an item cut off by `avail` (then
// d is untouched); 108 when m or d exceeds w on codes 4, 7, 9, 28 and 29
// (d and item are filled all the same). The caller sets the statement status.
int32_t decode_fmt_item(const uint8_t *p, uint32_t avail, fmt_descriptor &d, fmt_item &item);

} // namespace vn
