// REWIND: the unit goes back to the start of its file; an unformatted
// sequential unit to just after its layout byte.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "statements/file_position.h"
#include "unformatted/layout.h"
#include "vunowiod/positioning.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

void rewind_sequential(statement &s, vn_fcb *f) {
    if (f->buffer_file_pos != 0) {
        write_buffer(s);
        f->eof_state = eof_none;
        f->buffer_count = 0;
    }
    set_read_mode(s);
    if (!s.ok()) return;
    f->buffer_file_pos = 0;
    if (f->unformatted) {
        // The layout byte stands in the window for the first read to pass;
        // it is the unit's own, since a later write-out of the window puts
        // it back on disk.
        if (f->buffer_count == 0) {
            f->buffer[0] = layout_byte(f);
            f->buffer_count = 1;
        }
        f->buffer_pos = 1;
    } else {
        f->buffer_pos = 0;
        f->backslash_mark = mark_none;
        f->dollar_mark = mark_none;
    }
    f->record_pos = 0;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_rewind(int32_t unit) {
    statement &s = stmt;
    if (vn_fcb *f = begin_positioning(s, unit)) {
        end_open_output_record(s, f);
        f->nonadvancing = 0;
        f->prev_nonadvancing = 0;
        f->at_record_start = 0;
        f->position = 0;
        f->record_number = 0;
        if (f->device) {
            s.fail(st_position_device);
        } else {
            if (f->sequential) rewind_sequential(s, f);
            f->eof_state = eof_mark(f->eof_state & eof_in_buffer);
        }
        f->position = position_rewind;
    }
    release_fcb(s);
    return s.status;
}
