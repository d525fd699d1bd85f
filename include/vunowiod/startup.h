/* Program start-up, STOP and the end of the process.

   A console program's start-up and end, as compiled code emits them:
       _vn_console_main();            (exported as "main" by the DLL)
       _vn_setup_flg2rt(options);     the sixteen-word run-time option block
       _vn_init_command_line();
       ... the program's statements ...
       _vn_stop1("done", 4);          STOP 'done': closes every unit
       _vn_exitdos(0);                ends the process through the exit function
   The end of the main program without STOP is
       int32_t code = 0;  _vn_exit(&code);
   and PAUSE 'Insert tape' is
       _vn_pause1("Insert tape", 11);   waits for Enter (a box in a windowed program)
   A windowed program calls _vn_WinMain instead of _vn_console_main; a
   routine with a frame larger than a page calls _vn_check_stack(size) first. */
#ifndef VUNOWIOD_STARTUP_H
#define VUNOWIOD_STARTUP_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* The module instance handle recorded at start-up (0 for a console program). */
VN_API extern uintptr_t _vn_instance;
/* The function that ends the process; replaceable by the program. */
VN_API extern void (*_vn_exit_func_addr)(int32_t code);
/* Left for the program's start-up to set; the library does not read it. */
VN_API extern int32_t _vn_linked_with_c;

/* Declares a console program: messages go to standard output. */
VN_API void _vn_console_main(void);
/* Declares a windowed program; returns 0. */
VN_API int32_t _vn_WinMain(uintptr_t instance, uintptr_t previous, const char *command_line,
                           int32_t show);
/* Reads the host version and decides whether this is Win32s. */
VN_API void _vn_init_win(uintptr_t stack_address);
/* The module instance handle. */
VN_API uintptr_t windows_instance(void);
/* Start-up hooks of linked C code: they do nothing. */
VN_API void _vn_c_startup(void);
VN_API int32_t _vn_c_shutdown(int32_t code);
VN_API void _vn_null_proc(void);
VN_API void _vn_display_error(void);
VN_API void _amsg_exit(void);
/* Returns 0. */
VN_API int32_t _vn_lsl_ds(void);
/* STOP: shows the text (if any), closes every unit; returns the closing status. */
VN_API int32_t _vn_stop1(const char *text, int32_t length);
/* STOP without text. */
VN_API int32_t _vn_stop(void);
/* Ends the process with code through the exit function (unless shutting down). */
VN_API void _vn_exitdos(int32_t code);
/* Closes every unit (a failure is reported, exit code 4), then _vn_exitdos(*code). */
VN_API void _vn_exit(const int32_t *code);
/* The shutdown hook: unless an exit is in progress, _vn_exit with code 0. */
VN_API void _vn_atexit_f_shutdown(void);
/* STOP without text, then _vn_exitdos(0). */
VN_API void _vn_sold_early_exit(void);
/* PAUSE: shows the text and "Press Enter to Continue.", reads the answer; returns 0. */
VN_API int32_t _vn_pause1(const char *text, int32_t length);
/* Makes room for a frame of frame_size bytes (on Win32s: message 1 when it does not fit). */
VN_API void _vn_check_stack(uint32_t frame_size);
/* Sets the lowest stack address frames may use on Win32s. */
VN_API void _vn_set_stackmargin(uintptr_t limit);
/* Records site and frame as the error's location and reports a stack overflow (message 1). */
VN_API void _vn_stack_error(uintptr_t site, uintptr_t frame);

VN_END_DECLS

#endif
