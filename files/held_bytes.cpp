// Write-behind of a unit's window: the bytes of a write-out past its last
// write-block boundary, held until the next write-out continues them.
#include "files/held_bytes.h"

#include <cstring>

#include "core/status.h"
#include "files/buffer.h"
#include "host/host.h"
#include "vunowiod/heap.h"

namespace vn {

namespace {

constexpr uint32_t block = host::write_block;

// A unit written out record by record wants each record in the file, and a
// device's bytes go out as they come. A window of a block less one (the
// largest a file's buffer has) completes the held bytes to a block at each
// write-out; with a smaller one they would grow into a second buffer.
bool may_hold(const vn_fcb *f) {
    return f->device == 0 && !f->unbuffered && flows_through(f) && f->buffer_size >= block - 1;
}

// 0, or the status of the step that failed.
int32_t write_exactly(const vn_fcb *f, int64_t offset, const uint8_t *data, uint32_t n) {
    if (host::seek(f->handle, offset, host::seek_origin::begin) != offset) return st_seek_failed;
    return n == 0 || host::write(f->handle, data, n) == int32_t(n) ? st_ok : st_write_failed;
}

// The block of the held bytes; null when the heap has none, and then
// nothing is held.
uint8_t *held_block(vn_fcb *f) {
    if (!f->held) f->held = static_cast<uint8_t *>(_vn_malloc(int32_t(block)));
    return f->held;
}

} // namespace

void drop_held_bytes(vn_fcb *f) {
    if (f->held) _vn_free(f->held);
    f->held = nullptr;
    f->held_count = 0;
}

int32_t write_held_bytes(vn_fcb *f) {
    if (!f || !f->held) return 0;
    if (f->held_count > 0) {
        const int64_t at = host::seek(f->handle, 0, host::seek_origin::current);
        if (at < 0 || write_exactly(f, f->held_file_pos, f->held, f->held_count) != st_ok ||
            host::seek(f->handle, at, host::seek_origin::begin) != at)
            return -1;
    }
    drop_held_bytes(f);
    return 0;
}

int32_t write_window(vn_fcb *f, int32_t offset, uint32_t count) {
    const bool continues = f->held_count > 0 && int64_t(f->held_file_pos) + f->held_count == offset;
    if (!continues && write_held_bytes(f) != 0) return st_write_failed;
    const uint8_t *p = f->buffer;
    int64_t at = offset;
    uint32_t n = count;
    if (continues) {
        // The window's first bytes complete the held block.
        const uint32_t k = n < block - f->held_count ? n : block - f->held_count;
        std::memcpy(f->held + f->held_count, p, k);
        f->held_count += k;
        p += k;
        at += k;
        n -= k;
        if (f->held_count < block) return st_ok;
        if (const int32_t st = write_exactly(f, f->held_file_pos, f->held, block)) {
            f->held_count -= k;
            return st;
        }
        f->held_count = 0;
    }
    const int64_t end = at + n;
    const int64_t boundary = end - end % block;
    uint8_t *held = boundary >= at && end > boundary && may_hold(f) ? held_block(f) : nullptr;
    const int64_t written_end = held ? boundary : end;
    // After a block of held bytes, the window's own bytes may all be held.
    if (written_end > at || !continues)
        if (const int32_t st = write_exactly(f, at, p, uint32_t(written_end - at))) return st;
    if (held) {
        f->held_count = uint32_t(end - boundary);
        f->held_file_pos = int32_t(boundary);
        std::memcpy(held, p + (boundary - at), f->held_count);
    } else if (f->held) {
        drop_held_bytes(f);
    }
    return st_ok;
}

} // namespace vn
