// PAUSE: its text and prompt on the console, or a message box, and the wait
// for the user.
#include "core/messages.h"
#include "core/state.h"
#include "host/host.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace {

constexpr char prompt[] = "\nPress Enter to Continue.";
constexpr uint32_t answer_limit = 80;

} // namespace

extern "C" {

VN_API int32_t _vn_pause1(const char *text, int32_t length) {
    if (!vn::io.console_mode) {
        vn::show_in_box(text, length, "PAUSE");
        return 0;
    }
    _vn_conflsh();
    vn::host::handle out = vn::console_output();
    vn::host::write(out, "\n", 1);
    if (text && length > 0) vn::host::write(out, text, uint32_t(length));
    vn::host::write(out, prompt, sizeof prompt - 1);
    char answer[answer_limit];
    vn::host::handle in = vn::io.std_in ? vn::io.std_in : vn::host::std_handle(vn::host::std_stream::input);
    vn::host::console_read(in, answer, answer_limit);
    return 0;
}

} // extern "C"
