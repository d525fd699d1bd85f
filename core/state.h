// Library-wide state outside the statement: the unit table head, the unit
// kept for an error report, the console facts, the run-time option block,
// and the process's own: where an error was reported, the floating-point
// unit's stored words, the stack limit and the exit in progress.
#pragma once
#include <cstdint>
#include "core/statement.h"
#include "host/host.h"

struct vn_fcb;

namespace vn {

struct io_state {
    vn_fcb *error_fcb;         // FCB to name in an error report
    int32_t error_pos;         // record position at which the failing statement stopped
    vn_fcb *unit_list;         // head of the unit table
    uint8_t console_mode;      // 1 for a console program, 0 for a windowed one
    uint8_t have_console;      // 1 when a console exists
    uint8_t on_win32s;         // 1 on a Win32s host
    uint8_t after_console_input;  // a console READ's Enter has already started a new line
    host::handle std_in, std_out, std_err;
};
extern io_state io;

// The words of the compiled program's option block that the library uses.
struct run_options {
    bool pending = true;       // the block has not been copied yet
    int32_t headerless_direct; // word 0: direct and transparent files without header
    int32_t block_size;        // word 1: working block size (OPEN may change it)
    int32_t saved_block_size;  // word 1: restored after every OPEN
    int32_t fp_trap_mask;      // words 2-5 ORed: x87 exceptions to unmask
    int32_t association_check; // word 7
    int32_t strict_file_names; // word 8: OPEN requires FILE= unless SCRATCH, and namelist
                               // input counts the values of an item (strict_value_count)
    int32_t traceback;         // word 9
    int32_t stored[6];         // words 10-15: kept, never read
};
extern run_options options;

// Where the error being reported was found (set by the check entries and
// the reports that pass a location; cleared by _vn_clear_intrin_stat).
// The words hold addresses, so they are pointer-sized.
struct error_location {
    uintptr_t site;           // the address of the reporting call instruction
    uintptr_t frame;          // frame pointer of the routine that reported it
    int32_t line;             // source line; 0 when none is given
    const char *file;         // NUL-terminated source file name; read only when line is not 0
};

// The x87 control word the library keeps: all six exceptions masked,
// 64-bit precision, rounding to nearest.
inline constexpr uint16_t fpu_initial_control = 0x3FF;
inline constexpr int32_t report_width_console = 79;
inline constexpr int32_t report_width_windowed = 999;

// Every member has its initial value here, so that the state is constant
// initialised: the library's attach may run before any dynamic initialiser.
struct process_state {
    error_location error_at{};
    int32_t report_width = report_width_console;  // wrap width of error reports
    uint16_t fpu_control = fpu_initial_control;   // the control word to load
    uint16_t fpu_saved_status = 0;                // exception flags read but not yet answered
    int32_t math_error = 0;                       // the last intrinsic's internal error number
    uintptr_t traceback_top = 0;                  // where a traceback's stack walk ends
    uintptr_t stack_limit = 0;                    // Win32s: the lowest stack address a frame may use
    uint8_t exiting = 0;                          // an exit is in progress
    uint8_t in_shutdown = 0;                      // the exit was started by the shutdown hook
};
extern process_state process;
// Word 8 also puts namelist input in its strict value count mode.
inline bool strict_value_count() { return options.strict_file_names != 0; }

inline void set_status(int32_t code) { stmt.fail(code); }

} // namespace vn
