// The stack check of compiled routines with large frames: on Win32s a
// report when the frame would pass the stack limit, elsewhere the pages of
// the frame touched in order.
#include "core/state.h"
#include "core/status.h"
#include "errors/location.h"
#include "errors/report.h"
#include "host/host.h"
#include "vunowiod/startup.h"

namespace {

constexpr uint32_t page_size = 4096;

} // namespace

extern "C" {

[[gnu::noinline]] VN_API void _vn_check_stack(uint32_t frame_size) {
    if (vn::io.on_win32s) {
        uintptr_t sp = vn::host::stack_pointer();
        uintptr_t room = sp > vn::process.stack_limit ? sp - vn::process.stack_limit : 0;
        if (room < frame_size) _vn_stack_error(vn::call_site(__builtin_return_address(0)), 0);
        return;
    }
    if (frame_size > page_size) vn::host::touch_stack_pages(frame_size / page_size);
}

VN_API void _vn_set_stackmargin(uintptr_t limit) { vn::process.stack_limit = limit; }

VN_API void _vn_stack_error(uintptr_t site, uintptr_t frame) {
    vn::process.error_at.site = site;
    vn::process.error_at.frame = frame;
    vn::report_error(vn::stmt, vn::st_stack_overflow);
}

} // extern "C"
