/* List-directed and NAMELIST I/O.

   List-directed output: WRITE and PRINT with FMT=*. They use the start,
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
   before every value.

   List-directed input, READ with FMT=*, uses the start, transfer and end
   calls of the formatted READ (read.h) with a format length word of 0:
       READ(10, *) N, X
   becomes
       status = _vn_intzf(10, 0, 0, NULL, 0, 0);
       status = _vn_inint4(&N, 1);           one free-form value per element
       status = _vn_inrel8(&X, 1);
       status = _vn_indnf();                 skips the rest of the record
   Values are separated by blanks, commas or record ends; r*c stands for r
   copies of c (they go on into the next transfer calls), r* and an empty
   value between commas leave elements unchanged, and a slash leaves the
   rest of the statement's elements unchanged.

   NAMELIST: one call runs the whole statement. With
       INTEGER I; REAL A(2); NAMELIST /G/ I, A
   WRITE(10, NML=G) becomes
       static const uint8_t g[] = {              entries; words little-endian, unaligned
           12,0,0,0, 1,0,0,0, 'G', 0,0,0,        the group: size 12, name length 1, "G", padding
           24,0,0,0, 1,0,0,0, 'I',               item I: size 24, name length 1, "I",
               5,0,0,0, 0,0,0,0, 0,0,0,0,        type code 5 (INTEGER*4), address index 0, rank 0,
               0,0,0,                            padding up to its size
           32,0,0,0, 1,0,0,0, 'A',               item A: size 32, name length 1, "A",
               9,0,0,0, 1,0,0,0, 1,0,0,0,        type code 9 (REAL*4), address index 1, rank 1,
               1,0,0,0, 2,0,0,0, 0,0,0,          bounds 1:2, padding
           0};                                   a first byte of 0 ends the list
       void *addresses[] = {&I, A};              one pointer-sized word per index
       status = _vn_otnaml(10, g, addresses, NULL, 0, 0);
   and writes the record " &G I=5,A=1.00000,2.00000 /". READ(10, NML=G) is
   _vn_innaml with the same arguments.
   Each entry: byte 0 its size in bytes (the distance to the next entry;
   padding is the caller's choice), bytes 4-7 the name length L, bytes 8 to
   8+L-1 the name (upper case; structure components in either case), then
   32-bit words: the type code, the address index, the rank r, for type
   codes 10 and 64 the character length or the structure size in bytes,
   lower and upper bound of each of the r dimensions, and for code 64 the
   member count as the entry's last word (no padding after it), its member
   entries following it.
   The first entry names the group; only its size, name length and name are
   read, and the byte after its name must not be 64. Type codes: 1
   INTEGER*1, 2 LOGICAL*1, 3 INTEGER*2, 5 INTEGER*4, 6 LOGICAL*4, 9 REAL*4,
   10 CHARACTER, 11 REAL*8, 13 COMPLEX*8, 15 COMPLEX*16, 64 structure. The
   address table holds the address of each item's first element (of a
   structure member: its address in the first element of the structure);
   its words are pointer-sized, 32 bits in the Win32 DLL and 64 bits on a
   64-bit host. */
#ifndef VUNOWIOD_LIST_H
#define VUNOWIOD_LIST_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Ends the current record when a value n characters wide would pass the margin; returns 1 if it did, else 0. */
VN_API int32_t _vn_margin_check(int32_t n);
/* WRITE(unit, NML=group): the group described by the descriptor and the address table; returns the status. */
VN_API int32_t _vn_otnaml(int32_t unit, const uint8_t *group, void *const *addresses, int32_t *rec,
                          uint32_t extra1, uint32_t extra2);
/* READ(unit, NML=group): finds the group in the input and assigns the items it names; returns the status. */
VN_API int32_t _vn_innaml(int32_t unit, const uint8_t *group, void *const *addresses, int32_t *rec,
                          uint32_t extra1, uint32_t extra2);

VN_END_DECLS

#endif
