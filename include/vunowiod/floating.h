/* The floating-point unit: its set-up with the option block's trap mask,
   the sticky exception flags, and the conversions offered to compiled code.

   CALL DVCHK(L) after a division is compiled to
       uint8_t l;  _vn_dvchk(&l);     l = 1 when a zero divide occurred since
                                      the last question, and the flag is cleared
   At start-up, after _vn_setup_flg2rt(options) with a trap mask:
       _vn_init_fpu();                unmasks (XORs) the chosen exceptions
   On the 64-bit host the SSE unit (MXCSR) follows the x87 unit: masks and
   rounding are loaded into both, flags are read and cleared in both. */
#ifndef VUNOWIOD_FLOATING_H
#define VUNOWIOD_FLOATING_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* XORs the option block's trap mask into the stored control word, resets the unit and loads it. */
VN_API void _vn_init_fpu(void);
/* Masks all six exceptions: none traps afterwards. */
VN_API void _vn_ndpexc(void);
/* Stores 1 when a zero divide occurred since it was last answered (and clears it), else 0. */
VN_API void _vn_dvchk(uint8_t *flag);
/* The same for an invalid operation. */
VN_API void _vn_invalop(uint8_t *flag);
/* The same for an overflow. */
VN_API void _vn_ovefl(uint8_t *flag);
/* The same for an underflow. */
VN_API void _vn_undfl(uint8_t *flag);
/* Pops the x87 stack's top and returns it truncated to a 64-bit integer
   (edx:eax on Win32, rax on the 64-bit host); the rounding mode stays. */
VN_API int64_t _ftol(void);
/* Base-10 logarithm as the x87 unit forms it (returned on the x87 stack on
   Win32); a negative argument sets the internal error number 33. */
VN_API double _vn_log10(double x);

VN_END_DECLS

#endif
