// STOP and the end of the process: the STOP text, the closing of every
// unit, the replaceable exit function, and the library's attach and detach.
#include <cstring>

#include "core/startup.h"
#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "files/buffer.h"
#include "host/host.h"
#include "statements/connection.h"
#include "vunowiod/heap.h"
#include "vunowiod/records.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace {

// The exit in progress: set while the units are closed and the exit
// function runs; in_shutdown when the shutdown hook started it.
struct exit_state {
    uint8_t exiting;
    uint8_t in_shutdown;
};
exit_state ending;

constexpr int32_t message_box_text_limit = 79;

// Closes every unit. The first FCB whose closing fails is kept, detached,
// for the report; every other FCB is unlinked and freed. Returns the
// status of the first failure.
int32_t close_all_units(vn::statement &s) {
    s.status = 0;
    while (vn_fcb *f = vn::io.unit_list) {
        s.unit = f;
        int32_t before = s.status;
        s.status = 0;
        vn::close_connection(s);
        int32_t failed = s.status;
        s.status = before ? before : failed;
        vn::io.unit_list = f->next;
        if (failed && !vn::io.error_fcb) {
            vn::tag_fcb(*f);
            f->next = nullptr;
            vn::io.error_fcb = f;
        } else {
            if (vn::io.error_fcb == f) vn::io.error_fcb = nullptr;
            vn::discard_fcb(f);
        }
    }
    s.unit = nullptr;
    return s.status;
}

} // namespace

extern "C" {

VN_API int32_t _vn_stop1(const char *text, int32_t length) {
    if (length > 0 && text) {
        if (vn::io.console_mode) {
            vn::conflsh(vn::stmt);
            vn::host::handle out = vn::host::std_handle(vn::host::std_stream::output);
            vn::host::write(out, "\r\n", 2);
            vn::host::write(out, text, uint32_t(length));
        } else {
            char shown[message_box_text_limit + 1];
            int32_t n = length < message_box_text_limit ? length : message_box_text_limit;
            std::memcpy(shown, text, size_t(n));
            shown[n] = '\0';
            vn::host::message_box(nullptr, shown, "STOP STATEMENT", vn::host::mb_setforeground);
        }
    }
    return close_all_units(vn::stmt);
}

VN_API int32_t _vn_stop(void) { return _vn_stop1(nullptr, 0); }

VN_API void _vn_exitdos(int32_t code) {
    ending.exiting = 1;
    if (!vn::io.console_mode && vn::io.have_console) vn::host::free_console();
    if (!ending.in_shutdown) _vn_exit_func_addr(code);
}

} // extern "C"

namespace vn {

void on_library_event(uint32_t reason, void *instance) {
    switch (reason) {
    case lib_attach:
        _vn_init_win(0);
        _vn_instance = reinterpret_cast<uintptr_t>(instance);
        break;
    case lib_detach:
        _vn_stop();
        break;
    default:
        break;
    }
}

} // namespace vn
