/* Run-time checks of compiled code and the mathematical intrinsics: entries
   that report a message number and end the process with exit code 4, the
   hand-over of a statement's status, and the error location.

   A subscript check that fails at line 120 of A.F90 is compiled to
       _vn_refbnda(120, "A.F90");     reports message 15 at line 120 of A.F90
   an intrinsic that may fail is preceded by its location:
       _vn_intrin_stat(37, "B.F90");  x = SQRT(y)  ->  _vnsqrt_error() on failure
       _vn_clear_intrin_stat();
   and a statement without IOSTAT= or ERR= hands its status over:
       _vn_ioerr(_vn_close(10, 0, 0));   nothing for 0, else the report
   None of the reporting entries returns. */
#ifndef VUNOWIOD_CHECKS_H
#define VUNOWIOD_CHECKS_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Reports a status other than 0 with the call site as its location. */
VN_API void _vn_ioerr(int32_t status);
/* Records the call site, line and file for an error an intrinsic may report next. */
VN_API void _vn_intrin_stat(int32_t line, char *file);
/* Clears the error location. */
VN_API void _vn_clear_intrin_stat(void);
/* Reports code. */
VN_API void _vn_intrin_error(int32_t code);

/* Failed checks at (line, file): */
/* alternate return index out of range (message 13) */
VN_API void _vn_altreta(int32_t line, char *file);
/* substring bounds (message 14) */
VN_API void _vn_subbnda(int32_t line, char *file);
/* array reference bounds (message 15) */
VN_API void _vn_refbnda(int32_t line, char *file);
/* DO increment zero (message 18) */
VN_API void _vn_doinc0a(int32_t line, char *file);
/* negative dimension (message 19) */
VN_API void _vn_negdima(int32_t line, char *file);
/* pointer assignment length mismatch (message 205) */
VN_API void _vn_ptr_asgn_len_error(int32_t line, char *file);
/* array shape mismatch (message 209) */
VN_API void _vn_shape_error(int32_t line, char *file);
/* assigned GO TO target not in the list (message 210) */
VN_API void _vn_assign_goto_error(int32_t line, char *file);

/* Failures without a location (arguments, if any, are not read): */
/* complex ABS (message 20) */
VN_API void _vncabs_error(void);
/* SQRT (message 21) */
VN_API void _vnsqrt_error(void);
/* complex SQRT (message 21) */
VN_API void _vncsqrt_error(void);
/* LOG (message 24) */
VN_API void _vnlog_error(void);
/* complex LOG (message 24) */
VN_API void _vnclog_error(void);
/* LOG10 (message 25) */
VN_API void _vnlog10_error(void);
/* complex EXP (message 26) */
VN_API void _vncexp_error(void);
/* EXP (message 27) */
VN_API void _vnexp_error(void);
/* ** (message 27) */
VN_API void _vnpower_error(void);
/* complex SIN (message 28) */
VN_API void _vncsin_error(void);
/* complex COS (message 29) */
VN_API void _vnccos_error(void);
/* COSH (message 32) */
VN_API void _vncosh_error(void);
/* SINH (message 33) */
VN_API void _vnsinh_error(void);
/* ASIN (message 34) */
VN_API void _vnasin_error(void);
/* ACOS (message 35) */
VN_API void _vnacos_error(void);
/* complex / complex (message 39) */
VN_API void _vnc_div_c_error(void);
/* double complex / double complex (message 39) */
VN_API void _vnz_div_z_error(void);
/* real / complex (message 39) */
VN_API void _vnrc_div_error(void);
/* double / double complex (message 39) */
VN_API void _vndz_div_error(void);
/* an allocation that ends the program found no memory (message 16) */
VN_API void _vn_fmalloc_error(void);
/* vector lengths differ (message 192) */
VN_API void _vn_vect_len_error(void);

VN_END_DECLS

#endif
