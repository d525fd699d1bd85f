// Escaped-byte records (layout byte 0xFC): data bytes in, and the skip to
// a record's end byte.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// Takes n data bytes of the record into dest. An unescaped end byte is
// stored, the record is then over, and the status becomes 22620.
void get_escaped(statement &s, vn_fcb *f, uint8_t *dest, uint32_t n);

// Puts n data bytes into the record, 0xFC and 0xFE each escaped by 0xFC.
void put_escaped(statement &s, const void *src, uint32_t n);

// Passes the rest of the record and its end byte; end of file stops it.
void skip_escaped_record(statement &s, vn_fcb *f);

} // namespace vn
