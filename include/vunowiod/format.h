/* Formats and formatted WRITE: the run-time format compiler, the format
   interpreter, and the start, transfer and end calls of a formatted or
   list-directed WRITE.

   A WRITE is one start call, one transfer call per list item (an array in
   one call with its element count) and one end call. The statement
       WRITE(10,'(I5)') N
   becomes, with the compiled format of (I5): I5 (code 7, w 5, m 1), then
   the outermost ')' (code 16)
       static const uint8_t fmt[] = {7, 5, 1, 16};
       status = _vn_ontzf(10, fmt, 1, NULL);   selects unit 10; any non-zero length word
       status = _vn_otint4(&N, 1);             scans to I5, writes the five characters
       status = _vn_otdnf();                   rest of the format, CR LF, frees the unit
   A format held in a character variable is compiled first into a buffer of
   the program's own: with CH = '(I5)', WRITE(10, FMT=CH) N starts with
       uint8_t fmt[2 * LEN(CH)];                           two bytes a character suffice
       status = _vn_fmtck(CH, LEN(CH), fmt, sizeof fmt);   fmt = 7 5 1 16
   A WRITE to a character variable starts with _vn_ncode instead, and
   WRITE(10, *) is the same sequence with a format length word of 0. Once a
   call returns a non-zero status the later ones only return it; the end
   call still ends the record and frees the unit. The status goes to
   IOSTAT=/ERR= (or _vn_ioerr) like that of any statement. */
#ifndef VUNOWIOD_FORMAT_H
#define VUNOWIOD_FORMAT_H

#include "vunowiod/vn_common.h"

/* A statement's format: the compiled format and the length word, of which
   only zero (no format: list-directed) or not matters. */
typedef struct vn_fmt_ref {
    const uint8_t *address;
    uint32_t length;
} vn_fmt_ref;

/* The six words of an internal-file statement start (_vn_ncode). */
typedef struct vn_internal_file {
    uint32_t unused;
    vn_fmt_ref format;
    int32_t *record_count; /* elements of the variable; 1 for a scalar */
    char *variable;
    uint32_t record_length; /* length of one element */
} vn_internal_file;

/* The decoded edit descriptor a statement keeps; opaque to C callers. */
#ifdef __cplusplus
namespace vn { struct fmt_descriptor; }
typedef vn::fmt_descriptor vn_fmt_descriptor;
#else
typedef struct vn_fmt_descriptor vn_fmt_descriptor;
#endif

VN_BEGIN_DECLS

/* Compiles a format text into at most capacity bytes; returns 0 or the status of the first fault. */
VN_API int32_t _vn_fmtck(const char *text, uint32_t text_length, uint8_t *buffer, uint32_t capacity);

/* Sets the cursor on a statement's format and the record's scale to 0; length 0: list-directed. */
VN_API void _vn_fmt_initialize(const vn_fmt_ref *format, vn_fmt_descriptor *record);
/* Runs to the next data edit descriptor and leaves it in the record; the status tells how it went. */
VN_API void _vn_fmt_list_process(vn_fmt_descriptor *record);
/* Called at the end of every scan; does nothing. */
VN_API void _vn_fmtmod(vn_fmt_descriptor *record);

/* Starts a WRITE on a unit (rec: REC= or null); returns the status. */
VN_API int32_t _vn_ontzf(int32_t unit, const uint8_t *format, uint32_t format_length, int32_t *rec);
/* Starts a WRITE with ADVANCE=; 16562, and no statement, for a value other than YES or NO. */
VN_API int32_t _vn_ontzfa(int32_t unit, uint32_t flags, const char *advance,
                          uint32_t advance_length, const uint8_t *format, uint32_t format_length,
                          int32_t *rec, uint32_t extra1, uint32_t extra2);
/* 1 for YES, 2 for NO (any case, trailing blanks); 0 for anything else or an empty value. */
VN_API uint8_t _vn_determine_advance_type(const vn_chardesc *advance);
/* Starts a WRITE to a character variable of *record_count elements; returns the status. */
VN_API int32_t _vn_ncode(uint32_t unused, const uint8_t *format, uint32_t format_length,
                         int32_t *record_count, char *variable, uint32_t record_length);
/* Selects the internal-file unit on a variable and sets the cursor (internal READ and WRITE). */
VN_API void _vn_init_internal(const vn_internal_file *block, vn_fmt_descriptor *record);
/* Ends a WRITE: the rest of the format, the record end, the unit freed; returns the status. */
VN_API int32_t _vn_otdnf(void);

/* Transfer calls: count elements from first; each returns the status. */
VN_API int32_t _vn_otint1(const void *first, uint32_t count);
VN_API int32_t _vn_otint2(const void *first, uint32_t count);
VN_API int32_t _vn_otint4(const void *first, uint32_t count);
VN_API int32_t _vn_otint8(const void *first, uint32_t count);
VN_API int32_t _vn_otrel4(const void *first, uint32_t count);
VN_API int32_t _vn_otrel8(const void *first, uint32_t count);
/* Complex elements: each takes two edit descriptors, real part first. */
VN_API int32_t _vn_otcmx8(const void *first, uint32_t count);
VN_API int32_t _vn_otcmx16(const void *first, uint32_t count);
VN_API int32_t _vn_otlog1(const void *first, uint32_t count);
VN_API int32_t _vn_otlog4(const void *first, uint32_t count);
/* Character elements of length bytes each. */
VN_API int32_t _vn_otchr(const char *first, uint32_t length, uint32_t count);

/* Clears the ten item type flags. */
VN_API void _vn_clenflag(void);
/* Clears the item type flags; returns the status. */
VN_API int32_t _vn_ntznumf(void);
/* Bytes of an element of the current item (8, 4, 2, 1); 0 and 20585 for character or none. */
VN_API int32_t _vn_itemsize(void);

VN_END_DECLS

#endif
