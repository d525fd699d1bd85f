// Formatted records, character by character: carriage control and line
// ends at the start of an output record, the end of an input record at its
// CR or at the file's end, gap filling.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/record.h"
#include "core/statement.h"
#include "vunowiod/heap.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr uint8_t cr = 13;
constexpr uint8_t lf = 10;
constexpr uint8_t form_feed = 12;

// What a carriage-control character writes before its record.
struct line_move {
    uint8_t line_ends;  // CR LF pairs
    bool form_feed;     // then a form feed
    bool overprint;     // a CR alone: the record overwrites the current line
    bool continues;     // the record goes on in the current line; the character takes no column
};

struct cc_row {
    uint8_t c;
    line_move normal;
    line_move after_input;  // after a pending '$' or '\' once the console's Enter moved the line
};

constexpr line_move ends(uint8_t n) { return {n, false, false, false}; }
constexpr line_move ends_then_ff(uint8_t n) { return {n, true, false, false}; }
constexpr line_move overprint{0, false, true, false};
constexpr line_move same_line{0, false, false, true};

constexpr cc_row cc_table[] = {
    {' ', ends(1), ends(0)},
    {'0', ends(2), ends(1)},
    {'1', ends_then_ff(1), ends_then_ff(0)},
    {'2', ends(3), ends(2)},
    {'3', ends(4), ends(3)},
    {'4', ends(5), ends(4)},
    {'5', ends(6), ends(5)},
    {'6', ends(7), ends(6)},
    {'7', ends(8), ends(7)},
    {'8', ends(9), ends(8)},
    {'9', ends(10), ends(9)},
    {'+', overprint, ends(0)},
    {'&', same_line, ends(0)},
};
constexpr cc_row cc_other = {0, ends(1), ends(0)};

constexpr const cc_row &cc_lookup(uint8_t c) {
    for (const cc_row &row : cc_table)
        if (row.c == c) return row;
    return cc_other;
}

constexpr uint8_t most_line_ends() {
    uint8_t n = cc_other.normal.line_ends;
    for (const cc_row &row : cc_table) {
        if (row.normal.line_ends > n) n = row.normal.line_ends;
        if (row.after_input.line_ends > n) n = row.after_input.line_ends;
    }
    return n;
}

// The bytes of a line move go into the record as one block: straight into
// the window when it has room for them, as at most record ends. They are
// stored one by one where they stay, never read back as a wider word
// (which would wait for the narrow stores before it).
void emit(statement &s, vn_fcb *f, const line_move &m) {
    const uint32_t n = 2u * m.line_ends + (m.form_feed ? 1 : 0) + (m.overprint ? 1 : 0);
    uint8_t aside[2 * most_line_ends() + 2];
    uint8_t *room = n > 0 && s.ok() ? fmt_window_room(f, n) : nullptr;
    uint8_t *p = room ? room : aside;
    // One line end is the move of nearly every record: it takes no loop.
    constexpr uint8_t line_end[2] = {cr, lf};
    if (m.line_ends > 0) std::memcpy(p, line_end, 2);
    for (uint8_t i = 1; i < m.line_ends; ++i) std::memcpy(p + 2 * i, line_end, 2);
    p += 2 * m.line_ends;
    if (m.form_feed) *p++ = form_feed;
    if (m.overprint) *p++ = cr;
    if (room) commit_to_window(*f, n);
    else put_bytes(s, f, aside, n);
}

// The control character holds column 0 of the new record; `in_file` when
// it is there as a byte of its own.
void start_columns(vn_fcb *f, bool in_file) {
    f->record_length = 1;
    f->record_pos = 1;
    f->tab_origin = 0;
    f->control_column = in_file ? 0 : 1;
}

void start_record(statement &s, vn_fcb *f, uint8_t c) {
    f->at_record_start = 0;
    char pending = (f->dollar_mark & mark_pending) ? '$' : (f->backslash_mark & mark_pending) ? '\\' : 0;
    f->dollar_mark &= uint8_t(~mark_pending);
    f->backslash_mark &= uint8_t(~mark_pending);
    bool console = f->console_read != 0;
    bool after_input = io.after_console_input != 0;
    if (console) io.after_console_input = 0;
    bool right_column = pending && after_input && console;
    if (pending == '\\' && !right_column) {
        // The line end was suppressed: c is data on the same line.
        put_byte(s, c);
        start_columns(f, true);
        return;
    }
    const cc_row &row = cc_lookup(c);
    line_move m = right_column                  ? row.after_input
                  : (pending == '$' && c == '+') ? ends(0)
                                                 : row.normal;
    emit(s, f, m);
    if (m.continues) f->control_column = 0;
    else start_columns(f, false);
}

bool pad_no(const vn_fcb *f) { return (f->formatted & fmt_pad_no) != 0; }

} // namespace

void end_record_at_cr(statement &s, vn_fcb &f) {
    f.record_pos -= 1;
    f.input_at_eor |= eor_at_cr;
    f.record_length = f.record_pos;
    next_byte(s, f);  // the line feed
    // An end of file right after the CR still ends the record; a failed
    // read is kept.
    s.pending = s.ok() ? record_end::end_of_record : record_end::none;
}

void end_record_at_file_end(statement &s, vn_fcb &f) {
    f.input_at_eor = eor_at_file_end;
    f.eof_state = eof_in_buffer;
    s.pending = record_end::end_of_record;
}

void put_fmt_byte(statement &s, uint8_t c) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    if (f->at_record_start) start_record(s, f, c);
    else put_byte(s, c);
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

// A record end that the statement does not report reads as a blank: under
// list-directed input (where it separates values), and on an advancing
// READ of a unit that pads.
int32_t take_fmt_char(statement &s) {
    vn_fcb *f = s.unit;
    int32_t c = ' ';
    if (!f || !s.ok()) return s.last_char = c;
    if (f->input_at_eor) {
        f->record_pos += 1;
    } else {
        // The common case without the call: a byte with no window to move.
        c = byte_at_hand(f) ? take_byte(f) : next_byte(s, *f);
    }
    if (f->sequential) {
        if (c == cr && s.ok()) end_record_at_cr(s, *f);
        else if (s.pending == record_end::end_of_file && !f->at_record_start) end_record_at_file_end(s, *f);
        f->at_record_start = 0;
    }
    if (s.pending == record_end::end_of_record) {
        if (s.list_directed) {
            f->input_at_eor |= eor_at_cr;
            s.pending = record_end::none;
            c = ' ';
        } else if (!f->nonadvancing && !pad_no(f)) {
            s.pending = record_end::none;
            c = ' ';
        }
    }
    return s.last_char = c;
}

void put_line_end(statement &s, vn_fcb &f) {
    if (!s.ok()) return;
    const uint8_t at_start = f.at_record_start;
    start_record(s, &f, ' ');
    f.at_record_start = at_start;
}

int32_t get_fmt_byte(statement &s) {
    const int32_t c = take_fmt_char(s);
    s.report_pending();
    return c;
}

void check_position(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || !f->sequential) return;
    int32_t target = f->record_pos;
    if (target - f->record_length < 1) return;
    // T, TR and X moved only the column beyond what was written; the
    // buffer still stands at the high-water mark.
    f->record_pos = f->record_length;
    while (f->record_pos < target && s.ok()) put_fmt_byte(s, ' ');
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_put_fmt_byte(uint8_t c) { put_fmt_byte(stmt, c); }
VN_API int32_t _vn_get_fmt_byte(void) { return get_fmt_byte(stmt); }
VN_API void _vn_check_position(void) { check_position(stmt); }

} // extern "C"
