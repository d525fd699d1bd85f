// Formatted record internals: the state the record layer keeps between
// statements, the column move that T, TL, TR and X use, and the direct
// store of characters into a record under way.
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

// Moves the current record's position to column c (from 0).
void move_to_column(int32_t c);

// The line end a blank control character writes at a record's start, put
// straight into the window of a record under way when no '$' or '\' mark
// is pending; false, and nothing done, otherwise. The position is left to
// the caller.
bool put_blank_line_end(vn_fcb *f);

// How many characters of the current output record can be stored straight
// in the window from its position on: those of a sequential record under
// way (no carriage control due) up to the end of the buffer. 0 when none
// can; they then go through _vn_put_n_fmt_bytes.
inline uint32_t fmt_window_space(const vn_fcb *f) {
    if (!f->sequential || f->at_record_start || !f->buffer) return 0;
    return uint32_t(f->buffer_size - f->buffer_pos);
}

// Where the next n characters go when the window has room for all of them;
// null otherwise.
inline uint8_t *fmt_window_room(const vn_fcb *f, uint32_t n) {
    const uint32_t space = fmt_window_space(f);
    return space > 0 && n <= space ? f->buffer + f->buffer_pos : nullptr;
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
