// The stack check of compiled routines with large frames (its entry is
// with the other register-keeping entries): on Win32s a report when the
// frame would pass the stack limit, elsewhere the pages of the frame
// touched in order.
#include "core/state.h"
#include "core/status.h"
#include "errors/location.h"
#include "errors/report.h"
#include "errors/stack.h"
#include "host/host.h"
#include "vunowiod/startup.h"

namespace {

constexpr uint32_t page_size = 4096;

} // namespace

namespace vn {

void make_stack_room(uint32_t frame_size, uintptr_t return_address) {
    if (io.on_win32s) {
        uintptr_t sp = host::stack_pointer();
        uintptr_t room = sp > process.stack_limit ? sp - process.stack_limit : 0;
        if (room < frame_size) _vn_stack_error(call_site(reinterpret_cast<void *>(return_address)), 0);
        return;
    }
    if (frame_size > page_size) host::touch_stack_pages(frame_size / page_size);
}

} // namespace vn

extern "C" {

VN_API void _vn_set_stackmargin(uintptr_t limit) { vn::process.stack_limit = limit; }

VN_API void _vn_stack_error(uintptr_t site, uintptr_t frame) {
    vn::process.error_at.site = site;
    vn::process.error_at.frame = frame;
    vn::report_error(vn::stmt, vn::st_stack_overflow);
}

} // extern "C"
