// Format interpreter: walks the compiled format of one statement, carries
// out the non-data edit descriptors and stops at each data edit descriptor.
#include "format/interpreter.h"

#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "core/status.h"
#include "files/record.h"
#include "format/fmt_decode.h"

namespace vn {

namespace {

fmt_pass_mark pass_mark(const statement &s, const vn_fcb *f) {
    return {s.cursor.effects, f->record_pos, f->record_number, f->record_length,
            f->buffer,   f->buffer_pos, f->input_at_eor};
}

void clear_backslash_unless_at_start(vn_fcb *f) {
    if (!f->at_record_start) f->backslash_mark = mark_none;
}

// '/' (count times) and format reversion. A '/' inside a non-advancing
// statement ends its record like any other.
void end_records(statement &s, vn_fcb *f) {
    const uint8_t nonadvancing = f->nonadvancing;
    f->nonadvancing = 0;
    f->prev_nonadvancing = 0;
    for (uint32_t n = s.cursor.repeat_left + 1; n > 0 && s.ok(); --n) {
        if (s.input) end_input_record(s);
        else end_output_record(s);
        if (f->sequential) ++f->record_number;
    }
    ++s.cursor.effects;
    s.cursor.repeat_left = 0;
    f->tab_origin = f->record_pos;
    f->nonadvancing = nonadvancing;
}

// T, TL, TR and X. The target is kept within what a record position can
// hold; the record layer keeps it right of the tab origin and, on direct
// and internal units, inside the record.
void move_to(statement &s, int64_t target) {
    if (target < 0) target = 0;
    if (target > INT32_MAX) target = INT32_MAX;
    move_to_column(s, int32_t(target));
}

void put_literal(statement &s, const fmt_item &item) {
    if (s.input) return s.fail(st_fmt_syntax);
    // Even an empty literal fills the gap before it. It counts as no
    // effect: a group of nothing else still stops repeating once the gap
    // is filled.
    check_position(s);
    if (item.text_length == 0) return;
    put_n_fmt_bytes(s, item.text, item.text_length);
    ++s.cursor.effects;
}

// Code 15. Entry 0 of the group starts is the reversion point: the code
// byte of the last group opened at level 1, so its count is read again.
void open_group(statement &s, const uint8_t *code_byte, vn_fcb *f) {
    fmt_state &c = s.cursor;
    if (c.level == 0) c.group_start[0] = code_byte;
    if (++c.level >= fmt_max_levels) return s.fail(st_fmt_nesting);
    c.group_repeat_left[c.level] = c.repeat_left;
    c.group_start[c.level] = c.pos;
    c.group_mark[c.level] = pass_mark(s, f);
    c.repeat_left = 0;
}

// Code 16 inside a group. A pass that reached no data descriptor and left
// the unit as it found it would do the same again, so the group's further
// passes are dropped: nested counts up to 65535 must not spin for ever.
void close_group(statement &s, vn_fcb *f) {
    fmt_state &c = s.cursor;
    const int32_t level = c.level;
    if (c.group_repeat_left[level] > 0) {
        const fmt_pass_mark now = pass_mark(s, f);
        if (!(now == c.group_mark[level])) {
            c.group_mark[level] = now;
            c.pos = c.group_start[level];
            --c.group_repeat_left[level];
            return;
        }
        c.group_repeat_left[level] = 0;
    }
    --c.level;
}

// One step of a scan; true when the scan stops (a data descriptor, or the
// end of the item list at ':' or at the end of the format).
bool scan_step(statement &s, vn_fcb *f, bool &reverted) {
    fmt_state &c = s.cursor;
    if (c.repeat_left > 0) {
        --c.repeat_left;
        return true;
    }
    const uint8_t *code_byte = c.pos;
    fmt_item item;
    const uint32_t used = uint32_t(code_byte - c.base);
    if (const int32_t st = decode_fmt_item(code_byte, c.bound - used, s.desc, item)) {
        s.fail(st);
        return true;
    }
    c.pos = code_byte + item.size;
    c.repeat_left = item.count - 1u;

    if (fmt_is_data_code(item.code) || item.code == fc_q) {
        if (item.code != fc_q) clear_backslash_unless_at_start(f);
        ++c.effects;
        if (reverted && item.code != fc_q && c.level == 0 && code_byte == c.group_start[0] &&
            item.size < c.bound - used && code_byte[item.size] == fc_end) {
            c.uniform_end = code_byte + item.size;
            c.uniform_record = &s.desc;
            c.uniform_count = item.count;
        }
        return true;
    }
    switch (item.code) {
    case fc_none: break;
    case fc_scale: break;  // the decoder has stored k in the descriptor
    case fc_t: move_to(s, int64_t(f->tab_origin) + item.operand - 1); break;
    case fc_literal: put_literal(s, item); break;
    case fc_slash:
        clear_backslash_unless_at_start(f);
        end_records(s, f);
        break;
    case fc_colon: return s.items_done != 0;
    case fc_group: open_group(s, code_byte, f); break;
    case fc_end:
        if (c.level > 0) {
            close_group(s, f);
        } else if (s.items_done) {
            return true;
        } else if (!reverted) {
            end_records(s, f);
            reverted = true;
            c.pos = c.group_start[0];
        } else {
            s.fail(st_fmt_no_data);
        }
        break;
    case fc_x: move_to(s, int64_t(f->record_pos) + item.operand - (f->input_at_eor ? 1 : 0)); break;
    case fc_bz: s.blank_zero = 1; break;
    case fc_bn: s.blank_zero = 0; break;
    case fc_sp: s.plus_sign = 1; break;
    case fc_ss: s.plus_sign = 0; break;
    // The record marks exist only where carriage control acts on them: on
    // other units '\' and '$' leave the record end as it is.
    case fc_backslash:
        if (!s.input && f->carriage_control) f->backslash_mark |= mark_met;
        break;
    case fc_dollar:
        if (f->direct & direct_access) s.fail(st_dollar_direct);
        else if (!s.input && f->carriage_control) f->dollar_mark |= mark_met;
        break;
    default: s.fail(st_fmt_syntax); break;
    }
    return false;
}

// The end of a uniform format (see fmt_state), as the scan would take it:
// the record ends, the format reverts, and the descriptor serves again.
void serve_uniform_end(statement &s, vn_fcb *f) {
    fmt_state &c = s.cursor;
    end_records(s, f);
    c.pos = c.group_start[0];
    if (!s.ok()) return;
    c.pos = c.uniform_end;
    c.repeat_left = c.uniform_count - 1u;
    clear_backslash_unless_at_start(f);
    ++c.effects;
}

} // namespace

void fmt_initialize(statement &s, const vn_fmt_ref &format, uint32_t bound) {
    vn_fcb *f = s.unit;
    if (!s.ok() || !f) return;
    s.blank_zero = f->blank_zero;
    s.desc.scale = 0;
    if (format.length == 0) {
        s.list_directed = 1;
        return;
    }
    fmt_state &c = s.cursor;
    c.base = format.address;
    c.bound = format.address ? bound : 0;
    c.pos = format.address;
    c.repeat_left = 0;
    c.level = 0;
    c.group_repeat_left[0] = 0;
    c.group_start[0] = format.address;
    c.effects = 0;
    c.uniform_end = nullptr;
}

// The scan proper, out of line: the end of a uniform format, served at
// every record, takes none of its frame.
[[gnu::noinline]] void scan(statement &s, vn_fcb *f) {
    bool reverted = false;
    while (s.ok() && f)
        if (scan_step(s, f, reverted)) break;
}

void fmt_list_process(statement &s) {
    vn_fcb *f = s.unit;
    const fmt_state &c = s.cursor;
    if (c.uniform_end && c.pos == c.uniform_end && c.uniform_record == &s.desc && c.level == 0 &&
        c.repeat_left == 0 && !s.items_done && s.ok() && f)
        return serve_uniform_end(s, f);
    scan(s, f);
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_fmt_initialize(const vn_fmt_ref *format, vn_fmt_descriptor *record) {
    with_descriptor(stmt, record, [&] { fmt_initialize(stmt, *format, fmt_unbounded); });
}

VN_API void _vn_fmt_list_process(vn_fmt_descriptor *record) {
    with_descriptor(stmt, record, [&] { fmt_list_process(stmt); });
}

// The end-of-scan hook of the interface. It does nothing, so the scan
// itself does not call it.
VN_API void _vn_fmtmod(vn_fmt_descriptor *) {}

} // extern "C"
