/* File positioning: REWIND, BACKSPACE and ENDFILE. Each is one call that
   takes the unit number and returns the status code. For example
       BACKSPACE(10, IOSTAT=IOS)
   becomes
       ios = _vn_backsp(10);
   which, on an unformatted sequential unit, reads the length trailer of the
   record before the position backwards and moves to that record's length
   prefix, so that the next READ gets the record again. Units 5 and 6 stand
   for the console units while they are not connected otherwise: REWIND and
   BACKSPACE on them give 16487, as on any device. The status is 0 on
   success, 138 for a unit that is not connected, and another positive code
   on failure; without IOSTAT= or ERR= compiled code hands it to _vn_ioerr. */
#ifndef VUNOWIOD_POSITIONING_H
#define VUNOWIOD_POSITIONING_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* REWIND: back to the start of the file (16487 on a device); returns the status. */
VN_API int32_t _vn_rewind(int32_t unit);
/* BACKSPACE: back to the start of the record last passed (16487 on a
   device, 16501 on a direct or transparent unit); returns the status. */
VN_API int32_t _vn_backsp(int32_t unit);
/* ENDFILE: cuts the file at the position and leaves the unit at end of
   file (94 when the cut fails); returns the status. */
VN_API int32_t _vn_endfile(int32_t unit);

VN_END_DECLS

#endif
