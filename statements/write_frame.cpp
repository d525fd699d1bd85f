// The frame of a formatted or list-directed WRITE: the starts on a unit and
// on an internal file, the end call, and the item type flags.
#include "statements/write_frame.h"

#include <cstring>
#include <iterator>

#include "core/fcb.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "format/interpreter.h"
#include "support/fchar.h"
#include "vunowiod/format.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

constexpr char internal_unit_name[] = "<INTERNAL>";

// Every transfer call clears the item type it sets.
void clear_item_flags(statement &s) {
    s.item = item_type::none;
    s.item_complex = false;
}

// The start on a sequential unit. A record left open by an ADVANCE='NO'
// statement is continued: this statement's columns count from where that
// one stopped, and only a gap that a WRITE left (X, TR) is still to come. A
// READ leaves none: its record_length is the input record's, not a
// high-water mark, and would put the position before column 1.
void begin_sequential_record(statement &s, vn_fcb *f, advance_mode advance) {
    ++f->record_number;
    set_write_mode(s);
    if (!s.ok()) return;
    if (f->eof_state == eof_at_end) return s.fail(st_write_after_endfile);
    f->eof_state = eof_none;
    f->prev_nonadvancing = f->nonadvancing;
    f->nonadvancing = advance == advance_no;
    const int32_t gap = f->record_pos - f->record_length;
    f->record_pos = f->prev_nonadvancing && gap > 0 ? gap : 0;
    f->record_length = 0;
    f->tab_origin = f->record_pos;
    // A continued record's columns count from where this statement starts.
    f->control_column = 0;
}

// REC= selects a record that starts at column 1, wherever the unit's last
// statement (a failed one among them) left its tab origin.
void begin_direct_record(statement &s, vn_fcb *f, int32_t *rec) {
    set_record(s, rec, 'w');
    if (s.ok()) f->tab_origin = f->record_pos;
}

} // namespace

vn_fcb *begin_transfer_on_unit(statement &s, int32_t unit, bool input) {
    s.begin_transfer(input);
    vn_fcb *f = begin_unit_statement(s, unit, true);
    if (s.ok() && !f) s.fail(st_no_unit);
    return s.ok() ? f : nullptr;
}

namespace {

// A start that fails leaves the unit's record and carriage control as the
// last statement left them.
int32_t begin_write(statement &s, int32_t unit, const vn_fmt_ref &format, int32_t *rec, advance_mode advance) {
    vn_fcb *f = begin_transfer_on_unit(s, unit, false);
    if (!f) return s.status;
    if (f->unformatted) s.fail(st_not_formatted);
    else if (f->direct & direct_access) begin_direct_record(s, f, rec);
    else if (rec) s.fail(st_rec_sequential);
    else begin_sequential_record(s, f, advance);

    fmt_initialize(s, format, fmt_unbounded);
    if (s.list_directed && (f->direct & direct_access)) s.fail(st_list_direct);
    if (!s.ok()) return s.status;

    if (f->carriage_control) {
        f->at_record_start = !f->prev_nonadvancing;
        // The blank becomes the record's carriage control: single spacing.
        if (s.list_directed && !f->nonadvancing) put_fmt_byte(s, ' ');
    } else {
        f->at_record_start = 0;
    }
    f->input_at_eor = eor_none;
    return s.status;
}

// A bad ADVANCE= value starts no statement: its status replaces the last
// statement's, and no unit is selected.
int32_t begin_write_advancing(statement &s, int32_t unit, const vn_chardesc &advance, const vn_fmt_ref &format,
                              int32_t *rec) {
    const advance_mode mode = advance_type(&advance);
    if (mode == advance_invalid) {
        s.status = st_bad_advance;
        return s.status;
    }
    return begin_write(s, unit, format, rec, mode);
}

vn_fcb *create_internal_unit(statement &s) {
    vn_fcb *f = create_fcb(s, unit_internal, sizeof internal_unit_name - 1, nullptr);
    if (!f) return nullptr;
    char name[sizeof internal_unit_name];
    std::memcpy(name, internal_unit_name, sizeof name);
    vn_chardesc d{name, int32_t(sizeof internal_unit_name - 1)};
    set_name(s, &d);
    if (!s.ok()) return nullptr;
    f->direct = direct_access;
    f->internal = 1;
    f->formatted = fmt_formatted;
    return f;
}

} // namespace

advance_mode advance_type(const vn_chardesc *advance) {
    if (!advance || advance->len == 0) return advance_invalid;
    if (strcmpr(advance->addr, advance->len, "YES")) return advance_yes;
    if (strcmpr(advance->addr, advance->len, "NO")) return advance_no;
    return advance_invalid;
}

void set_item_flags(statement &s, item_type type, bool complex) {
    clear_item_flags(s);
    s.item = type;
    s.item_complex = complex;
}

// A variable of no elements has no record to write or read: the statement
// fails at once as it would past the last element, and the variable is not
// touched. The tab origin starts at column 1 of the first record: the unit
// is shared by every internal statement, and a failed one leaves its own.
void init_internal(statement &s, const vn_internal_file &block) {
    s.fail(check_for_io(s));
    vn_fcb *f = select_unit(s, unit_internal);
    if (!f && s.ok()) f = create_internal_unit(s);
    if (!f || !s.ok()) return;
    const int32_t count = block.record_count ? *block.record_count : 1;
    if (count < 1) return s.fail(s.input ? st_end_of_file : st_past_last_record);
    f->file_records = count;
    f->record_length = int32_t(block.record_length);
    f->buffer_size = block.record_length;
    f->buffer = reinterpret_cast<uint8_t *>(block.variable);
    if (!s.input) std::memset(f->buffer, ' ', block.record_length);
    f->record_number = 1;
    f->buffer_pos = 0;
    f->record_pos = 0;
    f->tab_origin = 0;
    f->input_at_eor = eor_none;
    fmt_initialize(s, block.format, fmt_unbounded);
}

int32_t end_write(statement &s) {
    vn_fcb *f = s.unit;
    if (!f) return s.status;
    s.items_done = 1;
    if (!s.list_directed) fmt_list_process(s);
    // A non-advancing record that received nothing gets no empty line.
    if (f->nonadvancing && f->carriage_control) f->at_record_start = 0;
    if (f->sequential || f->transparent) end_output_record(s);
    // INQUIRE answers "ASIS" after a formatted WRITE.
    f->position = position_set;
    release_fcb(s);
    return s.status;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API uint8_t _vn_determine_advance_type(const vn_chardesc *advance) { return advance_type(advance); }

VN_API int32_t _vn_ontzf(int32_t unit, const uint8_t *format, uint32_t format_length,
                         int32_t *rec) {
    return begin_write(stmt, unit, {format, format_length}, rec, advance_yes);
}

VN_API int32_t _vn_ontzfa(int32_t unit, uint32_t, const char *advance, uint32_t advance_length,
                          const uint8_t *format, uint32_t format_length, int32_t *rec, uint32_t,
                          uint32_t) {
    const vn_chardesc text{const_cast<char *>(advance), int32_t(advance_length)};
    return begin_write_advancing(stmt, unit, text, {format, format_length}, rec);
}

VN_API void _vn_init_internal(const vn_internal_file *block, vn_fmt_descriptor *record) {
    with_descriptor(stmt, record, [&] { init_internal(stmt, *block); });
}

VN_API int32_t _vn_ncode(uint32_t unused, const uint8_t *format, uint32_t format_length,
                         int32_t *record_count, char *variable, uint32_t record_length) {
    stmt.begin_transfer(false);
    init_internal(stmt, {unused, {format, format_length}, record_count, variable, record_length});
    return stmt.status;
}

VN_API int32_t _vn_otdnf(void) { return end_write(stmt); }

VN_API void _vn_clenflag(void) { clear_item_flags(stmt); }

VN_API int32_t _vn_ntznumf(void) {
    clear_item_flags(stmt);
    return stmt.status;
}

VN_API int32_t _vn_itemsize(void) {
    // A character item, or none, has no size here.
    const int32_t size = item_size(stmt.item);
    if (size == 0) stmt.fail(st_edit_type);
    return size;
}

} // extern "C"
