// The frame of a formatted or list-directed READ: the starts on a unit and
// on an internal file, and the end calls with SIZE=.
#include <algorithm>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "format/interpreter.h"
#include "listnml/list_in.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// Bit 0 of _vn_intzfa's flags: SIZE= or EOR= is given.
constexpr uint32_t flag_needs_no_advance = 1;

// An input record's end is known only when its CR is read.
constexpr int32_t open_record_length = 32767;

// Step 5 of a start on a sequential unit. A record left open by a
// non-advancing READ is continued: its columns count from where that READ
// stopped, and it keeps its at-start state, so that a last line without
// CR LF read up to its end still ends as a record and not as end of file.
void begin_sequential_record(statement &s, vn_fcb *f, advance_mode advance) {
    if (f->console_read) {
        // An end of file typed at the console ends only the READ that met it.
        f->eof_state = eof_none;
        io.after_console_input = 1;
    }
    f->backslash_mark = mark_none;
    f->dollar_mark = mark_none;
    const bool continues = f->nonadvancing && f->last_op == op_read;
    f->prev_nonadvancing = f->nonadvancing;
    f->nonadvancing = advance == advance_no;
    f->tab_origin = f->record_pos;
    ++f->record_number;
    f->record_length = open_record_length;
    set_read_mode(s);
    if (!continues) f->at_record_start = 1;
}

int32_t begin_read(statement &s, int32_t unit, const vn_fmt_ref &format, int32_t *rec, advance_mode advance) {
    vn_fcb *f = begin_transfer_on_unit(s, unit, true);
    if (!f) return s.status;
    if (f->unformatted) {
        s.fail(st_not_formatted);
    } else if (f->direct & direct_access) {
        set_record(s, rec, 'r');
        // A record beyond the end is an error, not an end of file.
        if (s.status == st_end_of_file) s.status = st_past_last_record;
        // T and TL count from the record's start, whatever column a failed
        // statement left behind.
        if (s.ok()) f->tab_origin = f->record_pos;
    } else if (rec) {
        s.fail(st_rec_sequential);
    } else {
        begin_sequential_record(s, f, advance);
    }
    fmt_initialize(s, format, fmt_unbounded);
    if (s.list_directed) {
        if (f->direct & direct_access) s.fail(st_list_direct);
        else s.last_char = ',';  // the first value reads as if after a separator
    }
    f->input_at_eor = eor_none;
    return s.status;
}

int32_t end_read(statement &s, int32_t *size) {
    vn_fcb *f = s.unit;
    if (!f) return s.status;
    // The characters this statement took; columns past the record's end
    // (blanks of padding) do not count.
    if (size) *size = std::min(f->record_pos, f->record_length) - f->tab_origin;
    s.items_done = 1;
    if (!s.list_directed) fmt_list_process(s);
    // Direct records and internal files are positioned anew by the next statement.
    if (s.unit && (f->sequential || f->transparent)) end_input_record(s);
    if (s.list_directed) list_in_end(s);
    release_fcb(s);
    return s.status;
}

// A bad ADVANCE= value, or ADVANCE='YES' with SIZE= or EOR=, starts no
// statement: its status replaces the last statement's, and no unit is
// selected.
int32_t begin_read_advancing(statement &s, int32_t unit, uint32_t flags, const vn_chardesc &advance,
                             const vn_fmt_ref &format, int32_t *rec) {
    const advance_mode mode = advance_type(&advance);
    if (mode == advance_invalid) {
        s.status = st_bad_advance;
        return s.status;
    }
    if (mode == advance_yes && (flags & flag_needs_no_advance)) {
        s.status = st_advance_yes_size;
        return s.status;
    }
    return begin_read(s, unit, format, rec, mode);
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_intzf(int32_t unit, const uint8_t *format, uint32_t format_length, int32_t *rec,
                         uint32_t, uint32_t) {
    return begin_read(stmt, unit, {format, format_length}, rec, advance_yes);
}

VN_API int32_t _vn_intzfa(int32_t unit, uint32_t flags, const char *advance, uint32_t advance_length,
                          const uint8_t *format, uint32_t format_length, int32_t *rec, uint32_t,
                          uint32_t) {
    const vn_chardesc text{const_cast<char *>(advance), int32_t(advance_length)};
    return begin_read_advancing(stmt, unit, flags, text, {format, format_length}, rec);
}

VN_API int32_t _vn_dcode(uint32_t unused, const uint8_t *format, uint32_t format_length,
                         int32_t *record_count, char *variable, uint32_t record_length) {
    stmt.begin_transfer(true);
    init_internal(stmt, {unused, {format, format_length}, record_count, variable, record_length});
    stmt.last_char = ',';
    return stmt.status;
}

VN_API int32_t _vn_indnf(void) { return end_read(stmt, nullptr); }

VN_API int32_t _vn_indnfa(int32_t *size) { return end_read(stmt, size); }

} // extern "C"
