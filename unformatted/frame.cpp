// The frame shared by unformatted READ and WRITE: the start on a unit and
// the end that releases it.
#include "unformatted/frame.h"

#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "vunowiod/statement.h"

namespace vn {

vn_fcb *begin_unformatted(statement &s, int32_t unit, bool input) {
    s.begin_transfer(input);
    vn_fcb *f = begin_unit_statement(s, unit, true);
    if (!s.ok()) return nullptr;
    if (!f) s.fail(st_no_unit);
    else if (f->formatted & fmt_formatted) s.fail(st_unformatted_on_formatted);
    return s.ok() ? f : nullptr;
}

int32_t end_unformatted(statement &s) {
    if (s.unit && s.unit->sequential) io.error_pos = s.unit->record_pos;
    release_fcb(s);
    return s.status;
}

} // namespace vn
