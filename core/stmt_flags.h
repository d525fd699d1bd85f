// Statement flags: the one-byte flags every statement start clears, read by
// the format interpreter, the editors and the record layer.
#pragma once
#include <cstdint>

namespace vn {

// In this order, so that a start clears the block as one piece.
struct stmt_flags {
    uint8_t stmt_is_input;   // a READ is in progress
    uint8_t bz_mode;         // BZ in effect
    uint8_t unused_2;
    uint8_t list_directed;   // the statement has no format
    uint8_t plus_sign;       // SP in effect
    uint8_t items_done;      // the item list is exhausted
    uint8_t pair_no_blanks;  // a list-directed complex value is being written
    uint8_t unused_7;
    uint8_t item_complex;
    uint8_t item_real4;
    uint8_t item_real8;
    uint8_t item_int4;
    uint8_t item_int2;
    uint8_t item_int1;
    uint8_t item_int8;
    uint8_t item_log4;
    uint8_t item_log1;
    uint8_t item_char;
};

inline stmt_flags stmt{};

} // namespace vn
