// The frame of a formatted or list-directed WRITE: the starts on a unit and
// on an internal file, the end call, and the item type flags.
#include "statements/write_frame.h"

#include <cstring>
#include <iterator>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "format/interpreter.h"
#include "core/statement.h"
#include "support/fchar.h"
#include "vunowiod/format.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

enum advance_mode : uint8_t { advance_invalid = 0, advance_yes = 1, advance_no = 2 };

constexpr char internal_unit_name[] = "<INTERNAL>";

// Every transfer call clears the item type it sets.
void clear_item_flags() {
    stmt.item = item_type::none;
    stmt.item_complex = false;
}

// The start on a sequential unit. A record left open by an ADVANCE='NO'
// statement is continued: this statement's columns count from where that
// one stopped, and only a gap that a WRITE left (X, TR) is still to come. A
// READ leaves none: its record_length is the input record's, not a
// high-water mark, and would put the position before column 1.
void begin_sequential_record(vn_fcb *f, advance_mode advance) {
    ++f->record_number;
    _vn_set_write_mode();
    if (stmt.status != st_ok) return;
    if (f->eof_state == eof_at_end) return set_status(st_write_after_endfile);
    f->eof_state = eof_none;
    f->prev_nonadvancing = f->nonadvancing;
    f->nonadvancing = advance == advance_no;
    const int32_t gap = f->record_pos - f->record_length;
    f->record_pos = f->prev_nonadvancing && gap > 0 ? gap : 0;
    f->record_length = 0;
    f->tab_origin = f->record_pos;
}

// REC= selects a record that starts at column 1, wherever the unit's last
// statement (a failed one among them) left its tab origin.
void begin_direct_record(vn_fcb *f, int32_t *rec) {
    _vn_set_record(rec, 'w');
    if (stmt.status == st_ok) f->tab_origin = f->record_pos;
}

// A start that fails leaves the unit's record and carriage control as the
// last statement left them.
int32_t begin_write(int32_t unit, const vn_fmt_ref &format, int32_t *rec, advance_mode advance) {
    stmt.begin_transfer(false);
    vn_fcb *f = begin_unit_statement(unit, true);
    if (stmt.status != st_ok) return stmt.status;
    if (!f) {
        set_status(st_no_unit);
        return stmt.status;
    }
    if (f->unformatted) set_status(st_not_formatted);
    else if (f->direct & direct_access) begin_direct_record(f, rec);
    else if (rec) set_status(st_rec_sequential);
    else begin_sequential_record(f, advance);

    fmt_initialize(format, fmt_default_bound, stmt.desc);
    if (stmt.list_directed && (f->direct & direct_access)) set_status(st_list_direct);
    if (stmt.status != st_ok) return stmt.status;

    if (f->carriage_control) {
        f->at_record_start = !f->prev_nonadvancing;
        // The blank becomes the record's carriage control: single spacing.
        if (stmt.list_directed && !f->nonadvancing) _vn_put_fmt_byte(' ');
    } else {
        f->at_record_start = 0;
    }
    f->input_at_eor = 0;
    return stmt.status;
}

vn_fcb *create_internal_unit() {
    vn_fcb *f = _vn_alocfcb(unit_internal, sizeof internal_unit_name - 1);
    if (!f) return nullptr;
    char name[sizeof internal_unit_name];
    std::memcpy(name, internal_unit_name, sizeof name);
    vn_chardesc d{name, int32_t(sizeof internal_unit_name - 1)};
    _vn_set_name(&d);
    f = stmt.unit;
    if (!f || stmt.status != st_ok) return nullptr;
    f->direct = direct_access;
    f->internal = 1;
    f->formatted = fmt_formatted;
    return f;
}

} // namespace

void set_item_flags(item_type type, bool complex) {
    clear_item_flags();
    stmt.item = type;
    stmt.item_complex = complex;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API uint8_t _vn_determine_advance_type(const vn_chardesc *advance) {
    if (!advance || advance->len == 0) return advance_invalid;
    if (strcmpr(advance->addr, advance->len, "YES")) return advance_yes;
    if (strcmpr(advance->addr, advance->len, "NO")) return advance_no;
    return advance_invalid;
}

VN_API int32_t _vn_ontzf(int32_t unit, const uint8_t *format, uint32_t format_length,
                         int32_t *rec) {
    return begin_write(unit, {format, format_length}, rec, advance_yes);
}

// A bad ADVANCE= value starts no statement: its status replaces the last
// statement's, and no unit is selected.
VN_API int32_t _vn_ontzfa(int32_t unit, uint32_t, const char *advance, uint32_t advance_length,
                          const uint8_t *format, uint32_t format_length, int32_t *rec, uint32_t,
                          uint32_t) {
    const vn_chardesc text{const_cast<char *>(advance), int32_t(advance_length)};
    const auto mode = advance_mode(_vn_determine_advance_type(&text));
    if (mode == advance_invalid) {
        stmt.status = st_bad_advance;
        return stmt.status;
    }
    return begin_write(unit, {format, format_length}, rec, mode);
}

// A variable of no elements has no record to write or read: the statement
// fails at once as it would past the last element, and the variable is not
// touched. The tab origin starts at column 1 of the first record: the unit
// is shared by every internal statement, and a failed one leaves its own.
VN_API void _vn_init_internal(const vn_internal_file *block, vn_fmt_descriptor *record) {
    _vn_set_iostat(_vn_check_for_io());
    vn_fcb *f = _vn_fndunit(unit_internal);
    if (!f && stmt.status == st_ok) f = create_internal_unit();
    if (!f || stmt.status != st_ok) return;
    const int32_t count = block->record_count ? *block->record_count : 1;
    if (count < 1) return set_status(stmt.input ? st_end_of_file : st_past_last_record);
    f->file_records = count;
    f->record_length = int32_t(block->record_length);
    f->buffer_size = uint16_t(block->record_length);
    f->buffer = reinterpret_cast<uint8_t *>(block->variable);
    if (!stmt.input) std::memset(f->buffer, ' ', block->record_length);
    f->record_number = 1;
    f->buffer_pos = 0;
    f->record_pos = 0;
    f->tab_origin = 0;
    f->input_at_eor = 0;
    fmt_initialize(block->format, fmt_default_bound, *record);
}

VN_API int32_t _vn_ncode(uint32_t unused, const uint8_t *format, uint32_t format_length,
                         int32_t *record_count, char *variable, uint32_t record_length) {
    stmt.begin_transfer(false);
    const vn_internal_file block{unused, {format, format_length}, record_count, variable,
                                 record_length};
    _vn_init_internal(&block, &stmt.desc);
    return stmt.status;
}

VN_API int32_t _vn_otdnf(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return stmt.status;
    stmt.items_done = 1;
    if (!stmt.list_directed) fmt_list_process(stmt.desc);
    // A non-advancing record that received nothing gets no empty line.
    if (f->nonadvancing && f->carriage_control) f->at_record_start = 0;
    if (f->sequential || f->transparent) _vn_end_output_record();
    _vn_release_fcb();
    return stmt.status;
}

VN_API void _vn_clenflag(void) { clear_item_flags(); }

VN_API int32_t _vn_ntznumf(void) {
    clear_item_flags();
    return stmt.status;
}

VN_API int32_t _vn_itemsize(void) {
    // A character item, or none, has no size here.
    const int32_t size = item_size(stmt.item);
    if (size == 0) set_status(st_edit_type);
    return size;
}

} // extern "C"
