// Length codes through the unit's byte transfers: the prefix written at the
// start of a record and its trailer at the end, and the prefix read back.
#include "unformatted/length_code.h"

#include <cstdint>

#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "unformatted/layout.h"
#include "vunowiod/records.h"
#include "vunowiod/unformatted.h"

namespace vn {

uint32_t put_length_code(statement &s, uint32_t value, uint32_t min_width, bool msb_first) {
    if (value >= length_code_limit) {
        s.fail(st_record_too_long);
        return 0;
    }
    uint32_t width = length_code_width(value);
    if (min_width > width) width = min_width < placeholder_width ? min_width : placeholder_width;
    const uint32_t code = length_code(value, width);
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t shift = 8 * (msb_first ? width - 1 - i : i);
        put_byte(s, uint8_t(code >> shift));
    }
    return width;
}

uint32_t get_length_code(statement &s, uint32_t *width) {
    int32_t first = get_byte(s);
    const uint32_t w = uint32_t(first & int32_t(length_width_bits)) + 1;
    uint32_t code = uint32_t(first) & 0xFF;
    for (uint32_t i = 1; i < w && s.ok(); ++i) code |= uint32_t(get_byte(s) & 0xFF) << (8 * i);
    if (width) *width = w;
    return s.ok() ? code >> 2 : 0;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API uint32_t _vn_otunlen(uint32_t value, uint32_t min_width, int32_t msb_first) {
    return put_length_code(stmt, value, min_width, msb_first != 0);
}

VN_API uint32_t _vn_inunlen(uint32_t *width) { return get_length_code(stmt, width); }

} // extern "C"
