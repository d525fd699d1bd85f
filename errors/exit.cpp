// The end of the program and of the library: the exit with the program's
// code (or a report when closing the units fails), the shutdown hook, and
// the library's attach and detach.
#include "core/startup.h"
#include "core/state.h"
#include "errors/report.h"
#include "host/host.h"
#include "vunowiod/errors.h"
#include "vunowiod/floating.h"
#include "vunowiod/startup.h"

namespace vn {

namespace {

// Win32s: how far below the entry's frame a program's frames may reach.
constexpr uintptr_t win32s_stack_margin = 118785;

} // namespace

void on_library_event(uint32_t reason, void *instance) {
    switch (reason) {
    case lib_attach:
        _vn_init_fpu();
        _vn_init_win(0);
        _vn_instance = reinterpret_cast<uintptr_t>(instance);
        if (io.on_win32s) process.stack_limit = host::stack_pointer() - win32s_stack_margin;
        break;
    case lib_thread_attach:
        _vn_init_fpu();
        break;
    case lib_detach:
        if (int32_t status = _vn_stop1(nullptr, 0)) _vn_rt_io_error(status, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace vn

extern "C" {

VN_API void _vn_exit(const int32_t *code) {
    if (int32_t status = _vn_stop1(nullptr, 0)) _vn_io_emit_err(int16_t(status));
    _vn_exitdos(code ? *code : 0);
}

VN_API void _vn_atexit_f_shutdown(void) {
    vn::process.in_shutdown = 1;
    if (vn::process.exiting) return;
    const int32_t code = 0;
    _vn_exit(&code);
}

VN_API void _vn_sold_early_exit(void) {
    _vn_stop();
    _vn_exitdos(0);
}

} // extern "C"
