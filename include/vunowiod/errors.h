/* Error reports: the entries that report a status code to the user and end
   the process with exit code 4, and the text of a code for the program.

   A statement without IOSTAT= or ERR=, such as
       OPEN(10, FILE='DATA.TXT', STATUS='OLD')
   is compiled to
       status = _vn_open(10, "DATA.TXT", 8, "OLD", 3, ...);
       _vn_ioerr(status);             returns at once for 0; otherwise reports
   and the report, written to standard output (a box captioned "ERROR" in a
   windowed program), reads for example
       The file does not exist, FILE=, UNIT=10.
   Its texts come from the message file VUNO.EER, found in the current
   directory or on PATH; without it the report is one line with the number.
   The number a user sees is the message number (code & 255) plus one.
   CALL IOSTAT_MSG(IOS, TEXT) is
       _vn_iostat_msg_subroutine(&ios, text, 80); */
#ifndef VUNOWIOD_ERRORS_H
#define VUNOWIOD_ERRORS_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Reports code (closing every unit first) and ends the process with exit code 4. */
VN_API void _vn_emit_error(int32_t code);
/* The same as _vn_emit_error. */
VN_API void _vn_absolute_error(int32_t code);
/* Records site and frame as the error's location, then reports code. */
VN_API void _vn_exception(int32_t code, uintptr_t site, uintptr_t frame);
/* A statement's result: returns 0 for 0; reports end of file (-1) and end of
   record (-2) as messages 93 and 92, and any other code as it is. */
VN_API int32_t _vn_io_emit_err(int16_t code);
/* Records site and frame as the error's location, then _vn_io_emit_err(code). */
VN_API void _vn_rt_io_error(int32_t code, uintptr_t site, uintptr_t frame);
/* Fills buffer (length characters, blank-padded) with the text of *iostat. */
VN_API void _vn_iostat_msg_subroutine(const int32_t *iostat, char *buffer, int32_t length);
/* Called once per report with the error's location; does nothing. */
VN_API void _vn_main_error(uintptr_t site, uintptr_t frame, uint32_t extra);

VN_END_DECLS

#endif
