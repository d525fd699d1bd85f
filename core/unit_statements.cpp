// Statements on a unit and the console units: the common statement start,
// connection of the console units on demand, and the per-unit switches.
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// A console unit connected before the option block arrives would get a
// buffer of 0 bytes; it gets this size instead, so that every transfer has a
// buffer to work in.
constexpr int32_t fallback_block_size = 1024;

struct console_unit {
    uint16_t unit;
    uint32_t name_capacity;
    const char *name;
    host::std_stream stream;
};
constexpr console_unit console_in{unit_console_in, 5, "STDIN", host::std_stream::input};
constexpr console_unit console_out{unit_console_out, 6, "STDOUT", host::std_stream::output};

void set_name_text(statement &s, const char *text) {
    vn_chardesc d{const_cast<char *>(text), int32_t(std::strlen(text))};
    set_name(s, &d);
}

// Creates and completes a console unit. A console unit that cannot get its
// handle or its buffer is removed again, so that it is never found without a
// buffer; the next statement on it tries anew.
void connect_console(statement &s, const console_unit &c) {
    vn_fcb *f = create_fcb(s, c.unit, c.name_capacity, nullptr);
    if (!f) return;
    bool is_input = c.stream == host::std_stream::input;
    if (!is_input) set_name_text(s, c.name);
    ensure_console_open();
    host::handle h = host::std_handle(c.stream);
    if (!h) s.fail(st_open_failed);
    if (is_input) set_name_text(s, c.name);
    if (s.ok()) {
        f->handle = h;
        f->console_read = host::is_char_device(h) ? 1 : 0;
        f->carriage_control = 1;
        f->device = device_char;
        f->sequential = 1;
        f->formatted = fmt_formatted;
        f->line_length = 80;
        f->buffer_size = uint16_t(working_block_size());
        alloc_buffer(s);
    }
    if (!s.ok()) free_fcb(s, f);
}

} // namespace

int32_t working_block_size() {
    int32_t n = options.block_size;
    return n > 0 && n <= UINT16_MAX ? n : fallback_block_size;
}

vn_fcb *begin_unit_statement(statement &s, int32_t unit, bool connect) {
    s.fail(check_for_io(s));
    unit_check(s, unit);
    vn_fcb *f = select_unit(s, uint16_t(unit));
    if (connect) {
        ensure_tty(s, unit);
        f = s.unit;
    }
    return f;
}

void ensure_tty(statement &s, int32_t unit) {
    if (s.unit || !s.ok()) return;
    uint16_t low = uint16_t(unit);
    const console_unit *c = nullptr;
    if (unit == 5 || low == unit_console_in) c = &console_in;
    else if (unit == 6 || low == unit_console_out) c = &console_out;
    if (!c) return;
    if (vn_fcb *f = find_unit(c->unit)) {
        s.unit = f;
        return;
    }
    connect_console(s, *c);
}

bool ensure_console_open() {
    if (io.on_win32s)
        host::message_box(nullptr, "Console I/O is not supported under Win32s", "ERROR",
                          host::mb_iconstop | host::mb_setforeground);
    if (!io.have_console) io.have_console = host::alloc_console() ? 1 : 0;
    return io.have_console != 0;
}

int32_t set_io_callback(statement &s, int32_t unit, io_callback read_fn, io_callback write_fn) {
    if (vn_fcb *f = begin_unit_statement(s, unit, false)) {
        f->device |= device_callback;
        f->read_callback = read_fn;
        f->write_callback = write_fn;
    }
    release_fcb(s);
    return s.status;
}

int32_t set_unbuffered(statement &s, int32_t unit) {
    if (vn_fcb *f = begin_unit_statement(s, unit, true)) f->unbuffered = 1;
    release_fcb(s);
    return s.status;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void _vn_ensure_tty(int32_t unit) { ensure_tty(stmt, unit); }

VN_API int32_t _vn_ensure_console_open(void) { return ensure_console_open() ? 1 : 0; }

VN_API int32_t _vn_set_io_callback(int32_t unit, int32_t (*read_fn)(int32_t, void *, int32_t),
                                   int32_t (*write_fn)(int32_t, void *, int32_t)) {
    return set_io_callback(stmt, unit, read_fn, write_fn);
}

VN_API int32_t _vn_set_unbuffered(int32_t unit) { return set_unbuffered(stmt, unit); }

VN_API int32_t _vn_set_device(int32_t unit) { return set_unbuffered(stmt, unit); }

} // extern "C"
