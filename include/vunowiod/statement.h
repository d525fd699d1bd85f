/* Statement state, run-time options and the unit table.

   Every I/O statement that compiled code emits opens with the in-progress
   check and ends by releasing its unit. For example the statement
       CALL FLUSH(6)
   becomes the single call
       status = _vn_flush_unit(6);
   whose start runs
       _vn_set_iostat(_vn_check_for_io());   returns 115 inside another statement
       _vn_unit_check(6);  _vn_fndunit(6);  _vn_ensure_tty(6);
   and whose end runs
       _vn_release_fcb();                    keeps the FCB for a report on failure
   The returned status is 0 on success, -1 at end of file, -2 at end of
   record, and a positive error code otherwise; compiled code branches on it
   for IOSTAT=, ERR=, END= and EOR=. */
#ifndef VUNOWIOD_STATEMENT_H
#define VUNOWIOD_STATEMENT_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Clears the status; returns 115 when a statement is already in progress. */
VN_API int32_t _vn_check_for_io(void);
/* Sets the statement's status unless one is set already (first failure wins). */
VN_API void _vn_set_iostat(int32_t code);
/* Ends the statement's hold on its unit; a failed unit is kept for the report. */
VN_API void _vn_release_fcb(void);
/* The FCB the statement in progress has selected, or null. */
VN_API vn_fcb *_vn_get_current_fcb(void);
/* Takes the program's sixteen-word option block; only the first call counts. */
VN_API void _vn_setup_flg2rt(int32_t *block);

/* Status 114 unless unit is 0-32767 or a console unit number. */
VN_API void _vn_unit_check(int32_t unit);
/* Selects the newest FCB of the unit (null when none, or a status is set). */
VN_API vn_fcb *_vn_fndunit(uint16_t unit);
/* Selects the FCB whose file name matches; skips the name's leading blanks. */
VN_API vn_fcb *_vn_fndname(vn_chardesc *name);
/* Creates an FCB with room for a name, links it first and selects it. */
VN_API vn_fcb *_vn_alocfcb(uint16_t unit, uint32_t name_capacity);
/* Gives the current FCB's name room for name_capacity bytes; the FCB stays where it is. */
VN_API void _vn_reallocate_fcb(uint32_t name_capacity);
/* Unlinks and frees the current FCB (not its buffer). */
VN_API void _vn_delfcb(void);
/* Detaches the current FCB: it keeps its old unit in line_length. */
VN_API void _vn_tag_fcb(void);
/* Stores a file name, trimmed of white space, in the current FCB. */
VN_API void _vn_set_name(vn_chardesc *name);
/* Connects the console units on demand for units 5, 6 and "*". */
VN_API void _vn_ensure_tty(int32_t unit);
/* Makes sure a console exists; returns 1 when it does. */
VN_API int32_t _vn_ensure_console_open(void);
/* Writes out the console output unit; returns the write-out result. */
VN_API int32_t _vn_conflsh(void);
/* Routes a unit's buffers through the program's read and write functions. */
VN_API int32_t _vn_set_io_callback(int32_t unit,
                                   int32_t (*read_fn)(int32_t, void *, int32_t),
                                   int32_t (*write_fn)(int32_t, void *, int32_t));
/* Marks a unit unbuffered (written out after every record). */
VN_API int32_t _vn_set_device(int32_t unit);
VN_API int32_t _vn_set_unbuffered(int32_t unit);

VN_END_DECLS

#endif
