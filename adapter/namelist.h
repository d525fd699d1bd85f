// NAMELIST statements: the group's objects, which the compiled code
// announces one call each before the statement's start, carried out as
// this runtime's one-call namelist WRITE or READ.
#pragma once
#include <cstdint>

#include "adapter/abi.h"

namespace vg {

enum class namelist_direction { write, read };

// At the statement's start: the objects announced for block are its
// group; an object announced after this begins the next statement's (a
// block's address is used again when the statement runs again).
void close_namelist_group(const transfer_block &block);

// Runs the NAMELIST WRITE or READ of block over the objects announced for
// it, and forgets them; returns this runtime's status.
int32_t run_namelist(const transfer_block &block, namelist_direction direction);

} // namespace vg
