// Reading a few bytes of a unit's file beside its buffer: the host read is
// pointed at a caller's area for one call.
#include "statements/file_peek.h"

#include "core/fcb.h"
#include "files/hostfile.h"

namespace vn {

int32_t peek_file(vn_fcb *f, int32_t offset, uint8_t *area, uint16_t n) {
    // A device's bytes, once read, are gone: it is never peeked at.
    if (!f || f->device) return -1;
    if (n == 0) return 0;
    uint8_t *buffer = f->buffer;
    const uint32_t size = f->buffer_size;
    int32_t file_pos = f->buffer_file_pos;
    uint8_t formatted = f->formatted;
    f->buffer = area;
    f->buffer_size = n;
    // The host read cuts a formatted file at its first 0x1A, which is just
    // what the caller may be looking for.
    f->formatted &= uint8_t(~fmt_formatted);
    int32_t got = seek_unit(f, offset, 0) == offset ? read_unit(f) : -1;
    f->buffer = buffer;
    f->buffer_size = size;
    f->buffer_file_pos = file_pos;
    f->formatted = formatted;
    return got;
}

} // namespace vn
