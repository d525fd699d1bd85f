// List-directed output: the branch the WRITE transfer calls take for a
// statement without a format, and the flag namelist output sets for it.
#pragma once
#include <cstdint>
#include "core/item.h"
#include "core/statement.h"

namespace vn {

// Set only while a NAMELIST statement runs: values are separated by commas,
// and a record broken at the margin starts with a blank. Library-wide, not
// statement state: namelist output sets and clears it, a statement start
// does not touch it.
inline uint8_t value_separator = 0;

// One transfer call's elements.
struct list_item {
    item_type type;        // of an element; of each part of a complex element
    bool complex;          // two parts of `length` bytes, real part first
    const uint8_t *first;
    uint32_t length;       // bytes of an element (of a part, for a complex item)
    uint32_t count;        // elements
};

// Writes the elements list-directed into the current record; the item type
// flags are already set. The status tells the outcome.
void list_out_item(statement &s, const list_item &item);

// Ends the record when a value n characters wide would pass the margin at
// the current column; true when it did.
bool margin_check(statement &s, int32_t n);

} // namespace vn
