// Format interpreter: walks the compiled format of one statement, carries
// out the non-data edit descriptors and stops at each data edit descriptor.
#include "format/interpreter.h"

#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "format/fmt_decode.h"
#include "core/stmt_flags.h"
#include "vunowiod/records.h"

namespace vn {

fmt_state fmt{};

namespace {

constexpr uint8_t mark_met = 0x80;  // '\' or '$' met in this record

fmt_pass_mark pass_mark(const vn_fcb *f) {
    return {fmt.effects, f->record_pos, f->record_number, f->record_length,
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
    for (uint32_t n = fmt.repeat_left + 1; n > 0 && io.status == st_ok; --n) {
        if (stmt.stmt_is_input) _vn_end_input_record();
        else _vn_end_output_record();
        if (f->sequential) ++f->record_number;
    }
    ++fmt.effects;
    fmt.repeat_left = 0;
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
    if (stmt.stmt_is_input) return set_status(st_fmt_syntax);
    // An empty literal writes nothing, so it fills no gap either.
    if (item.text_length == 0) return;
    _vn_check_position();
    _vn_put_n_fmt_bytes(item.text, item.text_length);
    ++fmt.effects;
}

// Code 15. Entry 0 of the group starts is the reversion point: the code
// byte of the last group opened at level 1, so its count is read again.
void open_group(const uint8_t *code_byte, vn_fcb *f) {
    if (fmt.level == 0) fmt.group_start[0] = code_byte;
    if (++fmt.level >= fmt_max_levels) return set_status(st_fmt_nesting);
    fmt.group_repeat_left[fmt.level] = fmt.repeat_left;
    fmt.group_start[fmt.level] = fmt.pos;
    fmt.group_mark[fmt.level] = pass_mark(f);
    fmt.repeat_left = 0;
}

// Code 16 inside a group. A pass that reached no data descriptor and left
// the unit as it found it would do the same again, so the group's further
// passes are dropped: nested counts up to 65535 must not spin for ever.
void close_group(vn_fcb *f) {
    const int32_t level = fmt.level;
    if (fmt.group_repeat_left[level] > 0) {
        const fmt_pass_mark now = pass_mark(f);
        if (!(now == fmt.group_mark[level])) {
            fmt.group_mark[level] = now;
            fmt.pos = fmt.group_start[level];
            --fmt.group_repeat_left[level];
            return;
        }
        fmt.group_repeat_left[level] = 0;
    }
    --fmt.level;
}

// One step of a scan; true when the scan stops (a data descriptor, or the
// end of the item list at ':' or at the end of the format).
bool scan_step(fmt_descriptor &record, vn_fcb *f, bool &reverted) {
    if (fmt.repeat_left > 0) {
        --fmt.repeat_left;
        return true;
    }
    const uint8_t *code_byte = fmt.pos;
    fmt_item item;
    const uint32_t used = uint32_t(code_byte - fmt.base);
    if (const int32_t st = decode_fmt_item(code_byte, fmt.bound - used, record, item)) {
        set_status(st);
        return true;
    }
    fmt.pos = code_byte + item.size;
    fmt.repeat_left = item.count - 1u;

    if (fmt_is_data_code(item.code) || item.code == fc_q) {
        if (item.code != fc_q) clear_backslash_unless_at_start(f);
        ++fmt.effects;
        if (reverted && item.code != fc_q && fmt.level == 0 && code_byte == fmt.group_start[0] &&
            item.size < fmt.bound - used && code_byte[item.size] == fc_end) {
            fmt.uniform_end = code_byte + item.size;
            fmt.uniform_record = &record;
            fmt.uniform_count = item.count;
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
        if (fmt.level > 0) {
            close_group(f);
        } else if (stmt.items_done) {
            return true;
        } else if (!reverted) {
            end_records(f);
            reverted = true;
            fmt.pos = fmt.group_start[0];
        } else {
            set_status(st_fmt_no_data);
        }
        break;
    case fc_x: move_to(int64_t(f->record_pos) + item.operand - (f->input_at_eor ? 1 : 0)); break;
    case fc_bz: stmt.bz_mode = 1; break;
    case fc_bn: stmt.bz_mode = 0; break;
    case fc_sp: stmt.plus_sign = 1; break;
    case fc_ss: stmt.plus_sign = 0; break;
    // The record marks exist only where carriage control acts on them: on
    // other units '\' and '$' leave the record end as it is.
    case fc_backslash:
        if (!stmt.stmt_is_input && f->carriage_control) f->backslash_mark |= mark_met;
        break;
    case fc_dollar:
        if (f->direct & direct_access) set_status(st_dollar_direct);
        else if (!stmt.stmt_is_input && f->carriage_control) f->dollar_mark |= mark_met;
        break;
    default: set_status(st_fmt_syntax); break;
    }
    return false;
}

// The end of a uniform format (see fmt_state), as the scan would take it:
// the record ends, the format reverts, and the descriptor serves again.
void serve_uniform_end(vn_fcb *f) {
    end_records(f);
    fmt.pos = fmt.group_start[0];
    if (io.status != st_ok) return;
    fmt.pos = fmt.uniform_end;
    fmt.repeat_left = fmt.uniform_count - 1u;
    clear_backslash_unless_at_start(f);
    ++fmt.effects;
}

} // namespace

void fmt_initialize(const vn_fmt_ref &format, uint32_t bound, fmt_descriptor &record) {
    vn_fcb *f = io.current_fcb;
    if (io.status != st_ok || !f) return;
    stmt.bz_mode = f->blank_zero;
    record.scale = 0;
    if (format.length == 0) {
        stmt.list_directed = 1;
        return;
    }
    fmt.base = format.address;
    fmt.bound = format.address ? bound : 0;
    fmt.pos = format.address;
    fmt.repeat_left = 0;
    fmt.level = 0;
    fmt.group_repeat_left[0] = 0;
    fmt.group_start[0] = format.address;
    fmt.effects = 0;
    fmt.uniform_end = nullptr;
}

void fmt_list_process(fmt_descriptor &record) {
    vn_fcb *f = io.current_fcb;
    if (fmt.uniform_end && fmt.pos == fmt.uniform_end && &record == fmt.uniform_record && fmt.level == 0 &&
        fmt.repeat_left == 0 && !stmt.items_done && io.status == st_ok && f)
        return serve_uniform_end(f);
    bool reverted = false;
    while (io.status == st_ok && f)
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
