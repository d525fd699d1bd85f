// CLOSE and the connection close: the final carriage control, the write-out,
// the host close, the scratch deletion, and the removal of the unit's FCB.
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "files/record.h"
#include "statements/connection.h"
#include "statements/open_keywords.h"
#include "vunowiod/connect.h"
#include "vunowiod/heap.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

enum class close_kw : uint8_t { keep, remove };
constexpr keyword<close_kw> close_keywords[] = {{"KEEP", close_kw::keep}, {"DELETE", close_kw::remove}};

void apply_close_status(statement &s, vn_fcb &f, spec_text status) {
    if (!status.given()) return;
    const auto *kw = find_keyword(close_keywords, status);
    if (!kw || (kw->value == close_kw::keep && f.scratch)) s.fail(st_bad_open_status);
    else if (kw->value == close_kw::remove && owns_host_file(f)) f.scratch = 1;
}

int32_t close_statement(statement &s, int32_t unit, spec_text status) {
    if (vn_fcb *f = begin_unit_statement(s, unit, false); f && s.ok()) {
        apply_close_status(s, *f, status);
        // A STATUS= error still closes the connection in full: its output
        // is written and a scratch file deleted, never left behind.
        end_connection(s);
    }
    release_fcb(s);
    return s.status;
}

} // namespace

void end_connection(statement &s) {
    close_connection(s);
    if (!s.unit) return;
    if (!s.ok()) tag_fcb(*s.unit);
    else free_fcb(s, s.unit);
}

void close_connection(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || f->internal || f->unit == unit_detached) return;
    if (f->sequential && f->last_op == op_write && f->carriage_control == 1 && !(f->device & device_attached)) {
        // The last record's line end is written by the control character
        // of the record that would follow it.
        uint8_t c = ' ';
        if ((f->backslash_mark | f->dollar_mark) & mark_pending) {
            c = '&';
            f->backslash_mark = mark_none;
            f->dollar_mark = mark_none;
        }
        f->buffer_pos = f->buffer_count;
        uint8_t saved = f->at_record_start;
        f->at_record_start = 1;
        put_fmt_byte(s, c);
        f->at_record_start = saved;
    }
    write_buffer(s);
    if (close_unit_file(f) != 0) s.fail(st_close_failed);
    if (f->scratch == 1 && delete_unit_file(f) != 0) s.fail(st_delete_failed);
    if (f->buffer) {
        _vn_free(f->buffer);
        f->buffer = nullptr;
    }
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_7_close(void) { close_connection(stmt); }

VN_API int32_t _vn_close(int32_t unit, const char *status, int32_t status_len) {
    return close_statement(stmt, unit, spec_of(status, status_len));
}

} // extern "C"
