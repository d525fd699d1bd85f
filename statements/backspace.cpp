// BACKSPACE: the unit goes back to the start of the record it last passed,
// in each of the three sequential layouts: records ended by CR LF, records
// with a length trailer, and records ended by an unescaped 0xFE.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/record.h"
#include "files/buffer.h"
#include "statements/file_position.h"
#include "unformatted/layout.h"
#include "vunowiod/positioning.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

constexpr int32_t cr = 13;
constexpr int32_t start_of_file = -1;
constexpr int32_t first_record = 1;  // offset of an unformatted file's first record
constexpr int32_t no_byte = -2;

void passed_back_over_record(vn_fcb *f) {
    if (f->record_number > 0) --f->record_number;
}

// Only CR LF separates records; a lone LF is stepped over like data.
void backspace_formatted(statement &s, vn_fcb *f) {
    f->backslash_mark = mark_none;
    f->dollar_mark = mark_none;
    int32_t c = step_back_chars(s, 1);
    if (c == cr) {
        passed_back_over_record(f);
        c = step_back_chars(s, 1);
    }
    while (c != cr && c != start_of_file && s.ok()) c = step_back_chars(s, 1);
    if (c == cr && s.ok()) {
        get_byte(s);
        get_byte(s);
    }
}

// The trailer, read backwards, holds the distance from the previous
// record's prefix to the trailer itself.
void backspace_prefixed(statement &s, vn_fcb *f) {
    const int64_t from = file_offset(f);
    if (from <= first_record) return move_to_offset(s, f, first_record);
    const int32_t last = step_back_byte(s);
    if (last < 0) return;
    const uint32_t more = uint32_t(last) & length_width_bits;
    uint32_t code = uint32_t(last);
    for (uint32_t i = 1; i <= more && s.ok() && file_offset(f) > 0; ++i)
        code |= uint32_t(step_back_byte(s)) << (8 * i);
    if (!s.ok()) return;
    const int64_t target = file_offset(f) - (code >> 2);
    if (file_offset(f) + more + 1 != from || target < first_record) {
        // A trailer that reaches before the first record belongs to no record.
        move_to_offset(s, f, int32_t(from));
        return s.fail(st_bad_record_layout);
    }
    move_to_offset(s, f, int32_t(target));
    passed_back_over_record(f);
}

// Back over the record's end byte, then to the previous unescaped 0xFE: one
// with an even number of escape bytes before it. The layout byte at offset
// 0 is never one of them, so an empty first record is found.
void backspace_escaped(statement &s, vn_fcb *f) {
    int64_t target = first_record;
    if (file_offset(f) > first_record) {
        step_back_byte(s);
        passed_back_over_record(f);
    }
    int32_t c = no_byte;
    while (s.ok()) {
        if (c != record_end_byte) {
            if (file_offset(f) <= first_record) break;
            c = step_back_byte(s);
            continue;
        }
        const int64_t after = file_offset(f) + 1;
        uint32_t escapes = 0;
        c = no_byte;
        while (s.ok() && file_offset(f) > first_record) {
            c = step_back_byte(s);
            if (c != escape_byte) break;
            ++escapes;
            c = no_byte;
        }
        if (escapes % 2 == 0) {
            target = after;
            break;
        }
    }
    if (s.ok()) move_to_offset(s, f, int32_t(target));
}

void backspace_sequential(statement &s, vn_fcb *f) {
    end_open_output_record(s, f);
    set_read_mode(s);
    if (!s.ok()) return;
    if (!f->unformatted) backspace_formatted(s, f);
    else if (prefixed_layout(f)) backspace_prefixed(s, f);
    else backspace_escaped(s, f);
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_backsp(int32_t unit) {
    statement &s = stmt;
    if (vn_fcb *f = begin_positioning(s, unit)) {
        f->position = 0;
        if (f->device) {
            s.fail(st_position_device);
        } else if (f->eof_state == eof_at_end) {
            // After end of file or ENDFILE only the condition goes.
            f->eof_state = eof_none;
            passed_back_over_record(f);
        } else if (!f->sequential) {
            s.fail(st_backspace_direct);
        } else {
            backspace_sequential(s, f);
        }
        f->record_pos = 0;
    }
    release_fcb(s);
    return s.status;
}
