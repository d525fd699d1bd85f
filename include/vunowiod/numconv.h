/* Numeric conversion: the power routine under real output and input.

   A formatted WRITE of a real needs no call of its own: for
       WRITE(10,'(E12.4)') X          (X a REAL*8)
   compiled code emits
       status = _vn_ontzf(10, fmt, 1, NULL);   fmt = 3 12 4 0 16
       status = _vn_otrel8(&X, 1);             edits X as 0.dddd E+xx
       status = _vn_otdnf();
   and the E editor scales X by powers of ten that _vn_dpowuw forms. Code
   that needs a power with the same rounding as that scaling calls it
   directly:
       long double p = _vn_dpowuw(10.0, 5);    100000, in extended precision */
#ifndef VUNOWIOD_NUMCONV_H
#define VUNOWIOD_NUMCONV_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* x to the power n by repeated squaring, in extended precision; returns x^n (1 for n = 0, 1/x^-n for n < 0). */
VN_API long double _vn_dpowuw(double x, int32_t n);

VN_END_DECLS

#endif
