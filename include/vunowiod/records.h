/* Buffers, records and block transfers: how the statements move bytes
   between a unit's file and its one buffer, position records, apply
   carriage control and end records. All work on the unit the statement in
   progress has selected, and do nothing harmful once a status is set.

   For example
       WRITE(10,'(A)') 'HI'
   on a formatted sequential unit is compiled to three calls, inside which
   the library runs
       _vn_ontzf(10, fmt, fmt_len, 0)
           _vn_set_write_mode();         after a READ this cuts the file here
       _vn_otchr("HI", 2, 1)
           _vn_check_position();         blanks for a gap left by T or X
           _vn_put_n_fmt_bytes("HI", 2); 'H' through _vn_put_fmt_byte, which on
                                         a FORTRAN unit takes it as carriage
                                         control; the rest copied in one block
       _vn_otdnf()
           _vn_end_output_record();      CR LF now, or on a FORTRAN unit the
                                         line end when the next record starts
   and a full buffer reaches the file through _vn_next_wr_buffer. Likewise
       READ(20, REC=3) X
   on an unformatted direct unit runs _vn_set_record(&rec, 'r'), which loads
   the window holding record 3 (_vn__drst), then _vn_get_n_d(&x, 4). */
#ifndef VUNOWIOD_RECORDS_H
#define VUNOWIOD_RECORDS_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* The prompt written to standard output before each console read; empty
   (length 0) unless the program sets it. */
extern VN_API vn_chardesc _vn__prompt;

/* Allocates buffer_size bytes for the unit's buffer; 79 when there is no
   memory (the buffer is null after a status). */
VN_API void _vn_alloc_buffer(void);
/* Writes out a dirty buffer and empties it; returns the bytes written to
   the host file (0 for a clean buffer, a callback unit or a failure). */
VN_API uint32_t _vn_write_buffer(void);
/* Loads the window at buffer_file_pos; -1 at end of file. */
VN_API void _vn_read_buffer(void);
/* Moves the window past the bytes consumed and loads the next one. */
VN_API void _vn_next_buffer(void);
/* Writes the full window out and starts the next one for writing. */
VN_API void _vn_next_wr_buffer(void);
/* The next byte (0-255); -1 at end of file; 0 with -2 past the end of a
   direct record. */
VN_API int32_t _vn_get_byte(void);
/* Stores one byte; -2 past the end of a direct record. */
VN_API void _vn_put_byte(uint8_t c);
/* Switches the unit to reading; 18555 when ACTION= does not allow it. */
VN_API void _vn_set_read_mode(void);
/* Switches the unit to writing, cutting a sequential file after the
   position; 18556 when ACTION= does not allow it. */
VN_API void _vn_set_write_mode(void);
/* Cuts the file after the current position (sequential) or record. */
VN_API void _vn_truncate(void);
/* A statement of its own: writes out the unit's buffer; returns the status. */
VN_API int32_t _vn_flush_unit(int32_t unit);
/* Positions a unit on record *rec (or the next one when rec is null) for
   mode 'r' or 'w'; 16475 for a record below 1. */
VN_API void _vn_set_record(int32_t *rec, uint8_t mode);
/* Positions a direct or transparent unit on record n for mode 'r' or 'w';
   -1 when reading beyond the end. */
VN_API void _vn__drst(int32_t n, uint8_t mode);
/* Steps back n characters (CR LF counts as one); returns the last byte
   stepped over, -1 at the start of the file or record, 0 with no step. */
VN_API int32_t _vn__gpvc(int32_t n);
/* Steps back one byte of a sequential file; returns it, -1 at the start. */
VN_API int32_t _vn__back1_sequential(void);

/* Puts one character into the output record; the first character of a
   record on a FORTRAN unit is its carriage control. */
VN_API void _vn_put_fmt_byte(uint8_t c);
/* The next character of the input record; a blank past its end unless the
   unit has PAD='NO' or the READ is non-advancing (then -2 is the status). */
VN_API int32_t _vn_get_fmt_byte(void);
/* Fills with blanks a gap that T, TR or X left beyond what was written. */
VN_API void _vn_check_position(void);
/* Closes the connection: final carriage control, write-out, host close,
   scratch deletion, buffer release; 16506 or 16514 on failure. */
VN_API void _vn_7_close(void);
/* Ends the output record (record terminator, carriage control, or the
   next record of a direct unit or internal file). */
VN_API void _vn_end_output_record(void);
/* Skips to the end of the input record and past it. */
VN_API void _vn_end_input_record(void);

/* Reads n bytes into dest; returns the address after the last byte stored
   (-1 at end of file, 22620 past a direct record). */
VN_API void *_vn_get_n_d(void *dest, uint32_t n);
/* Writes n bytes from src (22620 past a direct record). */
VN_API void _vn_put_n_d(const void *src, uint32_t n);
/* Reads the next n characters of the formatted input record; returns the
   address after the last one stored (blanks past the record's end with
   PAD='YES'; -2 with PAD='NO' or non-advancing). */
VN_API void *_vn_get_n_fmt_bytes(void *dest, uint32_t n);
/* Appends n characters to the formatted output record. */
VN_API void _vn_put_n_fmt_bytes(const void *src, uint32_t n);

VN_END_DECLS

#endif
