// Formatted record positioning: column moves for T, TL, TR and X, and the
// end of an output or input record on every kind of unit.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/record.h"
#include "core/statement.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr uint8_t cr = 13;
constexpr uint8_t lf = 10;

// Direct records, transparent units and internal files: the record lies
// in the window, so a move is a change of position.
void move_in_record(vn_fcb *f, int32_t c) {
    if (c > f->record_length - 1) c = f->record_length - 1;
    if (c < 0) c = 0;
    int64_t bp = int64_t(f->buffer_pos) + c - f->record_pos;
    // A transparent record can have begun in an earlier window, which is
    // no longer in the buffer.
    if (bp < 0 || (f->transparent && bp > f->buffer_count)) return;
    f->buffer_pos = uint16_t(bp);
    f->record_pos = c;
}

// Steps back over n written characters of the current output record. A
// line end behind them belongs to the records before: the move stops there
// rather than let later output overwrite it.
void step_back_output(int32_t n) {
    for (int32_t i = 0; i < n && stmt.status == 0; ++i) {
        int32_t b = _vn__back1_sequential();
        if (b < 0) return;
        if (b == cr || b == lf) {
            _vn_get_byte();
            return;
        }
    }
}

// Passes over k characters already written, leaving them as they are.
void pass_written(vn_fcb *f, int32_t k) {
    if (f->device != 0 || f->console_read) {
        // What a device has been sent cannot be read back: only the
        // current buffer can be passed over.
        int32_t step = k < f->buffer_count - f->buffer_pos ? k : f->buffer_count - f->buffer_pos;
        if (step < 0) step = 0;
        f->buffer_pos = uint16_t(f->buffer_pos + step);
        f->record_pos += step;
        if (f->buffer_pos == f->buffer_size) write_out_and_advance(f);
        return;
    }
    while (k > 0 && stmt.status == 0) {
        if (f->buffer_pos >= f->buffer_count) {
            _vn_next_buffer();
            if (stmt.status == st_end_of_file) {
                stmt.status = 0;
                f->eof_state = eof_none;
            }
            if (f->buffer_count == 0) return;  // nothing more in the file
            continue;
        }
        int32_t step = f->buffer_count - f->buffer_pos;
        if (step > k) step = k;
        f->buffer_pos = uint16_t(f->buffer_pos + step);
        f->record_pos += step;
        k -= step;
    }
}

void move_output(vn_fcb *f, int32_t c) {
    int32_t high = f->record_length;
    if (c < f->record_pos) {
        int32_t beyond = f->record_pos - high;
        if (beyond > 0 && f->record_pos - c <= beyond) {
            f->record_pos = c;
            return;
        }
        if (f->record_pos > high) f->record_pos = high;
        step_back_output(f->record_pos - c);
        f->last_op = op_write;
        return;
    }
    if (f->record_pos < high) pass_written(f, (c < high ? c : high) - f->record_pos);
    if (stmt.status == 0) f->record_pos = c;
}

// Steps back to the first character of the current input record: behind
// it lies the CR (and the byte after it) that ended the record before, or
// the start of the file. The record's own data holds no CR.
void back_to_record_start(vn_fcb *f) {
    bool own_end = (f->input_at_eor & eor_at_cr) != 0;
    f->input_at_eor = 0;
    for (;;) {
        int32_t b = _vn__back1_sequential();
        if (b < 0) break;
        if (b != cr) continue;
        if (own_end) {
            own_end = false;
            continue;
        }
        _vn_get_byte();
        _vn_get_byte();
        break;
    }
    f->record_pos = 0;
}

void move_input(vn_fcb *f, int32_t c) {
    if (c < f->record_pos) {
        back_to_record_start(f);
        if (stmt.status != 0) return;
    }
    while (f->record_pos < c && stmt.status == 0 && !f->input_at_eor) _vn_get_fmt_byte();
    if (stmt.status != st_end_of_record) return;
    // The end of the record stays for the next field to find.
    stmt.status = 0;
    if (_vn__gpvc(1) == cr) f->record_pos = f->record_length;
}

void move_column(vn_fcb *f, int32_t c, bool input) {
    if (c < f->tab_origin) c = f->tab_origin;
    if (c == f->record_pos) return;
    if (f->direct & direct_access) move_in_record(f, c);
    else if (input) move_input(f, c);
    else move_output(f, c);
}

// Keeps an error after which the record must still be ended: the position
// is saved for the report and the status cleared while the record ends.
int32_t hold_status(vn_fcb *f) {
    int32_t s = stmt.status;
    if (s > 0 && (s & status_ends_record)) {
        io.error_pos = f->record_pos;
        stmt.status = 0;
    }
    return s;
}

void restore_status(int32_t s) {
    if (s != 0) stmt.status = s;
}

// Internal files: the next element of the variable becomes the record.
bool next_element(vn_fcb *f, int32_t past_end) {
    f->record_number += 1;
    if (f->record_number > f->file_records) {
        set_status(past_end);
        return false;
    }
    f->buffer += f->record_length;
    f->record_pos = 0;
    f->buffer_pos = 0;
    return true;
}

void end_sequential_output(vn_fcb *f) {
    // Ending a record is output whatever statement ran last.
    if (f->record_length > f->record_pos) move_column(f, f->record_length, false);
    if (f->backslash_mark & mark_met) f->backslash_mark = mark_pending;
    if (f->dollar_mark & mark_met) f->dollar_mark = mark_pending;
    if (f->carriage_control) {
        if (f->prev_nonadvancing) f->at_record_start = 0;
        // An empty record still gets its line end.
        if (f->at_record_start) _vn_put_fmt_byte(' ');
        if (!f->nonadvancing) {
            f->tab_origin = 0;
            f->at_record_start = 1;
            f->record_pos = 0;
            f->record_length = 0;
        }
    } else if (!f->nonadvancing) {
        // The record's line end, as the table writes it for a blank.
        if (!put_blank_line_end(f)) {
            uint8_t saved = f->at_record_start;
            f->at_record_start = 1;
            _vn_put_fmt_byte(' ');
            f->at_record_start = saved;
        }
        f->record_pos = 0;
        f->record_length = 0;
        f->tab_origin = 0;
    }
    if (f->device != 0 || f->unbuffered) write_out_and_advance(f);
}

// Skips what is left of the input record, up to and past its CR.
void skip_rest_of_record(vn_fcb *f) {
    while (!f->input_at_eor && stmt.status == 0) {
        uint32_t avail = f->buffer && f->buffer_pos < f->buffer_count ? f->buffer_count - f->buffer_pos : 0;
        if (avail > 0) {
            const uint8_t *p = f->buffer + f->buffer_pos;
            const void *end = std::memchr(p, cr, avail);
            uint32_t skip = end ? uint32_t(static_cast<const uint8_t *>(end) - p) : avail;
            if (skip > 0) {
                f->buffer_pos = uint16_t(f->buffer_pos + skip);
                f->record_pos += int32_t(skip);
                f->at_record_start = 0;
                continue;
            }
        }
        _vn_get_fmt_byte();
        if (stmt.status == st_end_of_record) stmt.status = 0;
    }
}

} // namespace

void move_to_column(int32_t c) {
    vn_fcb *f = stmt.unit;
    if (f && stmt.status == 0) move_column(f, c, stmt.input != 0);
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_end_output_record(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    int32_t s = hold_status(f);
    if (stmt.status == 0) {
        if (f->sequential) {
            end_sequential_output(f);
        } else if (f->internal) {
            if (next_element(f, st_past_last_record))
                std::memset(f->buffer, ' ', size_t(f->record_length));
        } else if (f->transparent) {
            // The next record follows at the next byte; record_number is the
            // number of the last byte written, where the next statement
            // continues from.
            f->record_number = f->buffer_file_pos + f->buffer_pos;
            if (f->record_number > f->file_records) f->file_records = f->record_number;
            f->record_pos = 0;
        } else {
            _vn__drst(f->record_number + 1, 'w');
        }
    }
    restore_status(s);
}

VN_API void _vn_end_input_record(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    int32_t s = hold_status(f);
    if (stmt.status == 0) {
        if (f->sequential) {
            if (!f->nonadvancing) {
                skip_rest_of_record(f);
                f->record_pos = 0;
                f->at_record_start = 1;
            }
        } else if (f->internal) {
            next_element(f, st_end_of_file);
        } else if (f->transparent) {
            // As on output: the number of the last byte read.
            f->record_number = f->buffer_file_pos + f->buffer_pos;
            f->record_pos = 0;
        } else {
            _vn__drst(f->record_number + 1, 'r');
            if (stmt.status == st_end_of_file) stmt.status = st_past_last_record;
        }
        f->input_at_eor = 0;
    } else if (stmt.status == st_end_of_record && f->nonadvancing && f->sequential) {
        // A non-advancing READ that met the record's end finishes the
        // record; the end of record stays its status (EOR=).
        stmt.status = 0;
        while (!f->input_at_eor && stmt.status == 0) _vn_get_fmt_byte();
        if (stmt.status <= 0) stmt.status = st_end_of_record;
        f->record_pos = 0;
        f->record_length = 0;
        f->at_record_start = 1;
        f->nonadvancing = 0;
        f->prev_nonadvancing = 0;
        f->input_at_eor = 0;
    }
    restore_status(s);
}

} // extern "C"
