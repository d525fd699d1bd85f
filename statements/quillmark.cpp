// Attaching a unit to an externally driven character device, and removing
// the mark again: calls of their own that report through their result and
// leave the library's status at 0.
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "core/status.h"
#include "core/units.h"
#include "vunowiod/connect.h"

namespace vn {

namespace {

// The unit to attach, selected: the console output unit, a new unit, or a
// device unit that exists. Returns 0 or the call's result code.
int32_t select_device_unit(statement &s, int32_t unit, uint32_t name_capacity, bool &created) {
    uint16_t number = uint16_t(unit);
    vn_fcb *f = select_unit(s, number);
    if (number == unit_console_out) {
        if (!f) ensure_tty(s, unit);
        f = s.unit;
        if (!f) return s.status ? s.status : st_attach_no_fcb;
        f->device |= device_char;
        return 0;
    }
    if (f) return (f->device & device_char) ? 0 : st_attach_not_device;
    f = create_fcb(s, number, name_capacity, nullptr);
    if (!f) return s.status ? s.status : st_attach_no_fcb;
    f->device = device_char;
    created = true;
    return 0;
}

int32_t attach_device(statement &s, int32_t unit, const vn_chardesc *name, int32_t list_mode,
                      uint16_t line_length) {
    // Inside a statement an attach would take that statement's unit away.
    if (s.unit) return st_in_progress;
    s.status = 0;
    // Unit numbers beyond the user and console units mean the internal file
    // or a detached FCB: never attachable.
    unit_check(s, unit);
    int32_t r = s.status;
    vn_chardesc n = name && name->addr && name->len > 0 ? *name : vn_chardesc{nullptr, 0};
    bool created = false;
    if (r == 0) r = select_device_unit(s, unit, uint32_t(n.len), created);
    if (r == 0) {
        vn_fcb *f = s.unit;
        f->carriage_control = list_mode == 0;
        f->console_read = 1;
        f->sequential = 1;
        f->formatted = fmt_formatted;
        f->line_length = line_length;
        f->device |= device_attached;
        set_name(s, &n);
        r = s.status;
        // Only a buffer made here gets the block size: an existing buffer
        // keeps the size it was allocated with.
        if (r == 0 && !f->buffer) {
            f->buffer_size = uint16_t(working_block_size());
            alloc_buffer(s);
            r = s.status;
        }
        // A unit without a buffer must never see a transfer.
        if (r != 0 && (created || !f->buffer)) tag_fcb(*f);
    }
    release_fcb(s);
    s.status = 0;
    return r;
}

int32_t detach_device(statement &s, int32_t unit) {
    // Looked up without selecting it, so that no statement loses its unit;
    // a status left by an earlier statement does not hide the unit.
    vn_fcb *f = find_unit(uint16_t(unit));
    if (!s.unit) s.status = 0;
    if (!f) return -1;
    f->device &= uint8_t(~device_attached);
    return 0;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_quillmark_open(int32_t unit, const vn_chardesc *name, int32_t list_mode,
                                  uint16_t line_length) {
    return attach_device(stmt, unit, name, list_mode, line_length);
}

VN_API int32_t _vn_quillmark_close(int32_t unit) { return detach_device(stmt, unit); }

} // extern "C"
