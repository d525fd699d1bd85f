// Editing one output element under a data edit descriptor: the dispatch of
// the formatted transfer calls, which list-directed output shares.
#pragma once
#include <cstdint>
#include "format/fmt_code.h"
#include "format/item.h"

namespace vn {

struct out_element {
    item_type type;        // of the element; of the part, for a complex item
    const uint8_t *bytes;  // as stored, little-endian
    uint32_t length;       // bytes; the character length of a character element
};

// Writes the element's field into the current record under d (the gap
// left by positioning is filled first). Does nothing once a status is set.
void edit_element(const fmt_descriptor &d, const out_element &e);

} // namespace vn
