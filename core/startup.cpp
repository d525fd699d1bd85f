// Library start-up: the program's start-up calls, the host facts recorded at
// attach, and the exported start-up data.
#include <cstring>

#include "core/startup.h"
#include "core/fcb.h"
#include "core/state.h"
#include "host/host.h"
#include "vunowiod/heap.h"
#include "vunowiod/records.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace {

[[noreturn]] void host_exit(int32_t code) { vn::host::exit_process(code); }

// Host facts recorded at attach.
struct host_facts {
    uint32_t version_word;
    uint8_t major, minor;
    uint16_t build;
    uint16_t version;     // major * 256 + minor
};
host_facts host_info;

} // namespace

extern "C" {

VN_API uintptr_t _vn_instance = 0;
// Holds a usable target from load time, so a call through the pointer ends the process even if
// nothing has been stored here.
VN_API void (*_vn_exit_func_addr)(int32_t) = host_exit;
VN_API int32_t _vn_linked_with_c = 0;

// Sets the mode that _vn_finish_message and _vn_MessageBox test: until this runs, console_mode is
// 0 and messages go to boxes. A null std_out is tolerated, because console_output then asks the
// host again.
VN_API void _vn_console_main(void) {
    using vn::host::std_stream;
    vn::io.console_mode = 1;
    vn::io.have_console = 1;
    _vn_instance = 0;
    vn::io.std_in = vn::host::std_handle(std_stream::input);
    vn::io.std_out = vn::host::std_handle(std_stream::output);
    vn::io.std_err = vn::host::std_handle(std_stream::error);
}

VN_API int32_t _vn_WinMain(uintptr_t instance, uintptr_t, const char *, int32_t) {
    _vn_instance = instance;
    // Message boxes wrap their own lines.
    vn::process.report_width = vn::report_width_windowed;
    return 0;
}

VN_API void _vn_init_win(uintptr_t) {
    uint32_t v = vn::host::version();
    host_info.version_word = v;
    host_info.major = uint8_t(v & 0xFF);
    host_info.minor = uint8_t((v >> 8) & 0xFF);
    // Bit 31 of the version word is a platform flag, not part of the build, so the mask drops it.
    host_info.build = uint16_t(v >> 16) & 0x7FFF;
    // Minor fills the low byte, so versions compare as plain integers: 4.10 gives 4 * 256 + 10 =
    // 1034, above 3.51 at 819.
    host_info.version = uint16_t(host_info.major * 256 + host_info.minor);
    // Windows 95 sets bit 31 too but reports major 4, so the flag alone would not single out
    // Win32s.
    vn::io.on_win32s = (v & 0x80000000u) && host_info.major < 4 ? 1 : 0;
}

VN_API uintptr_t windows_instance(void) { return _vn_instance; }

VN_API void _vn_c_startup(void) {}
VN_API int32_t _vn_c_shutdown(int32_t code) { return code; }
VN_API void _vn_null_proc(void) {}
VN_API void _vn_display_error(void) {}
VN_API void _amsg_exit(void) {}
VN_API int32_t _vn_lsl_ds(void) { return 0; }

} // extern "C"
