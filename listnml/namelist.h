// NAMELIST statements: one group written or read within a list-directed
// statement already started on its unit.
#pragma once
#include <cstdint>

#include "core/statement.h"

namespace vn {

// Writes the group: " &NAME ", the items as name=values, " /".
void namelist_write(statement &s, const uint8_t *group, void *const *table);

// Finds the group in the input and reads its assignments up to its end.
void namelist_read(statement &s, const uint8_t *group, void *const *table);

} // namespace vn
