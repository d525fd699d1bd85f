// Attaching a unit to an externally driven character device, and removing
// the mark again: calls of their own that report through their result and
// leave the library's status at 0.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "vunowiod/connect.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// The unit to attach, selected: the console output unit, a new unit, or a
// device unit that exists. Returns 0 or the call's result code.
int32_t select_device_unit(int32_t unit, uint32_t name_capacity, bool &created) {
    uint16_t number = uint16_t(unit);
    vn_fcb *f = _vn_fndunit(number);
    if (number == unit_console_out) {
        if (!f) _vn_ensure_tty(unit);
        f = stmt.unit;
        if (!f) return stmt.status ? stmt.status : st_attach_no_fcb;
        f->device |= device_char;
        return 0;
    }
    if (f) return (f->device & device_char) ? 0 : st_attach_not_device;
    f = _vn_alocfcb(number, name_capacity);
    if (!f) return stmt.status ? stmt.status : st_attach_no_fcb;
    f->device = device_char;
    created = true;
    return 0;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_quillmark_open(int32_t unit, const vn_chardesc *name, int32_t list_mode,
                                  uint16_t line_length) {
    // Inside a statement an attach would take that statement's unit away.
    if (stmt.unit) return st_in_progress;
    stmt.status = 0;
    // Unit numbers beyond the user and console units mean the internal file
    // or a detached FCB: never attachable.
    _vn_unit_check(unit);
    int32_t r = stmt.status;
    vn_chardesc n = name && name->addr && name->len > 0 ? *name : vn_chardesc{nullptr, 0};
    bool created = false;
    if (r == 0) r = select_device_unit(unit, uint32_t(n.len), created);
    if (r == 0) {
        vn_fcb *f = stmt.unit;
        f->carriage_control = list_mode == 0;
        f->console_read = 1;
        f->sequential = 1;
        f->formatted = fmt_formatted;
        f->line_length = line_length;
        f->device |= device_attached;
        _vn_set_name(&n);
        f = stmt.unit;
        r = stmt.status;
        // Only a buffer made here gets the block size: an existing buffer
        // keeps the size it was allocated with.
        if (r == 0 && !f->buffer) {
            f->buffer_size = uint16_t(working_block_size());
            _vn_alloc_buffer();
            r = stmt.status;
        }
        // A unit without a buffer must never see a transfer.
        if (r != 0 && (created || !f->buffer)) _vn_tag_fcb();
    }
    _vn_release_fcb();
    stmt.status = 0;
    return r;
}

VN_API int32_t _vn_quillmark_close(int32_t unit) {
    // Looked up without selecting it, so that no statement loses its unit;
    // a status left by an earlier statement does not hide the unit.
    vn_fcb *f = find_unit(uint16_t(unit));
    if (!stmt.unit) stmt.status = 0;
    if (!f) return -1;
    f->device &= uint8_t(~device_attached);
    return 0;
}

} // extern "C"
