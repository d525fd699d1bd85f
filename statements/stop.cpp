// STOP and the end of the process: the STOP text, the closing of every
// unit, and the call of the replaceable exit function.
#include "core/fcb.h"
#include "core/messages.h"
#include "core/state.h"
#include "core/units.h"
#include "files/buffer.h"
#include "host/host.h"
#include "statements/connection.h"
#include "vunowiod/heap.h"
#include "vunowiod/records.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// Closes every unit, each with all its buffered output written. The FCB of
// the unit in error survives, unlinked, so that a report can still name it;
// so does the first FCB whose closing fails (detached, it becomes the unit
// in error when there is none yet). Every other FCB is freed. Returns the
// first failure.
int32_t close_every_unit(statement &s) {
    s.status = 0;
    while (vn_fcb *f = io.unit_list) {
        s.unit = f;
        int32_t before = s.status;
        s.status = 0;
        close_connection(s);
        int32_t failed = s.status;
        s.status = before ? before : failed;
        io.unit_list = f->next;
        if (failed && !io.error_fcb) {
            tag_fcb(*f);
            f->next = nullptr;
            io.error_fcb = f;
        } else if (f == io.error_fcb) {
            f->next = nullptr;
        } else {
            discard_fcb(f);
        }
    }
    s.unit = nullptr;
    return s.status;
}

void show_stop_text(statement &s, const char *text, int32_t length) {
    if (!io.console_mode) {
        show_in_box(text, length, "STOP STATEMENT");
        return;
    }
    conflsh(s);
    host::handle out = console_output();
    host::write(out, "\r\n", 2);
    host::write(out, text, uint32_t(length));
}

} // namespace

} // namespace vn

extern "C" {

VN_API int32_t _vn_stop1(const char *text, int32_t length) {
    if (length > 0 && text) vn::show_stop_text(vn::stmt, text, length);
    return vn::close_every_unit(vn::stmt);
}

VN_API int32_t _vn_stop(void) { return _vn_stop1(nullptr, 0); }

VN_API void _vn_exitdos(int32_t code) {
    vn::process.exiting = 1;
    if (!vn::io.console_mode && vn::io.have_console) vn::host::free_console();
    if (!vn::process.in_shutdown) _vn_exit_func_addr(code);
}

} // extern "C"
