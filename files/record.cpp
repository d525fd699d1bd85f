// Formatted records, character by character: carriage control at the start
// of an output record, the end of an input record at its CR, gap filling.
#include <cstdint>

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

// The bytes of a line move go into the record as one block.
void emit(vn_fcb *f, const line_move &m) {
    uint8_t bytes[2 * most_line_ends() + 2] = {};
    uint32_t n = 0;
    for (uint8_t i = 0; i < m.line_ends; ++i) {
        bytes[n++] = cr;
        bytes[n++] = lf;
    }
    if (m.form_feed) bytes[n++] = form_feed;
    if (m.overprint) bytes[n++] = cr;
    put_bytes(f, bytes, n);
}

// The control character holds column 0 of the new record.
void start_columns(vn_fcb *f) {
    f->record_length = 1;
    f->record_pos = 1;
    f->tab_origin = 0;
}

void start_record(vn_fcb *f, uint8_t c) {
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
        _vn_put_byte(c);
        start_columns(f);
        return;
    }
    const cc_row &row = cc_lookup(c);
    line_move m = right_column                  ? row.after_input
                  : (pending == '$' && c == '+') ? ends(0)
                                                 : row.normal;
    emit(f, m);
    if (!m.continues) start_columns(f);
}

bool pad_no(const vn_fcb *f) { return (f->formatted & fmt_pad_no) != 0; }

} // namespace

bool put_blank_line_end(vn_fcb *f) {
    constexpr line_move m = cc_lookup(' ').normal;
    static_assert(!m.form_feed && !m.overprint && !m.continues);
    constexpr uint32_t n = 2u * m.line_ends;
    if ((f->dollar_mark | f->backslash_mark) & mark_pending) return false;
    uint8_t *room = fmt_window_room(f, n);
    if (!room) return false;
    if (f->console_read) io.after_console_input = 0;
    for (uint32_t i = 0; i < n; i += 2) {
        room[i] = cr;
        room[i + 1] = lf;
    }
    fmt_window_commit(f, n);
    return true;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_put_fmt_byte(uint8_t c) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return;
    if (f->at_record_start) start_record(f, c);
    else _vn_put_byte(c);
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

VN_API int32_t _vn_get_fmt_byte(void) {
    vn_fcb *f = stmt.unit;
    int32_t c = ' ';
    if (!f || stmt.status != 0) {
        stmt.last_char = c;
        return c;
    }
    if (f->input_at_eor) {
        f->record_pos += 1;
    } else {
        // The common case without the call: a byte with no window to move.
        c = byte_at_hand(f) ? take_byte(f) : _vn_get_byte();
    }
    if (f->sequential) {
        if (c == cr && stmt.status == 0) {
            f->input_at_eor |= eor_at_cr;
            f->record_pos -= 1;
            f->record_length = f->record_pos;
            _vn_get_byte();  // the line feed
            // An end of file right after the CR still ends the record; a
            // failed read is kept.
            if (stmt.status <= 0) stmt.status = st_end_of_record;
        } else if (stmt.status == st_end_of_file && !f->at_record_start) {
            // The last record has no line end: it is complete all the same.
            f->input_at_eor = eor_at_file_end;
            f->eof_state = eof_in_buffer;
            stmt.status = st_end_of_record;
        }
        f->at_record_start = 0;
    }
    if (stmt.status == st_end_of_record) {
        if (stmt.list_directed) {
            f->input_at_eor |= eor_at_cr;
            stmt.status = 0;
            c = ' ';
        } else if (!f->nonadvancing && !pad_no(f)) {
            stmt.status = 0;
            c = ' ';
        }
    }
    stmt.last_char = c;
    return c;
}

VN_API void _vn_check_position(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0 || !f->sequential) return;
    int32_t target = f->record_pos;
    if (target - f->record_length < 1) return;
    // T, TR and X moved only the column beyond what was written; the
    // buffer still stands at the high-water mark.
    f->record_pos = f->record_length;
    while (f->record_pos < target && stmt.status == 0) _vn_put_fmt_byte(' ');
}


} // extern "C"
