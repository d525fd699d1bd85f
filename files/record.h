// Formatted record internals: the record window that formatted transfers
// and their fast paths move through, the ends of input records, the column
// move that T, TL, TR and X use, the record positioning, and the record
// operations on the selected unit.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "files/buffer.h"

namespace vn {

// How many characters of the current output record can be stored straight
// in the window from its position on: those of a sequential record under
// way (no carriage control due) up to the end of the window. 0 when none
// can; they then go through put_n_fmt_bytes.
inline uint32_t fmt_window_space(const vn_fcb *f) {
    if (!f->sequential || f->at_record_start || !f->buffer) return 0;
    const uint32_t capacity = window_capacity(f);
    return capacity > f->buffer_pos ? capacity - f->buffer_pos : 0;
}

// Where the next n characters go when the window has room for all of them;
// null otherwise.
inline uint8_t *fmt_window_room(const vn_fcb *f, uint32_t n) {
    const uint32_t space = fmt_window_space(f);
    return space > 0 && n <= space ? f->buffer + f->buffer_pos : nullptr;
}

// Takes the n characters stored at fmt_window_room's place into the record.
inline void fmt_window_commit(vn_fcb *f, uint32_t n) {
    commit_to_window(*f, n);
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

// Takes n characters of an input record from the window, none of them the
// CR that would end a sequential record.
inline void fmt_window_take(vn_fcb *f, uint32_t n) {
    take_from_window(*f, n);
    if (f->sequential && n > 0) f->at_record_start = 0;
}

// Writes the line end of a record without carriage control: what a blank
// control character writes before its record, a pending '$' or '\' mark
// acting on it alike. The columns are left to the caller.
void put_line_end(statement &s, vn_fcb &f);

// Ends the sequential input record whose CR was just taken: the CR takes
// no column, and the line feed after it goes with it. The end of record is
// left pending (none after a failed read).
void end_record_at_cr(statement &s, vn_fcb &f);

// Ends the last record of the file, which has no line end: it is complete
// all the same. The end of record is left pending.
void end_record_at_file_end(statement &s, vn_fcb &f);

// The next character of the input record, as get_fmt_byte takes it; an
// end to report is left pending instead.
int32_t take_fmt_char(statement &s);

// Puts direct or transparent record n in the window for mode 'r' or 'w';
// the end of the file (reading past the last record) is left pending.
void place_record(statement &s, int64_t n, uint8_t mode);

// Moves the current record's position to column c (from 0).
void move_to_column(statement &s, int32_t c);

// The record operations on the selected unit; an end met is reported in
// the status.
void put_fmt_byte(statement &s, uint8_t c);
int32_t get_fmt_byte(statement &s);
void check_position(statement &s);
void *get_n_d(statement &s, void *dest, uint32_t n);
void put_n_d(statement &s, const void *src, uint32_t n);
void *get_n_fmt_bytes(statement &s, void *dest, uint32_t n);
void put_n_fmt_bytes(statement &s, const void *src, uint32_t n);
void end_output_record(statement &s);
void end_input_record(statement &s);
void set_record(statement &s, int32_t *rec, uint8_t mode);
void position_record(statement &s, int64_t n, uint8_t mode);
int32_t step_back_byte(statement &s);
int32_t step_back_chars(statement &s, int32_t n);

} // namespace vn
