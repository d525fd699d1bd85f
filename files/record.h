// Formatted record internals: the state the record layer keeps between
// statements, and the column move that T, TL, TR and X use.
#pragma once
#include <cstdint>

namespace vn {

struct record_state {
    uint8_t after_console_input;  // a console READ's Enter has already started a new line
    int32_t last_char;            // what _vn_get_fmt_byte returned last
};
extern record_state records;

// Moves the current record's position to column c (from 0).
void move_to_column(int32_t c);

} // namespace vn
