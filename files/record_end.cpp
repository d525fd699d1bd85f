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

// Direct records, transparent units and internal files: the record lies
// in the window, so a move is a change of position.
void move_in_record(vn_fcb *f, int32_t c) {
    if (c > f->record_length - 1) c = f->record_length - 1;
    if (c < 0) c = 0;
    int64_t bp = int64_t(f->buffer_pos) + c - f->record_pos;
    // A transparent record can have begun in an earlier window, which is
    // no longer in the buffer.
    if (bp < 0 || (f->transparent && bp > f->buffer_count)) return;
    f->buffer_pos = uint32_t(bp);
    f->record_pos = c;
}

// Steps back over the written characters of the current output record
// from the position to column c. The bytes before the record's first
// character belong to the records before, or to its control character
// (its line ends, form feed or overprint CR, which column 0 stands for
// without a byte of its own): the move stops at that first character, so
// that later output overwrites only the record's own characters, whatever
// bytes they are.
void step_back_output(statement &s, vn_fcb *f, int32_t c) {
    const int32_t first = f->carriage_control ? f->control_column : 0;
    for (int32_t n = f->record_pos - (c > first ? c : first); n > 0 && s.ok(); --n)
        if (step_back_byte(s) < 0) return;
}

// Passes over k characters already written, leaving them as they are.
void pass_written(statement &s, vn_fcb *f, int32_t k) {
    if (f->device != 0 || f->console_read) {
        // What a device has been sent cannot be read back: only the
        // current buffer can be passed over.
        const int64_t left = int64_t(f->buffer_count) - f->buffer_pos;
        int64_t step = k < left ? k : left;
        if (step < 0) step = 0;
        take_from_window(*f, uint32_t(step));
        if (f->buffer_pos == f->buffer_size) write_out_and_advance(s, f);
        return;
    }
    while (k > 0 && s.ok()) {
        if (f->buffer_pos >= f->buffer_count) {
            next_window(s);
            if (s.pending == record_end::end_of_file) {
                s.pending = record_end::none;
                f->eof_state = eof_none;
            }
            if (f->buffer_count == 0) return;  // nothing more in the file
            continue;
        }
        int32_t step = f->buffer_count - f->buffer_pos;
        if (step > k) step = k;
        take_from_window(*f, uint32_t(step));
        k -= step;
    }
}

void move_output(statement &s, vn_fcb *f, int32_t c) {
    int32_t high = f->record_length;
    if (c < f->record_pos) {
        int32_t beyond = f->record_pos - high;
        if (beyond > 0 && f->record_pos - c <= beyond) {
            f->record_pos = c;
            return;
        }
        if (f->record_pos > high) f->record_pos = high;
        step_back_output(s, f, c);
        f->last_op = op_write;
        return;
    }
    if (f->record_pos < high) pass_written(s, f, (c < high ? c : high) - f->record_pos);
    if (s.ok()) f->record_pos = c;
}

// Steps back to the first character of the current input record: behind
// it lies the CR (and the byte after it) that ended the record before, or
// the start of the file. The record's own data holds no CR.
void back_to_record_start(statement &s, vn_fcb *f) {
    bool own_end = (f->input_at_eor & eor_at_cr) != 0;
    f->input_at_eor = eor_none;
    for (;;) {
        int32_t b = step_back_byte(s);
        if (b < 0) break;
        if (b != cr) continue;
        if (own_end) {
            own_end = false;
            continue;
        }
        get_byte(s);
        get_byte(s);
        break;
    }
    f->record_pos = 0;
}

void move_input(statement &s, vn_fcb *f, int32_t c) {
    if (c < f->record_pos) {
        back_to_record_start(s, f);
        if (!s.ok()) return;
    }
    while (f->record_pos < c && s.ok() && s.pending == record_end::none && !f->input_at_eor) take_fmt_char(s);
    if (s.pending != record_end::end_of_record) return s.report_pending();
    // The end of the record stays for the next field to find.
    s.pending = record_end::none;
    if (step_back_chars(s, 1) == cr) f->record_pos = f->record_length;
}

void move_column(statement &s, vn_fcb *f, int32_t c, bool input) {
    if (c < f->tab_origin) c = f->tab_origin;
    if (c == f->record_pos) return;
    if (f->direct & direct_access) move_in_record(f, c);
    else if (input) move_input(s, f, c);
    else move_output(s, f, c);
}

// Keeps an error after which the record must still be ended: the position
// is saved for the report and the status cleared while the record ends.
int32_t hold_status(statement &s, vn_fcb *f) {
    int32_t held = s.status;
    if (held > 0 && (held & status_ends_record)) {
        io.error_pos = f->record_pos;
        s.status = 0;
    }
    return held;
}

void restore_status(statement &s, int32_t held) {
    if (held != 0) s.status = held;
}

// Ends the current unit's record by `end`, also after an error that asks
// for its record to be ended: that status is held aside meanwhile.
template <typename End>
void ending_record(statement &s, End &&end) {
    vn_fcb *f = s.unit;
    if (!f) return;
    const int32_t held = hold_status(s, f);
    end(f);
    restore_status(s, held);
}

// Internal files: the next element of the variable becomes the record.
bool next_element(statement &s, vn_fcb *f, int32_t past_end) {
    f->record_number += 1;
    if (f->record_number > f->file_records) {
        s.fail(past_end);
        return false;
    }
    f->buffer += f->record_length;
    f->record_pos = 0;
    f->buffer_pos = 0;
    return true;
}

void end_sequential_output(statement &s, vn_fcb *f) {
    // Ending a record is output whatever statement ran last.
    if (f->record_length > f->record_pos) move_column(s, f, f->record_length, false);
    if (f->backslash_mark & mark_met) f->backslash_mark = mark_pending;
    if (f->dollar_mark & mark_met) f->dollar_mark = mark_pending;
    if (f->carriage_control) {
        if (f->prev_nonadvancing) f->at_record_start = 0;
        // An empty record still gets its line end.
        if (f->at_record_start) put_fmt_byte(s, ' ');
        if (!f->nonadvancing) {
            f->tab_origin = 0;
            f->at_record_start = 1;
            f->record_pos = 0;
            f->record_length = 0;
        }
    } else if (!f->nonadvancing) {
        put_line_end(s, *f);
        f->record_pos = 0;
        f->record_length = 0;
        f->tab_origin = 0;
    }
    if (f->device != 0 || f->unbuffered) write_out_and_advance(s, f);
}

// Skips what is left of the input record, up to and past its CR.
void skip_rest_of_record(statement &s, vn_fcb *f) {
    while (!f->input_at_eor && s.ok() && s.pending == record_end::none) {
        uint32_t avail = f->buffer && f->buffer_pos < f->buffer_count ? f->buffer_count - f->buffer_pos : 0;
        if (avail > 0) {
            const uint8_t *p = f->buffer + f->buffer_pos;
            const void *end = std::memchr(p, cr, avail);
            uint32_t skip = end ? uint32_t(static_cast<const uint8_t *>(end) - p) : avail;
            if (skip > 0) {
                fmt_window_take(f, skip);
                continue;
            }
        }
        take_fmt_char(s);
        if (s.pending == record_end::end_of_record) s.pending = record_end::none;
    }
    s.report_pending();
}

} // namespace

void move_to_column(statement &s, int32_t c) {
    vn_fcb *f = s.unit;
    if (f && s.ok()) move_column(s, f, c, s.input);
}

void end_output_record(statement &s) {
    ending_record(s, [&](vn_fcb *f) {
        if (!s.ok()) return;
        if (f->sequential) {
            end_sequential_output(s, f);
        } else if (f->internal) {
            if (next_element(s, f, st_past_last_record))
                std::memset(f->buffer, ' ', size_t(f->record_length));
        } else if (f->transparent) {
            // The next record follows at the next byte; record_number is the
            // number of the last byte written, where the next statement
            // continues from.
            f->record_number = f->buffer_file_pos + f->buffer_pos;
            if (f->record_number > f->file_records) f->file_records = f->record_number;
            f->record_pos = 0;
        } else {
            position_record(s, int64_t(f->record_number) + 1, 'w');
        }
    });
}

void end_input_record(statement &s) {
    ending_record(s, [&](vn_fcb *f) {
        if (s.ok()) {
            if (f->sequential) {
                if (!f->nonadvancing) {
                    skip_rest_of_record(s, f);
                    f->record_pos = 0;
                    f->at_record_start = 1;
                }
            } else if (f->internal) {
                next_element(s, f, st_end_of_file);
            } else if (f->transparent) {
                // As on output: the number of the last byte read.
                f->record_number = f->buffer_file_pos + f->buffer_pos;
                f->record_pos = 0;
            } else {
                // Reading past the last direct record is no end of file.
                place_record(s, int64_t(f->record_number) + 1, 'r');
                if (s.pending == record_end::end_of_file) s.fail(st_past_last_record);
                s.pending = record_end::none;
            }
            f->input_at_eor = eor_none;
        } else if (s.status == st_end_of_record && f->nonadvancing && f->sequential) {
            // A non-advancing READ that met the record's end finishes the
            // record; the end of record stays its status (EOR=).
            s.status = 0;
            while (!f->input_at_eor && s.ok() && s.pending == record_end::none) take_fmt_char(s);
            s.pending = record_end::none;
            s.fail(st_end_of_record);
            f->record_pos = 0;
            f->record_length = 0;
            f->at_record_start = 1;
            f->nonadvancing = 0;
            f->prev_nonadvancing = 0;
            f->input_at_eor = eor_none;
        }
    });
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_end_output_record(void) { end_output_record(stmt); }
VN_API void _vn_end_input_record(void) { end_input_record(stmt); }

} // extern "C"
