// The message buffer and the way a message reaches the user: standard
// output in a console program, a message box in a windowed one.
#include <cstring>

#include "core/messages.h"
#include "core/state.h"
#include "host/host.h"
#include "vunowiod/messages.h"

namespace {

constexpr int32_t message_capacity = 256;
constexpr int32_t display_limit = 79;

// A NUL ends the text whenever fill < 256; a C text may take the last
// byte too, a Fortran text never does.
struct message_buffer {
    char text[message_capacity];
    int32_t fill;
};
message_buffer message;

// The first min(length, 79) characters of a text, terminated.
struct short_text {
    char text[display_limit + 1];
};

short_text first_characters(const char *text, int32_t length) {
    short_text t;
    int32_t n = text && length > 0 ? (length < display_limit ? length : display_limit) : 0;
    if (n > 0) std::memcpy(t.text, text, size_t(n));
    t.text[n] = '\0';
    return t;
}

void terminate_text() {
    if (message.fill < message_capacity) message.text[message.fill] = '\0';
}

} // namespace

namespace vn {

host::handle console_output() { return io.std_out ? io.std_out : host::std_handle(host::std_stream::output); }

void show_in_box(const char *text, int32_t length, const char *caption) {
    host::message_box(nullptr, first_characters(text, length).text, caption, host::mb_setforeground);
}

} // namespace vn

using vn::console_output;

VN_API void _vn_emit_message_string_c(const char *text) {
    if (!text) return;
    while (message.fill < message_capacity && *text) message.text[message.fill++] = *text++;
    terminate_text();
}

VN_API void _vn_emit_message_string_f(const char *text, int32_t length) {
    int32_t room = message_capacity - 1 - message.fill;
    int32_t n = length < room ? length : room;
    if (!text || n <= 0) return;
    std::memcpy(message.text + message.fill, text, size_t(n));
    message.fill += n;
    terminate_text();
}

VN_API void _vn_finish_message(void) {
    if (vn::io.console_mode) {
        vn::host::write(console_output(), message.text, uint32_t(message.fill));
    } else {
        // The box wants a terminated text, and a full buffer has no room for the NUL.
        char shown[message_capacity + 1];
        std::memcpy(shown, message.text, size_t(message.fill));
        shown[message.fill] = '\0';
        vn::host::message_box(nullptr, shown, "ERROR", vn::host::mb_setforeground);
    }
    message.fill = 0;
    message.text[0] = '\0';
}

VN_API int32_t _vn_display(const char *text, int32_t length) {
    return _vn_MessageBox(nullptr, first_characters(text, length).text, nullptr, 0);
}

VN_API int32_t _vn_MessageBox(void *window, const char *text, const char *caption, uint32_t type) {
    if (!vn::io.console_mode) return vn::host::message_box(window, text, caption, type);
    if (!text) return 0;
    return vn::host::write(console_output(), text, uint32_t(std::strlen(text)));
}
