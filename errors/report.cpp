// The error report: the units closed first, the text from the message file
// (or the fallback lines when it cannot serve), and the end of the process
// with exit code 4; the report entries and the text of a code for the
// program.
#include <cstring>

#include "core/state.h"
#include "core/status.h"
#include "errors/line_composer.h"
#include "errors/message_file.h"
#include "errors/modules.h"
#include "errors/report.h"
#include "errors/report_text.h"
#include "errors/traceback.h"
#include "host/host.h"
#include "vunowiod/errors.h"
#include "vunowiod/messages.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

constexpr int32_t report_exit_code = 4;

// A line without the message file's help: the text and the number shown.
void emit_plain(const char *text, int64_t shown) {
    _vn_emit_message_string_c(text);
    decimal_text d = decimal_of(shown);
    _vn_emit_message_string_f(d.text, int32_t(d.length));
}

void call_main_error_hook() {
    _vn_main_error(process.error_at.site, process.error_at.frame, 0);
}

[[noreturn]] void end_process() {
    _vn_exitdos(report_exit_code);
    // The exit function returned, or the process is already ending.
    host::exit_process(report_exit_code);
}

} // namespace

void report_error(statement &s, int32_t code) {
    int32_t n = code & status_message_mask;
    s.status = 0;
    _vn_stop1(nullptr, 0);
    int64_t shown = n + 1;
    message_file &m = messages;
    open_message_file(s, m);
    line_composer c{{}, 0, process.report_width};
    bool abandoned = false;
    switch (m.state) {
    case message_file_state::ready:
        if (!read_message(s, m, uint32_t(n))) emit_plain("Missing error text, error # ", shown);
        // An unknown escape abandons the report: what the line holds is dropped.
        else if (!compose_report(c, m, code)) {
            emit_plain("Error # ", shown);
            abandoned = true;
        }
        break;
    case message_file_state::incompatible:
        emit_plain("Incompatible error file \"VUNO.EER\", error # ", shown);
        break;
    default:
        emit_plain("Cannot open error file \"VUNO.EER\", error # ", shown);
        break;
    }
    call_main_error_hook();
    s.unit = nullptr;
    if (options.traceback && !abandoned) compose_traceback(c, m);
    _vn_finish_message();
    free_modules(modules);
    end_process();
}

void report_statement_result(statement &s, int16_t code) {
    switch (code) {
    case st_end_of_file: report_error(s, st_report_end_of_file);
    case st_end_of_record: report_error(s, st_report_end_of_record);
    default: report_error(s, code);
    }
}

} // namespace vn

namespace {

void set_location(uintptr_t site, uintptr_t frame) {
    vn::process.error_at.site = site;
    vn::process.error_at.frame = frame;
}

// Any negative code asks for the text of end of file.
constexpr int32_t end_of_file_message = vn::st_report_end_of_file & vn::status_message_mask;

} // namespace

extern "C" {

VN_API void _vn_emit_error(int32_t code) { vn::report_error(vn::stmt, code); }

VN_API void _vn_absolute_error(int32_t code) { vn::report_error(vn::stmt, code); }

VN_API void _vn_exception(int32_t code, uintptr_t site, uintptr_t frame) {
    set_location(site, frame);
    vn::report_error(vn::stmt, code);
}

VN_API int32_t _vn_io_emit_err(int16_t code) {
    if (code == 0) return 0;
    vn::report_statement_result(vn::stmt, code);
}

VN_API void _vn_rt_io_error(int32_t code, uintptr_t site, uintptr_t frame) {
    set_location(site, frame);
    _vn_io_emit_err(int16_t(code));
}

VN_API void _vn_main_error(uintptr_t, uintptr_t, uint32_t) {}

VN_API void _vn_iostat_msg_subroutine(const int32_t *iostat, char *buffer, int32_t length) {
    if (!buffer || length < 1) return;
    vn::statement &s = vn::stmt;
    vn::message_file &m = vn::messages;
    vn::open_message_file(s, m);
    int32_t code = iostat ? *iostat : 0;
    uint32_t record = uint32_t(code < 0 ? end_of_file_message : code & vn::status_message_mask);
    uint32_t n = 0;
    const char *text = nullptr;
    if (m.state == vn::message_file_state::ready && vn::read_message(s, m, record)) {
        vn::record_text t = vn::message_text(m);
        text = t.text;
        n = t.length;
        // The text a program sees ends before its first escape.
        const void *escape = std::memchr(text, '%', n);
        if (escape && escape != text) n = uint32_t(static_cast<const char *>(escape) - text);
    }
    uint32_t copied = n < uint32_t(length) ? n : uint32_t(length);
    if (copied) std::memcpy(buffer, text, copied);
    std::memset(buffer + copied, ' ', size_t(uint32_t(length) - copied));
    vn::close_message_file(s, m);
}

} // extern "C"
