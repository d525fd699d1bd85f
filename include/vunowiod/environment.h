/* The command-line arguments and environment variables, for the program and
   for the library.

   The program's start-up keeps the argument text once:
       _vn_init_command_line();
   and the service routines then read it and the environment:
       CALL GETCL(LINE)          _vn_getcl(line, 80);
       N = GET_ENV_SIZE('HOME')  n = _vn_get_env_size("HOME", 4);
       CALL GET_ENV(VALUE)       _vn_get_env(value, 64);    the value looked up last
   Fortran texts are blank-filled to the variable's length; no byte past it is
   written. */
#ifndef VUNOWIOD_ENVIRONMENT_H
#define VUNOWIOD_ENVIRONMENT_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Keeps the arguments of the process's command line (at most 1023 characters). */
VN_API void _vn_init_command_line(void);
/* Copies the argument text, leading blanks skipped and blank-filled, to dst; returns dst. */
VN_API char *_vn_getcl(char *dst, int32_t dst_len);
/* The value of a variable (empty when it does not exist) in a buffer the next
   call overwrites; null when the value has 256 characters or more. */
VN_API char *_vn_getenv(const char *name);
/* Looks a Fortran-named variable up for _vn_get_env; returns the value's length,
   0 when it does not exist, is too long (256 or more) or the name is invalid. */
VN_API int32_t _vn_get_env_size(const char *name, int32_t name_len);
/* Copies the value of the last _vn_get_env_size, blank-filled, to dst. */
VN_API void _vn_get_env(char *dst, int32_t dst_len);

VN_END_DECLS

#endif
