// NAMELIST statements: the group's objects, which the compiled code
// announces one call each before the statement's start, carried out as
// this runtime's one-call namelist WRITE or READ.
#pragma once
#include <cstdint>

#include "adapter/abi.h"

namespace vg {

enum class namelist_direction { write, read };

// Runs the NAMELIST WRITE or READ of block over the objects announced for
// it, and forgets them; returns this runtime's status.
int32_t run_namelist(const transfer_block &block, namelist_direction direction);

} // namespace vg
