// Formatted record internals: the state the record layer keeps between
// statements, the column move that T, TL, TR and X use, and the direct
// store of characters into a record under way.
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

struct record_state {
    uint8_t after_console_input;  // a console READ's Enter has already started a new line
    int32_t last_char;            // what _vn_get_fmt_byte returned last
};
extern record_state records;

// Moves the current record's position to column c (from 0).
void move_to_column(int32_t c);

// Where the next n characters of the current output record go when they
// can be stored straight in the window: a sequential record that is under
// way (no carriage control due) with room for all n. Null otherwise; they
// then go through _vn_put_n_fmt_bytes.
inline uint8_t *fmt_window_room(const vn_fcb *f, uint32_t n) {
    if (!f->sequential || f->at_record_start || !f->buffer || n > uint32_t(f->buffer_size - f->buffer_pos))
        return nullptr;
    return f->buffer + f->buffer_pos;
}

// Takes the n characters stored at fmt_window_room's place into the record.
inline void fmt_window_commit(vn_fcb *f, uint32_t n) {
    f->buffer_pos = uint16_t(f->buffer_pos + n);
    f->record_pos += int32_t(n);
    f->buffer_dirty = 1;
    if (f->buffer_count < f->buffer_pos) f->buffer_count = f->buffer_pos;
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

} // namespace vn
