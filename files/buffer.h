// Record buffer internals shared by the record layers: the window moves and
// unit kinds that the byte, record and block transfers all need, and the
// buffer operations on the selected unit.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// Sequential and transparent units move their window as bytes flow; direct
// units and internal files hold the whole record in the window instead.
inline bool flows_through(const vn_fcb *f) { return f->sequential || f->transparent; }

inline bool is_callback_unit(const vn_fcb *f) { return (f->device & device_callback) != 0; }

// A unit reaches its file through 32-bit signed offsets, on every host as
// on the 32-bit one: its bytes end at offset 2^31 - 1. A file may be
// larger; its bytes beyond that end are out of the unit's reach.
inline constexpr int32_t max_file_end = INT32_MAX;

// The bytes the window can hold from its start: the buffer's size, or on
// a file's window near the end of reach only the bytes before that end. A
// transfer that needs more is refused before any byte passes the end.
inline uint32_t window_capacity(const vn_fcb *f) {
    if (f->device != 0 || f->buffer_file_pos < 0) return f->buffer_size;
    const uint32_t left = uint32_t(max_file_end - f->buffer_file_pos);
    return left < f->buffer_size ? left : f->buffer_size;
}

// The window's position moves only here: take_from_window past bytes read,
// commit_to_window past bytes stored at the position.
inline void take_from_window(vn_fcb &f, uint32_t n) {
    f.buffer_pos += n;
    f.record_pos += int32_t(n);
}
inline void commit_to_window(vn_fcb &f, uint32_t n) {
    take_from_window(f, n);
    f.buffer_dirty = 1;
    if (f.buffer_count < f.buffer_pos) f.buffer_count = f.buffer_pos;
}

// Fails the statement when the window has no room left before the end of
// reach: the next byte would pass it.
void refuse_past_reach(statement &s, const vn_fcb *f);

// Writes the buffer out and moves the window past the bytes written.
void write_out_and_advance(statement &s, vn_fcb *f);

// Writes out a dirty buffer so that the file holds what the unit wrote.
// A file's window stays as it was (a later write-out rewrites its bytes in
// place, and the next output lands after them); a device's moves on past
// the bytes sent, which must never be sent twice.
void write_out_keeping_position(statement &s, vn_fcb *f);

// Stores n bytes as n calls of put_byte would: on a sequential or
// transparent unit with one copy per window.
void put_bytes(statement &s, vn_fcb *f, const uint8_t *src, uint32_t n);

// Puts a sequential unit's position at file offset `offset`: within the
// loaded window when it holds it, else in a window loaded so that it ends
// there (or starts at 0), so that stepping back from it stays inside.
void move_to_offset(statement &s, vn_fcb *f, int32_t offset);

// The file offset of the unit's position.
inline int64_t file_offset(const vn_fcb *f) { return int64_t(f->buffer_file_pos) + f->buffer_pos; }

// Direct records not yet written hold this byte.
inline uint8_t fill_byte(const vn_fcb *f) { return (f->formatted & fmt_formatted) ? ' ' : 0; }

// Whether get_byte has the next byte at hand, with no window to move and
// no record end to report: loaded, on a sequential or transparent unit;
// within the record, on any other. The record layer takes such a byte
// inline (take_byte).
inline bool byte_at_hand(const vn_fcb *f) {
    return f->buffer && (flows_through(f) ? f->buffer_pos < f->buffer_count : f->record_pos < f->record_length);
}

// Takes the byte at buffer_pos and advances the position past it.
inline int32_t take_byte(vn_fcb *f) {
    const int32_t c = f->buffer[f->buffer_pos];
    take_from_window(*f, 1);
    return c;
}

// Loads the window from the file (or the read callback). The end of the
// file is left pending in the statement.
void load_window(statement &s);

// Writes the window out and loads the next one; the end of the file is
// left pending.
void next_window(statement &s);

// The next byte of the selected unit f; -1 with the end of the file
// pending, 0 with the end of a direct record pending.
int32_t next_byte(statement &s, vn_fcb &f);

// The buffer operations on the selected unit; an end met is reported in
// the status.
uint32_t write_buffer(statement &s);
void read_buffer(statement &s);
void next_buffer(statement &s);
void next_wr_buffer(statement &s);
int32_t get_byte(statement &s);
void put_byte(statement &s, uint8_t c);
void set_read_mode(statement &s);
void set_write_mode(statement &s);
void truncate(statement &s);

// Writes out the buffer of a unit and its held bytes: a statement of its
// own.
int32_t flush_unit(statement &s, int32_t unit);

// Writes out what the console output unit holds, whatever unit is selected.
int32_t conflsh(statement &s);

} // namespace vn
