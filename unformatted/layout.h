// The layouts of unformatted sequential files: the layout byte that opens
// a file, the length codes of length-prefixed records, and the bytes of
// escaped-byte records.
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

inline constexpr uint8_t layout_prefixed = 0xFD;  // first byte: length-prefixed records
inline constexpr uint8_t layout_escaped = 0xFC;   // first byte: escaped-byte records
inline constexpr uint8_t escape_byte = 0xFC;      // the next byte is data
inline constexpr uint8_t record_end_byte = 0xFE;  // an unescaped one ends the record

// A length code stores V in W bytes (1 to 4) as V * 4 + (W - 1); V must
// stay below 2^30.
inline constexpr uint32_t length_code_limit = uint32_t(1) << 30;
inline constexpr uint32_t length_width_bits = 0x03;
inline constexpr uint32_t placeholder_width = 4;  // the prefix of a record of unknown length

inline constexpr uint32_t length_code_width(uint32_t v) {
    return v < 64 ? 1 : v < 16384 ? 2 : v < 4194304 ? 3 : 4;
}

inline constexpr uint32_t length_code(uint32_t v, uint32_t width) { return v * 4 + (width - 1); }

// The most data bytes a record can have: its trailer holds D plus the
// prefix width, which must stay below 2^30 as well.
inline constexpr uint32_t max_record_data = length_code_limit - 1 - placeholder_width;

inline bool prefixed_layout(const vn_fcb *f) {
    return f->sequential && (f->unformatted & unformatted_prefixed);
}

inline bool escaped_layout(const vn_fcb *f) {
    return f->sequential && f->unformatted && !(f->unformatted & unformatted_prefixed);
}

inline uint8_t layout_byte(const vn_fcb *f) { return prefixed_layout(f) ? layout_prefixed : layout_escaped; }

} // namespace vn
