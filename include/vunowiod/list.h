/* List-directed output: WRITE and PRINT with FMT=*. They use the start,
   transfer and end calls of the formatted WRITE (format.h) with a format
   length word of 0; each value is written in the fixed field of its type
   (INTEGER*4 I12.1, REAL*4 G15.6E2, REAL*8 G25.15D3, LOGICAL L2, CHARACTER
   as it stands, complex values as (re,im)), and a record is broken before a
   value that would pass the unit's line length.

   For example, with X a REAL*8 holding 2.5,
       PRINT *, 'X=', X
   becomes
       status = _vn_ontzf(-32762, 0, 0, 0);  the console unit; length 0: no format.
                                             A blank is written first: the
                                             record's carriage control
       status = _vn_otchr("X=", 2, 1);       X= as it stands (no DELIM=)
       status = _vn_otrel8(&X, 1);           4 blanks, 2.50000000000000, 5 blanks
       status = _vn_otdnf();                 ends the record, frees the unit
   and the console line reads " X=    2.50000000000000     " once the next
   record (or the program's end) writes its line end. An array is one
   transfer call with its element count; each call checks the margin
   before every value. */
#ifndef VUNOWIOD_LIST_H
#define VUNOWIOD_LIST_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Ends the current record when a value n characters wide would pass the margin; returns 1 if it did, else 0. */
VN_API int32_t _vn_margin_check(int32_t n);

VN_END_DECLS

#endif
