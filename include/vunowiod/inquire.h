/* INQUIRE by unit or by file name: one call with all 41 specifier words.
   A character specifier is two words, the variable's address and length
   (length 0: not asked for); a numeric or logical one is the address of a
   32-bit variable, or null. Logical answers are 1 or 0; text answers are
   blank-filled to the variable's length. For example
       INQUIRE(FILE='data.bin', EXIST=E, FORM=F, RECL=R)    with F a CHARACTER*12
   becomes
       status = _vn_inquire(0, "data.bin", 8, 0,  0, 0,  F, 12,  &R,  0, 0,  0,  0,
                            0, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 0,
                            0,  &E,  0,  0, 0,  0, 0,  0, 0,  0, 0,  0);
   and, for a file that no unit is connected to, opens the file read-only,
   looks at its first bytes (the headers of unformatted and direct files)
   and answers FORM='UNFORMATTED' and RECL=300 for a direct file of 300-byte
   records. INQUIRE(UNIT=5) and (UNIT=6) connect the console units when no
   unit 5 or 6 exists. The status is 0, 115 inside another statement, 114
   for a bad unit number, 16521 for a file name of blanks, 79 without memory. */
#ifndef VUNOWIOD_INQUIRE_H
#define VUNOWIOD_INQUIRE_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* INQUIRE: the answers of a connected unit, of an unconnected unit, or of
   an unconnected file; returns the status. The 32nd word asks for the
   file's size in bytes (buffered output included), the 41st for the
   unit's buffer size. */
VN_API int32_t _vn_inquire(const int32_t *unit, const char *file, int32_t file_len, int32_t *number,
                           char *access, int32_t access_len, char *form, int32_t form_len, int32_t *recl,
                           char *blank, int32_t blank_len, int32_t *named, int32_t *opened, char *name,
                           int32_t name_len, char *sequential, int32_t sequential_len, char *direct,
                           int32_t direct_len, char *formatted, int32_t formatted_len, char *unformatted,
                           int32_t unformatted_len, char *read, int32_t read_len, char *write,
                           int32_t write_len, char *readwrite, int32_t readwrite_len, int32_t *nextrec,
                           int32_t *exist, int32_t *size, char *position, int32_t position_len, char *pad,
                           int32_t pad_len, char *delim, int32_t delim_len, char *action, int32_t action_len,
                           int32_t *blocksize);

VN_END_DECLS

#endif
