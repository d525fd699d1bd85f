// Unit table internals shared by the statements: the common statement
// start on a unit, creation, lookup and deletion of FCBs, their names, and
// the buffer size of connections made without one.
#pragma once
#include <cstdint>
#include "core/fcb.h"
#include "core/statement.h"
#include "vunowiod/strings.h"

namespace vn {

// The start of every statement that names a unit: in-progress check, unit
// check, lookup, and (when asked) the console connection of units 5, 6 and
// "*". Returns the selected FCB, null when there is none or a status is set.
vn_fcb *begin_unit_statement(statement &s, int32_t unit, bool connect_console);

// The in-progress check: clears the status, and answers 115 while a unit
// is selected.
int32_t check_for_io(statement &s);

// The end of a statement: the unit is let go, and kept for the error
// report when the statement failed.
void release_fcb(statement &s);

// Creates an FCB for unit and selects it (null with a status on failure).
// Detached FCBs other than `keep` are deleted first.
vn_fcb *create_fcb(statement &s, uint16_t unit, uint32_t name_capacity, const vn_fcb *keep);

// Unlinks an FCB from the table and frees it (not its buffer).
void free_fcb(statement &s, vn_fcb *f);

// Frees an FCB already out of the table, with its name.
void discard_fcb(vn_fcb *f);

// The FCB of a unit without selecting it (detached FCBs never answer).
vn_fcb *find_unit(uint16_t unit);

// Refuses a unit number outside 0-32767 that is not a console unit (114).
void unit_check(statement &s, int32_t unit);

// Selects the FCB of a unit (none after a status).
vn_fcb *select_unit(statement &s, uint16_t unit);

// Selects the FCB named `name` (leading blanks skipped from the descriptor).
vn_fcb *select_by_name(statement &s, vn_chardesc *name);

// Whether the unit's name is `name`, ignoring case and blanks around it.
bool cmp_name(const vn_fcb &f, const char *name, int32_t name_len);

// Grows (or shrinks) the name block of the selected FCB to name_capacity;
// the FCB stays where it is.
void reallocate_fcb(statement &s, uint32_t name_capacity);

// Detaches the selected FCB: it keeps its unit for the report only.
void tag_fcb(vn_fcb &f);

// Gives the selected FCB the name, blanks around it removed.
void set_name(statement &s, const vn_chardesc *name);

// Selects unit 5, 6 or "*" and connects it to the console on first use.
void ensure_tty(statement &s, int32_t unit);

// Whether the program has a console (one is made for it when it has none).
bool ensure_console_open();

// Gives the selected FCB a buffer of buffer_size bytes (79 when none).
void alloc_buffer(statement &s);

// Sets callback I/O on a unit, or makes it write out after every record:
// statements of their own, answering with the status.
int32_t set_io_callback(statement &s, int32_t unit, io_callback read_fn, io_callback write_fn);
int32_t set_unbuffered(statement &s, int32_t unit);

// Buffer size for connections without BLOCKSIZE=: the working block size,
// or a fallback while the option block has not been passed yet.
int32_t working_block_size();

} // namespace vn
