// Record positioning: placing the window on a direct or transparent record
// (with the fill of records not yet written) and stepping back through a file.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "files/record.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr uint8_t cr = 13;
constexpr uint8_t lf = 10;

int32_t access_failure(uint8_t mode) { return mode == 'w' ? st_write_failed : st_read_failed; }

// Where direct record m lies: its window starts at a multiple of
// buffer_size, which OPEN makes a whole number of records. False, with the
// status set, when the record cannot be transferred.
bool locate_record(statement &s, const vn_fcb *f, int32_t m, uint8_t mode, int32_t &start, int32_t &o) {
    if (m < 0) {
        s.fail(st_bad_record_number);
        return false;
    }
    int64_t b = int64_t(f->record_length) * m;
    int64_t off = b % f->buffer_size;
    // A record that would not fit the window, or one that would end past
    // the unit's reach, cannot be transferred.
    if (off + f->record_length > f->buffer_size || b + f->record_length > max_file_end) {
        s.fail(access_failure(mode));
        return false;
    }
    start = int32_t(b - off);
    o = int32_t(off);
    return true;
}

// Loads direct record m by itself into the window, which then starts at
// the record: a record read out of order would otherwise cost the read of
// a whole buffer for its few bytes. Such a window never starts where a
// buffer-aligned one does (the record is not a window's first), so the next
// positioning always moves it.
void load_record_alone(statement &s, vn_fcb *f, int64_t b) {
    write_buffer(s);
    if (!s.ok()) return;
    const uint32_t size = f->buffer_size;
    f->buffer_size = uint32_t(f->record_length);
    const int32_t n = seek_unit(f, int32_t(b), 0) == b ? read_unit(f) : -1;
    f->buffer_size = size;
    f->buffer_file_pos = int32_t(b);
    f->buffer_count = uint32_t(n > 0 ? n : 0);
    f->buffer_pos = 0;
    f->buffer_dirty = 0;
    if (n < 0) s.fail(st_read_failed);
}

// Puts the window on direct record m; `alone`: a record to read that the
// window does not hold is loaded by itself.
void position_window(statement &s, vn_fcb *f, int32_t m, uint8_t mode, bool alone) {
    int32_t start, o;
    if (!s.ok() || !locate_record(s, f, m, mode, start, o)) return;
    if (f->buffer_file_pos != start && alone && o != 0 && m < f->file_records) {
        load_record_alone(s, f, int64_t(start) + o);
        return;
    }
    if (f->buffer_file_pos != start) {
        write_buffer(s);
        if (!s.ok()) return;
        f->buffer_file_pos = int32_t(start);
        if (mode == 'w' && f->record_length == int64_t(f->buffer_size)) {
            // A window of exactly one record is about to be overwritten
            // whole; it still has to be written out whole.
            f->buffer_count = uint16_t(f->record_length);
        } else {
            load_window(s);
            if (s.pending == record_end::end_of_file) {
                s.pending = record_end::none;
                f->eof_state = eof_none;
            }
            if (!s.ok()) return;
        }
    }
    if (m >= f->file_records) {
        if (mode == 'w') {
            f->buffer_count = uint16_t(f->record_length + o);
            f->file_records = m + 1;
        } else {
            f->eof_state = eof_in_buffer;
            s.pending = record_end::end_of_file;
            return;
        }
    }
    f->buffer_pos = uint32_t(o);
}

void fill_record(vn_fcb *f) {
    std::memset(f->buffer + f->buffer_pos, fill_byte(f), size_t(f->record_length));
    f->buffer_dirty = 1;
}

void position_direct(statement &s, vn_fcb *f, int32_t n, uint8_t mode) {
    int32_t m = (f->direct & direct_headerless) ? n - 1 : n;
    int32_t start, o;
    // Checked before the fill: a record that cannot be reached must not
    // first have the file grow by every record in front of it.
    if (!locate_record(s, f, m, mode, start, o)) return;
    if (mode == 'w') {
        // Records between the file's end and m are written as fill, so
        // that the file has no gap whose bytes nobody defined.
        for (int32_t r = f->file_records; r < m && s.ok(); ++r) {
            position_window(s, f, r, 'w', false);
            if (s.ok()) fill_record(f);
        }
    }
    // Reading in order loads whole windows; a jump loads just the record.
    const bool alone = mode == 'r' && n != f->record_number + 1 && !is_callback_unit(f);
    position_window(s, f, m, mode, alone);
    if (mode == 'w' && s.ok()) fill_record(f);
}

// Byte n of a transparent file is at offset n - 1. The number is always
// taken from the start of the file: the end of a formatted record moves
// the unit itself (files/record.cpp) instead of passing a number relative
// to the window.
void position_transparent(statement &s, vn_fcb *f, int32_t n) {
    int64_t want = int64_t(n) - f->buffer_file_pos - 1;
    if (f->buffer_file_pos >= 0 && want >= 0 && want < f->buffer_size && want <= f->buffer_count) {
        f->buffer_pos = uint32_t(want);
        return;
    }
    write_buffer(s);
    if (!s.ok()) return;
    f->buffer_pos = 0;
    f->buffer_count = 0;
    f->buffer_file_pos = n - 1;
}

// Moves forward over a byte that stepping back has just passed: it lies
// in the loaded window.
void forward_one(vn_fcb *f) { take_from_window(*f, 1); }

} // namespace

void move_to_offset(statement &s, vn_fcb *f, int32_t offset) {
    const int64_t in_window = int64_t(offset) - f->buffer_file_pos;
    if (f->buffer_file_pos >= 0 && in_window >= 0 && in_window <= f->buffer_count) {
        f->buffer_pos = uint32_t(in_window);
        return;
    }
    write_buffer(s);
    if (!s.ok()) return;
    f->eof_state = eof_none;
    f->buffer_file_pos = offset < int32_t(f->buffer_size) ? 0 : offset - f->buffer_size;
    f->buffer_pos = 0;
    load_window(s);
    // A file shorter than the offset ends the window where it ends.
    if (s.pending == record_end::end_of_file) {
        s.pending = record_end::none;
        f->eof_state = eof_none;
    }
    const int32_t want = offset - f->buffer_file_pos;
    f->buffer_pos = want < int32_t(f->buffer_count) ? uint32_t(want) : f->buffer_count;
}

void set_record(statement &s, int32_t *rec, uint8_t mode) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    if (f->device != 0) {
        if (mode == 'w') set_write_mode(s);
        else set_read_mode(s);
        return;
    }
    int64_t n = rec ? int64_t(*rec) : int64_t(f->record_number) + 1;
    if (n < 1 || n > INT32_MAX) {
        s.fail(st_bad_record_number);
        return;
    }
    position_record(s, int32_t(n), mode);
}

void place_record(statement &s, int64_t n, uint8_t mode) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    uint8_t needed = mode == 'w' ? action_write : action_read;
    if (f->action != 0 && !(f->action & needed)) s.fail(access_failure(mode));
    // The record after record 2^31 - 1 (and the byte after that offset)
    // lies past the unit's reach.
    if (n > max_file_end) s.fail(access_failure(mode));
    if (!f->buffer || f->buffer_size == 0 || f->record_length <= 0) s.fail(access_failure(mode));
    if (!s.ok()) return;
    f->eof_state = eof_none;
    f->position = 0;
    if (f->transparent) position_transparent(s, f, int32_t(n));
    else position_direct(s, f, int32_t(n), mode);
    if (!s.ok() || s.pending != record_end::none) return;
    f->last_op = mode == 'w' ? op_write : op_read;
    f->input_at_eor = eor_none;
    f->record_number = int32_t(n);
    f->record_pos = 0;
}

void position_record(statement &s, int64_t n, uint8_t mode) {
    place_record(s, n, mode);
    s.report_pending();
}

int32_t step_back_byte(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !f->buffer) return -1;
    if (f->buffer_pos == 0) {
        int32_t old_start = f->buffer_file_pos;
        // What went to a device cannot be read back.
        if (old_start <= 0 || !s.ok() || f->device != 0) return -1;
        write_buffer(s);
        f->eof_state = eof_none;
        if (!s.ok()) return -1;
        f->buffer_file_pos = old_start < int32_t(f->buffer_size) ? 0 : old_start - f->buffer_size;
        const uint32_t window = uint32_t(old_start - f->buffer_file_pos);
        load_window(s);
        // Reading never passes an end-of-file character, so one that cut this
        // window short was written by the unit: while the window still lies
        // wholly in the file, it and what follows it (read into the buffer
        // all the same) are data here.
        if (f->buffer_count < window && s.ok() && unit_file_size(f) >= uint32_t(old_start)) {
            s.pending = record_end::none;
            f->eof_state = eof_none;
            f->buffer_count = window;
        }
        s.report_pending();
        if (!s.ok()) return -1;
        if ((f->formatted & fmt_formatted) && f->last_op == op_write) f->formatted |= fmt_reread_written;
        // Shorter only when another opener has cut the file meanwhile.
        f->buffer_pos = f->buffer_count < window ? f->buffer_count : window;
        if (f->buffer_pos == 0) return -1;
    }
    f->buffer_pos -= 1;
    f->record_pos -= 1;
    return f->buffer[f->buffer_pos];
}

int32_t step_back_chars(statement &s, int32_t n) {
    vn_fcb *f = s.unit;
    if (!f || !f->buffer) return -1;
    if (!f->sequential) {
        if (f->input_at_eor) {
            --n;
            f->input_at_eor = eor_none;
        }
        if (n <= 0) return 0;
        // A transparent record may have begun in an earlier window.
        if (n > f->record_pos || uint32_t(n) > f->buffer_pos) return -1;
        f->buffer_pos -= uint32_t(n);
        f->record_pos -= n;
        return f->buffer[f->buffer_pos];
    }
    if (f->input_at_eor & eor_at_file_end) --n;
    f->input_at_eor = eor_none;
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i) {
        last = step_back_byte(s);
        if (last < 0) return -1;
        if (last != lf || !(f->formatted & fmt_formatted)) continue;
        // A line feed is one step with the carriage return before it.
        int32_t before = step_back_byte(s);
        if (before == cr) last = cr;
        else if (before >= 0) forward_one(f);
    }
    return last;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_set_record(int32_t *rec, uint8_t mode) { set_record(stmt, rec, mode); }
VN_API void _vn__drst(int32_t n, uint8_t mode) { position_record(stmt, n, mode); }
VN_API int32_t _vn__back1_sequential(void) { return step_back_byte(stmt); }
VN_API int32_t _vn__gpvc(int32_t n) { return step_back_chars(stmt, n); }

} // extern "C"
