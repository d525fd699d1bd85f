/* Formatted READ: numeric text scanning and conversion.

   A formatted READ is a start call, one transfer call per list item and an
   end call. For example
       READ(10, '(F10.3)') X          with X a REAL*8
   becomes
       static const uint8_t fmt[] = {4, 10, 3, 16};     F10.3, then the end
       status = _vn_intzf(10, fmt, 1, NULL, 0, 0);      selects unit 10, starts the record
       status = _vn_inrel8(&X, 1);                      one element
       status = _vn_indnf();                            skips the rest of the record, frees the unit
   The transfer call asks the format for F10.3 and hands X to the F editor,
   which takes the ten characters of the field one at a time and reads the
   number with the scanner below:
       vn_dec_scan s;
       _vn_init_dec_scan(&s);
       _vn_scan_digits(10, &s);          sign and digits up to the point
       ... the fraction digits, the exponent ...
   The digits, the decimal point, the exponent and the scale factor give
   one decimal value, and X receives the REAL*8 nearest to it;
       v = *_vn_ascii_to_float(&s);      a digit string to the nearest REAL*8
   does the same for a text of digits with at most one point. A status of
   -1 (end of file), -2 (end of record) or an
   error code goes to END=, EOR=, ERR= or IOSTAT= like that of any
   statement; once it is set, later calls only return it. */
#ifndef VUNOWIOD_READ_H
#define VUNOWIOD_READ_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* The scan record of one numeric field, on the caller's stack. The decimal
   point and the exponent letter are never kept in text. */
typedef struct vn_dec_scan {
    int16_t consumed;   /* characters of the field taken by all scans into this record */
    int16_t stored;     /* characters now in text */
    uint8_t stop_char;  /* character that ended the last scan; 0 at the end of the field or at a comma */
    uint8_t started;    /* 1 once a sign or a digit has been kept */
    char text[31];      /* an optional sign and digits, at most 30 characters, NUL-terminated */
} vn_dec_scan;

/* Starts a scan record: nothing consumed, kept or started; an empty text and no stop character. */
VN_API void _vn_init_dec_scan(vn_dec_scan *s);
/* Scans one run of sign and digits from the current character, taking at most limit characters. */
VN_API void _vn_scan_digits(uint8_t limit, vn_dec_scan *s);
/* Returns the value of an optionally signed digit string, wrapping at 32 bits. */
VN_API int32_t _vn_ascii_to_long(const char *text);
/* Converts the scan record's text to the nearest REAL*8 (ties to even); returns the address of the library-wide result. */
VN_API double *_vn_ascii_to_float(vn_dec_scan *s);
/* Ends the current input record for the list-directed and namelist readers. */
VN_API void _vn_EOL_FF(void);

/* ---- READ statements: start, transfer and end calls ----
   With ADVANCE=, SIZE= and EOR=,
       READ(10, '(A3)', ADVANCE='NO', SIZE=N, EOR=100) C
   becomes (flags bit 0: SIZE= or EOR= is given)
       status = _vn_intzfa(10, 1, "NO", 2, fmt, 1, NULL, 0, 0);
       status = _vn_inchr(C, 3, 1);
       status = _vn_indnfa(&N);          N = characters taken; the record stays open
   and a status of -2 goes to EOR=. READ(CH, '(I5)') K on a character
   variable starts with _vn_dcode(0, fmt, 1, &one, CH, LEN(CH)) instead. */

/* Starts a READ on a unit (rec: REC= or null); the last two words are not read. Returns the status. */
VN_API int32_t _vn_intzf(int32_t unit, const uint8_t *format, uint32_t format_length, int32_t *rec,
                         uint32_t extra1, uint32_t extra2);
/* Starts a READ with ADVANCE=; 16562 for a value other than YES or NO, 16563 for YES with flags bit 0. */
VN_API int32_t _vn_intzfa(int32_t unit, uint32_t flags, const char *advance, uint32_t advance_length,
                          const uint8_t *format, uint32_t format_length, int32_t *rec,
                          uint32_t extra1, uint32_t extra2);
/* Starts a READ from an internal file (record_count elements of record_length characters); returns the status. */
VN_API int32_t _vn_dcode(uint32_t unused, const uint8_t *format, uint32_t format_length,
                         int32_t *record_count, char *variable, uint32_t record_length);

/* Transfer calls: read count elements into first; each returns the status. */
VN_API int32_t _vn_inint1(void *first, uint32_t count);
VN_API int32_t _vn_inint2(void *first, uint32_t count);
VN_API int32_t _vn_inint4(void *first, uint32_t count);
VN_API int32_t _vn_inint8(void *first, uint32_t count);
VN_API int32_t _vn_inrel4(void *first, uint32_t count);
VN_API int32_t _vn_inrel8(void *first, uint32_t count);
/* Complex elements: each takes two edit descriptors, real part first. */
VN_API int32_t _vn_incmx8(void *first, uint32_t count);
VN_API int32_t _vn_incmx16(void *first, uint32_t count);
VN_API int32_t _vn_inlog1(void *first, uint32_t count);
VN_API int32_t _vn_inlog4(void *first, uint32_t count);
/* Character elements of length bytes each. */
VN_API int32_t _vn_inchr(char *first, uint32_t length, uint32_t count);

/* Ends a READ: the rest of the format, the rest of the record, the unit freed; returns the status. */
VN_API int32_t _vn_indnf(void);
/* Ends a READ with SIZE=: *size (when not null) gets the characters the statement took; returns the status. */
VN_API int32_t _vn_indnfa(int32_t *size);

VN_END_DECLS

#endif
