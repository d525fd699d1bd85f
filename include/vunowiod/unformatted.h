/* Unformatted READ and WRITE: records of unformatted sequential files (in
   the length-prefixed or the escaped-byte layout), of direct-access files
   and of transparent files, and the layout primitives they share.

   An unformatted statement is a start call, one call per list item (a
   scalar, or a whole array as one contiguous block) and an end call. For
   example
       WRITE(10) N, A          with N an INTEGER*4 and A a REAL*8 array of 100
   becomes
       status = _vn_ontzu(10, 804, NULL);   the record's 804 data bytes are
                                            known: its prefix is written now
       status = _vn_nchot(&N, 4);
       status = _vn_nchot(A, 800);          the whole array in one call
       status = _vn_otdnu();                the trailer; the unit is released
   and READ(20, REC=K) X becomes
       status = _vn_intzu(20, 0, &K);       positions record K
       status = _vn_nchin(&X, 8);
       status = _vn_indnu();
   A start call with length hint 0 writes a placeholder prefix, which the
   end call rewrites with the record's length. Every call returns the
   statement's status: -1 at end of file, a positive code on error; after a
   status the item calls do nothing and the end call only releases the unit. */
#ifndef VUNOWIOD_UNFORMATTED_H
#define VUNOWIOD_UNFORMATTED_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Starts an unformatted READ on unit; rec is the REC= value's address or
   null. Returns the status (138, 16517, 16500, 16475, 18525, -1). */
VN_API int32_t _vn_intzu(int32_t unit, int32_t ignored, int32_t *rec);
/* Reads the next nbytes of the record into dest; returns the status. */
VN_API int32_t _vn_nchin(void *dest, uint32_t nbytes);
/* Ends the READ, passing the rest of the record; returns the status
   (22620 when the list took more than the record holds). */
VN_API int32_t _vn_indnu(void);

/* Starts an unformatted WRITE on unit; length_hint is the record's data
   byte count when known, else 0; rec as for _vn_intzu. Returns the status
   (89 after ENDFILE; 22620 for a length-prefixed record of 2^30 - 4
   data bytes or more, which its length codes cannot describe). */
VN_API int32_t _vn_ontzu(int32_t unit, uint32_t length_hint, int32_t *rec);
/* Appends nbytes from src to the record; returns the status. */
VN_API int32_t _vn_nchot(const void *src, uint32_t nbytes);
/* Ends the WRITE, completing the record; returns the status. */
VN_API int32_t _vn_otdnu(void);

/* Writes the length code of value, at least min_width bytes wide, least
   significant byte first unless msb_first; returns the width used. */
VN_API uint32_t _vn_otunlen(uint32_t value, uint32_t min_width, int32_t msb_first);
/* Reads a length code in prefix order; stores its width at *width and
   returns its value. */
VN_API uint32_t _vn_inunlen(uint32_t *width);
/* Writes n data bytes in the escaped-byte layout. */
VN_API void _vn_put_n_u(const void *src, uint32_t n);

VN_END_DECLS

#endif
