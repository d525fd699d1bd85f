/* File connection: OPEN and CLOSE, and attaching a unit to an externally
   driven character device.

   OPEN is one call that takes every specifier at once. The statement
       OPEN(10, FILE='data.txt', STATUS='OLD', IOSTAT=IOS)
   becomes (an absent character specifier is passed with length 0, an absent
   numeric one as the address 0)
       ios = _vn_open(10, "data.txt", 8, "OLD", 3,
                      0, 0,  0, 0,  0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0);
                      ACCESS FORM RECL BLANK CARRIAGECONTROL POSITION PAD DELIM ACTION BLOCKSIZE
   and CLOSE(10, STATUS='DELETE') becomes
       status = _vn_close(10, "DELETE", 6);
   Both return 0 on success and a positive status code otherwise; compiled
   code stores it for IOSTAT= and branches on it for ERR=, and without either
   hands a non-zero code to _vn_ioerr. A failed OPEN leaves the unit not
   connected (also when it was connected before); a failed CLOSE still
   disconnects it. */
#ifndef VUNOWIOD_CONNECT_H
#define VUNOWIOD_CONNECT_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* OPEN: connects unit to a file, a device, a scratch file, the program's
   callbacks (STATUS='3RDPARTY'), or configures the console units (negative
   unit numbers); returns the status code, 0 on success. */
VN_API int32_t _vn_open(int32_t unit, const char *file, int32_t file_len,
                        const char *status, int32_t status_len,
                        const char *access, int32_t access_len,
                        const char *form, int32_t form_len,
                        const int32_t *recl,
                        const char *blank, int32_t blank_len,
                        const char *carriage_control, int32_t carriage_control_len,
                        const char *position, int32_t position_len,
                        const char *pad, int32_t pad_len,
                        const char *delim, int32_t delim_len,
                        const char *action, int32_t action_len,
                        const int32_t *blocksize);

/* CLOSE: writes out, closes and (scratch or STATUS='DELETE') deletes the
   unit's file; closing an unconnected unit does nothing. Returns the status
   code, 0 on success. */
VN_API int32_t _vn_close(int32_t unit, const char *status, int32_t status_len);

/* Attaches unit to an externally driven character device named by *name
   (FORTRAN carriage control when list_mode is 0); returns 0, 203 when the
   unit is connected to something other than a device, else a status code.
   The library's status is 0 afterwards. */
VN_API int32_t _vn_quillmark_open(int32_t unit, const vn_chardesc *name, int32_t list_mode,
                                  uint16_t line_length);

/* Removes the attached-device mark (the unit stays connected); returns 0,
   or -1 when the unit does not exist. */
VN_API int32_t _vn_quillmark_close(int32_t unit);

VN_END_DECLS

#endif
