// STOP and ERROR STOP, and the program's start and end on this runtime:
// a console program with 65535-byte unit buffers whose units are all
// closed (written out) at its exit.
#include <cstdio>
#include <cstdlib>

#include "vunowiod/checks.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace {

// The exit codes the standard suggests for a STOP and an ERROR STOP without a code.
constexpr int32_t stop_code = 0;
constexpr int32_t error_stop_code = 1;

// The run-time option block's words the adapter sets; the others stay 0.
constexpr int option_words = 16;
constexpr int option_block_size = 1;   // the working block size of every connection
constexpr int32_t block_size = 65535;  // the size programs commonly set

void close_units_at_exit() { _vn_ioerr(_vn_stop()); }

__attribute__((constructor)) void start_program() {
    _vn_console_main();
    int32_t options[option_words] = {};
    options[option_block_size] = block_size;
    _vn_setup_flg2rt(options);
    std::atexit(close_units_at_exit);
}

[[noreturn]] void stop_with(const char *text, size_t length, bool quiet, int32_t code) {
    _vn_ioerr(quiet ? _vn_stop() : _vn_stop1(text, static_cast<int32_t>(length)));
    _vn_exitdos(code);
    std::_Exit(code);
}

[[noreturn]] void stop_with_number(int32_t number, bool quiet) {
    char text[16];
    int length = std::snprintf(text, sizeof text, "%d", number);
    stop_with(text, static_cast<size_t>(length), quiet, number);
}

} // namespace

extern "C" {

void _gfortran_stop_string(const char *text, size_t length, bool quiet) { stop_with(text, length, quiet, stop_code); }
void _gfortran_error_stop_string(const char *text, size_t length, bool quiet) {
    stop_with(text, length, quiet, error_stop_code);
}
void _gfortran_stop_numeric(int32_t number, bool quiet) { stop_with_number(number, quiet); }
void _gfortran_error_stop_numeric(int32_t number, bool quiet) { stop_with_number(number, quiet); }

} // extern "C"
