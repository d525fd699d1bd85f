// Unit table internals shared by the statements: the common statement
// start on a unit, and the buffer size of connections made without one.
#pragma once
#include <cstdint>
#include "core/fcb.h"

namespace vn {

// The start of every statement that names a unit: in-progress check, unit
// check, lookup, and (when asked) the console connection of units 5, 6 and
// "*". Returns the selected FCB, null when there is none or a status is set.
vn_fcb *begin_unit_statement(int32_t unit, bool connect_console);

// Creates an FCB for unit and makes it current (null with a status on
// failure). Detached FCBs other than `keep` are deleted first.
vn_fcb *create_fcb(uint16_t unit, uint32_t name_capacity, const vn_fcb *keep);

// Unlinks an FCB from the table and frees it (not its buffer).
void free_fcb(vn_fcb *f);

// The FCB of a unit without selecting it (detached FCBs never answer).
vn_fcb *find_unit(uint16_t unit);

// Buffer size for connections without BLOCKSIZE=: the working block size,
// or a fallback while the option block has not been passed yet.
int32_t working_block_size();

} // namespace vn
