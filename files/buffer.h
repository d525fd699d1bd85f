// Record buffer internals shared by the record layers: the window moves and
// unit kinds that the byte, record and block transfers all need.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// Sequential and transparent units move their window as bytes flow; direct
// units and internal files hold the whole record in the window instead.
inline bool flows_through(const vn_fcb *f) { return f->sequential || f->transparent; }

inline bool is_callback_unit(const vn_fcb *f) { return (f->device & device_callback) != 0; }

// Writes the buffer out and moves the window past the bytes written.
void write_out_and_advance(vn_fcb *f);

// Writes out a dirty buffer so that the file holds what the unit wrote.
// A file's window stays as it was (a later write-out rewrites its bytes in
// place, and the next output lands after them); a device's moves on past
// the bytes sent, which must never be sent twice.
void write_out_keeping_position(statement &s, vn_fcb *f);

// Stores n bytes as n calls of _vn_put_byte would: on a sequential or
// transparent unit with one copy per window.
void put_bytes(vn_fcb *f, const uint8_t *src, uint32_t n);

// Puts a sequential unit's position at file offset `offset`: within the
// loaded window when it holds it, else in a window loaded so that it ends
// there (or starts at 0), so that stepping back from it stays inside.
void move_to_offset(statement &s, vn_fcb *f, int32_t offset);

// The file offset of the unit's position.
inline int64_t file_offset(const vn_fcb *f) { return int64_t(f->buffer_file_pos) + f->buffer_pos; }

// Direct records not yet written hold this byte.
inline uint8_t fill_byte(const vn_fcb *f) { return (f->formatted & fmt_formatted) ? ' ' : 0; }

// Whether _vn_get_byte has the next byte at hand, with no window to move
// and no record end to report: loaded, on a sequential or transparent
// unit; within the record, on any other. The record layer takes such a
// byte inline (take_byte).
inline bool byte_at_hand(const vn_fcb *f) {
    return f->buffer && (flows_through(f) ? f->buffer_pos < f->buffer_count : f->record_pos < f->record_length);
}

// Takes the byte at buffer_pos and advances the position past it.
inline int32_t take_byte(vn_fcb *f) {
    const int32_t c = f->buffer[f->buffer_pos];
    f->buffer_pos = uint16_t(f->buffer_pos + 1u);
    f->record_pos += 1;
    return c;
}

} // namespace vn
