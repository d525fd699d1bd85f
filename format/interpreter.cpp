// Format interpreter: walks the compiled format of one statement, carries
// out the non-data edit descriptors and stops at each data edit descriptor.
#include "format/interpreter.h"

#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "format/fmt_decode.h"
#include "core/statement.h"
#include "vunowiod/records.h"

namespace vn {

namespace {


fmt_pass_mark pass_mark(const vn_fcb *f) {
    return {stmt.cursor.effects, f->record_pos, f->record_number, f->record_length,
            f->buffer,   f->buffer_pos, f->input_at_eor};
}

void clear_backslash_unless_at_start(vn_fcb *f) {
    if (!f->at_record_start) f->backslash_mark = 0;
}

// '/' (count times) and format reversion. A '/' inside a non-advancing
// statement ends its record like any other.
void end_records(vn_fcb *f) {
    const uint8_t nonadvancing = f->nonadvancing;
    f->nonadvancing = 0;
    f->prev_nonadvancing = 0;
    for (uint32_t n = stmt.cursor.repeat_left + 1; n > 0 && stmt.status == st_ok; --n) {
        if (stmt.input) _vn_end_input_record();
        else _vn_end_output_record();
        if (f->sequential) ++f->record_number;
    }
    ++stmt.cursor.effects;
    stmt.cursor.repeat_left = 0;
    f->tab_origin = f->record_pos;
    f->nonadvancing = nonadvancing;
}

// T, TL, TR and X. The target is kept within what a record position can
// hold; the record layer keeps it right of the tab origin and, on direct
// and internal units, inside the record.
void move_to(int64_t target) {
    if (target < 0) target = 0;
    if (target > INT32_MAX) target = INT32_MAX;
    move_to_column(int32_t(target));
}

void put_literal(const fmt_item &item) {
    if (stmt.input) return set_status(st_fmt_syntax);
    // An empty literal writes nothing, so it fills no gap either.
    if (item.text_length == 0) return;
    _vn_check_position();
    _vn_put_n_fmt_bytes(item.text, item.text_length);
    ++stmt.cursor.effects;
}

// Code 15. Entry 0 of the group starts is the reversion point: the code
// byte of the last group opened at level 1, so its count is read again.
void open_group(const uint8_t *code_byte, vn_fcb *f) {
    if (stmt.cursor.level == 0) stmt.cursor.group_start[0] = code_byte;
    if (++stmt.cursor.level >= fmt_max_levels) return set_status(st_fmt_nesting);
    stmt.cursor.group_repeat_left[stmt.cursor.level] = stmt.cursor.repeat_left;
    stmt.cursor.group_start[stmt.cursor.level] = stmt.cursor.pos;
    stmt.cursor.group_mark[stmt.cursor.level] = pass_mark(f);
    stmt.cursor.repeat_left = 0;
}

// Code 16 inside a group. A pass that reached no data descriptor and left
// the unit as it found it would do the same again, so the group's further
// passes are dropped: nested counts up to 65535 must not spin for ever.
void close_group(vn_fcb *f) {
    const int32_t level = stmt.cursor.level;
    if (stmt.cursor.group_repeat_left[level] > 0) {
        const fmt_pass_mark now = pass_mark(f);
        if (!(now == stmt.cursor.group_mark[level])) {
            stmt.cursor.group_mark[level] = now;
            stmt.cursor.pos = stmt.cursor.group_start[level];
            --stmt.cursor.group_repeat_left[level];
            return;
        }
        stmt.cursor.group_repeat_left[level] = 0;
    }
    --stmt.cursor.level;
}

// One step of a scan; true when the scan stops (a data descriptor, or the
// end of the item list at ':' or at the end of the format).
bool scan_step(fmt_descriptor &record, vn_fcb *f, bool &reverted) {
    if (stmt.cursor.repeat_left > 0) {
        --stmt.cursor.repeat_left;
        return true;
    }
    const uint8_t *code_byte = stmt.cursor.pos;
    fmt_item item;
    const uint32_t used = uint32_t(code_byte - stmt.cursor.base);
    if (const int32_t st = decode_fmt_item(code_byte, stmt.cursor.bound - used, record, item)) {
        set_status(st);
        return true;
    }
    stmt.cursor.pos = code_byte + item.size;
    stmt.cursor.repeat_left = item.count - 1u;

    if (fmt_is_data_code(item.code) || item.code == fc_q) {
        if (item.code != fc_q) clear_backslash_unless_at_start(f);
        ++stmt.cursor.effects;
        if (reverted && item.code != fc_q && stmt.cursor.level == 0 && code_byte == stmt.cursor.group_start[0] &&
            item.size < stmt.cursor.bound - used && code_byte[item.size] == fc_end) {
            stmt.cursor.uniform_end = code_byte + item.size;
            stmt.cursor.uniform_record = &record;
            stmt.cursor.uniform_count = item.count;
        }
        return true;
    }
    switch (item.code) {
    case fc_none: break;
    case fc_scale: break;  // the decoder has stored k in the record
    case fc_t: move_to(int64_t(f->tab_origin) + item.operand - 1); break;
    case fc_literal: put_literal(item); break;
    case fc_slash:
        clear_backslash_unless_at_start(f);
        end_records(f);
        break;
    case fc_colon: return stmt.items_done != 0;
    case fc_group: open_group(code_byte, f); break;
    case fc_end:
        if (stmt.cursor.level > 0) {
            close_group(f);
        } else if (stmt.items_done) {
            return true;
        } else if (!reverted) {
            end_records(f);
            reverted = true;
            stmt.cursor.pos = stmt.cursor.group_start[0];
        } else {
            set_status(st_fmt_no_data);
        }
        break;
    case fc_x: move_to(int64_t(f->record_pos) + item.operand - (f->input_at_eor ? 1 : 0)); break;
    case fc_bz: stmt.blank_zero = 1; break;
    case fc_bn: stmt.blank_zero = 0; break;
    case fc_sp: stmt.plus_sign = 1; break;
    case fc_ss: stmt.plus_sign = 0; break;
    // The record marks exist only where carriage control acts on them: on
    // other units '\' and '$' leave the record end as it is.
    case fc_backslash:
        if (!stmt.input && f->carriage_control) f->backslash_mark |= mark_met;
        break;
    case fc_dollar:
        if (f->direct & direct_access) set_status(st_dollar_direct);
        else if (!stmt.input && f->carriage_control) f->dollar_mark |= mark_met;
        break;
    default: set_status(st_fmt_syntax); break;
    }
    return false;
}

// The end of a uniform format (see fmt_state), as the scan would take it:
// the record ends, the format reverts, and the descriptor serves again.
void serve_uniform_end(vn_fcb *f) {
    end_records(f);
    stmt.cursor.pos = stmt.cursor.group_start[0];
    if (stmt.status != st_ok) return;
    stmt.cursor.pos = stmt.cursor.uniform_end;
    stmt.cursor.repeat_left = stmt.cursor.uniform_count - 1u;
    clear_backslash_unless_at_start(f);
    ++stmt.cursor.effects;
}

} // namespace

void fmt_initialize(const vn_fmt_ref &format, uint32_t bound, fmt_descriptor &record) {
    vn_fcb *f = stmt.unit;
    if (stmt.status != st_ok || !f) return;
    stmt.blank_zero = f->blank_zero;
    record.scale = 0;
    if (format.length == 0) {
        stmt.list_directed = 1;
        return;
    }
    stmt.cursor.base = format.address;
    stmt.cursor.bound = format.address ? bound : 0;
    stmt.cursor.pos = format.address;
    stmt.cursor.repeat_left = 0;
    stmt.cursor.level = 0;
    stmt.cursor.group_repeat_left[0] = 0;
    stmt.cursor.group_start[0] = format.address;
    stmt.cursor.effects = 0;
    stmt.cursor.uniform_end = nullptr;
}

void fmt_list_process(fmt_descriptor &record) {
    vn_fcb *f = stmt.unit;
    if (stmt.cursor.uniform_end && stmt.cursor.pos == stmt.cursor.uniform_end && &record == stmt.cursor.uniform_record && stmt.cursor.level == 0 &&
        stmt.cursor.repeat_left == 0 && !stmt.items_done && stmt.status == st_ok && f)
        return serve_uniform_end(f);
    bool reverted = false;
    while (stmt.status == st_ok && f)
        if (scan_step(record, f, reverted)) break;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_fmt_initialize(const vn_fmt_ref *format, vn_fmt_descriptor *record) {
    fmt_initialize(*format, fmt_default_bound, *record);
}

VN_API void _vn_fmt_list_process(vn_fmt_descriptor *record) { fmt_list_process(*record); }

// The end-of-scan hook of the interface. It does nothing, so the scan
// itself does not call it.
VN_API void _vn_fmtmod(vn_fmt_descriptor *) {}

} // extern "C"
