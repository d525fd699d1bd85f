// What REWIND, BACKSPACE and ENDFILE share: their start on a unit, and the
// end of an output record that a non-advancing WRITE left open.
#include "statements/file_position.h"

#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "vunowiod/records.h"

namespace vn {

vn_fcb *begin_positioning(statement &s, int32_t unit) {
    vn_fcb *f = begin_unit_statement(s, unit, true);
    if (!s.ok()) return nullptr;
    if (!f) s.fail(st_no_unit);
    return f;
}

void end_open_output_record(statement &s, vn_fcb *f) {
    if (!f->nonadvancing || f->last_op != op_write) return;
    f->nonadvancing = 0;
    f->prev_nonadvancing = 0;
    f->at_record_start = 1;
    end_output_record(s);
}

} // namespace vn
