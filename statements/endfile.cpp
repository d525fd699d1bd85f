// ENDFILE: the unit's position becomes the end of its file; the unit is
// then at end of file.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "statements/file_position.h"
#include "vunowiod/positioning.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

using namespace vn;

extern "C" VN_API int32_t _vn_endfile(int32_t unit) {
    statement &s = stmt;
    if (vn_fcb *f = begin_positioning(s, unit)) {
        // A device is not cut; it only reaches the end of its file.
        truncate(s);
        f->eof_state = eof_at_end;
        if (f->sequential && (f->formatted & fmt_formatted)) {
            f->backslash_mark = mark_none;
            f->dollar_mark = mark_none;
        }
    }
    release_fcb(s);
    return s.status;
}
