// Fuzz target: the message-file reader on arbitrary file bytes. Each input
// is written as the message file, which the library then opens, validates
// and reads: every message the first bytes name is composed as a report (at
// the console width and at the windowed one, with and without the file,
// unit and record flags), and its text is asked for as a program does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "errors/line_composer.h"
#include "errors/message_file.h"
#include "errors/report_text.h"
#include "fuzz_util.h"
#include "host/host.h"
#include "vunowiod/errors.h"
#include "vunowiod/messages.h"

namespace {

constexpr size_t numbers_taken = 8;
constexpr int32_t widths[] = {vn::report_width_console, vn::report_width_windowed, 1};

vn_fcb *unit_in_error;

// The file in a directory of its own, found there through PATH; reports
// go to the null device.
void set_up() {
    setenv("PATH", fuzz::make_input("vn_msgfuzz", "vuno.eer").dir.c_str(), 1);
    vn::io.console_mode = 1;
    vn::host::open_result sink = vn::host::open_file("/dev/null", vn::host::file_access::read_write,
                                                     vn::host::file_share::read_write,
                                                     vn::host::file_disposition::must_exist, false);
    vn::io.std_out = sink.h;
    // A unit in error with a long name, for the FILE= and RECORD= parts.
    static vn_fcb unit{};
    unit_in_error = &unit;
    unit_in_error->unit = 10;
    unit_in_error->record_number = 12;
    unit_in_error->fcb_size = vn::fcb_fixed_size + 200;
    // The name is a block of its own.
    static char name[vn::name_block_bytes(vn::fcb_fixed_size + 200)];
    unit_in_error->name = name;
    for (int i = 0; i < 200; ++i) unit_in_error->name[i] = char('a' + i % 26);
    unit_in_error->name_length = 200;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    if (!fuzz::write_file(data, size)) std::abort();
    vn::statement &s = vn::stmt;
    vn::message_file &m = vn::messages;
    vn::open_message_file(s, m);
    for (size_t i = 0; i < numbers_taken && i < size; ++i) {
        uint32_t n = data[i];
        if (!vn::read_message(s, m, n)) continue;
        for (int32_t width : widths) {
            for (int32_t flags : {0, vn::status_names_file | vn::status_names_record}) {
                vn::io.error_fcb = flags ? unit_in_error : nullptr;
                vn::process.error_at.line = flags ? 120 : 0;
                vn::process.error_at.file = "A.F90";
                vn::line_composer c{{}, 0, width};
                if (!vn::compose_report(c, m, int32_t(n) | flags)) vn::compose_flush(c);
                _vn_finish_message();
            }
        }
    }
    vn::io.error_fcb = nullptr;
    vn::close_message_file(s, m);
    for (int32_t code : {-1, 5, 16516, int32_t(size ? data[0] : 0)}) {
        char text[60];
        _vn_iostat_msg_subroutine(&code, text, int32_t(sizeof text));
    }
    return 0;
}
