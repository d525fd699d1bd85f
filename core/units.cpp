// Unit table: lookup by unit and by name, creation, growth, detaching and
// deletion of file control blocks.
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "support/ctype.h"
#include "support/fchar.h"
#include "vunowiod/heap.h"
#include "vunowiod/statement.h"
#include "vunowiod/strings.h"

namespace vn {

namespace {

constexpr int32_t default_name_capacity = 64;
constexpr int64_t max_fcb_size = 0x7FFFFFFF;  // 2^31 - 1: too large

// Deletes every detached FCB except `keep`. A detached FCB's buffer is
// released with it: the closing code clears `buffer` when it frees one.
void purge_detached(const vn_fcb *keep) {
    vn_fcb *f = io.unit_list;
    while (f) {
        vn_fcb *next = f->next;
        if (f->unit == unit_detached && f != keep) {
            if (f->buffer) _vn_free(f->buffer);
            free_fcb(f);
        }
        f = next;
    }
}

} // namespace

// Unlinks f from the table and frees it. The error report must never reach
// a freed FCB, so error_fcb lets go of it here.
void free_fcb(vn_fcb *f) {
    for (vn_fcb **p = &io.unit_list; *p; p = &(*p)->next) {
        if (*p == f) {
            *p = f->next;
            break;
        }
    }
    if (io.error_fcb == f) io.error_fcb = nullptr;
    if (stmt.unit == f) stmt.unit = nullptr;
    _vn_free(f);
}

vn_fcb *create_fcb(uint16_t unit, uint32_t name_capacity, const vn_fcb *keep) {
    if (stmt.status != 0) return nullptr;
    int64_t size = int64_t(name_capacity ? name_capacity : default_name_capacity) + fcb_fixed_size;
    if (size >= max_fcb_size) {
        set_status(st_fcb_too_large);
        stmt.unit = nullptr;
        return nullptr;
    }
    purge_detached(keep);
    size_t bytes = fcb_alloc_bytes(uint32_t(size));
    auto *f = bytes < size_t(INT32_MAX) ? static_cast<vn_fcb *>(_vn_malloc(int32_t(bytes))) : nullptr;
    if (!f) {
        set_status(st_no_memory);
        stmt.unit = nullptr;
        return nullptr;
    }
    std::memset(f, 0, bytes);
    f->unit = unit;
    f->fcb_size = uint32_t(size);
    f->next = io.unit_list;
    io.unit_list = f;
    stmt.unit = f;
    return f;
}

vn_fcb *find_unit(uint16_t unit) {
    for (vn_fcb *f = io.unit_list; f; f = f->next)
        if (f->unit == unit && unit != unit_detached) return f;
    return nullptr;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_cmp_name(const char *name, int32_t name_len) {
    const vn_fcb *f = stmt.unit;
    if (!f) return 0;
    name_len = value_length(name, name_len);
    while (name_len > 0 && *name == ' ') {
        ++name;
        --name_len;
    }
    return strcmpr(f->name, f->name_length, name, name_len) ? 1 : 0;
}

VN_API void _vn_unit_check(int32_t unit) {
    uint16_t low = uint16_t(unit);
    if (unit >= 0 && unit <= max_user_unit) return;
    if (low == unit_console_in || low == unit_console_out) return;
    set_status(st_bad_unit);
}

VN_API vn_fcb *_vn_fndunit(uint16_t unit) {
    stmt.unit = stmt.status != 0 ? nullptr : find_unit(unit);
    return stmt.unit;
}

VN_API vn_fcb *_vn_fndname(vn_chardesc *name) {
    if (stmt.status != 0) return nullptr;
    while (name->len > 0 && *name->addr == ' ') {
        ++name->addr;
        --name->len;
    }
    stmt.unit = nullptr;
    // A detached FCB belongs to a failed statement: it is not connected, so
    // it answers to its name no more than to its unit.
    for (vn_fcb *f = io.unit_list; f; f = f->next) {
        if (f->unit == unit_detached) continue;
        stmt.unit = f;
        if (_vn_cmp_name(name->addr, name->len)) return f;
    }
    stmt.unit = nullptr;
    return nullptr;
}

VN_API vn_fcb *_vn_alocfcb(uint16_t unit, uint32_t name_capacity) {
    return create_fcb(unit, name_capacity, nullptr);
}

VN_API void _vn_reallocate_fcb(uint32_t name_capacity) {
    vn_fcb *old = stmt.unit;
    if (!old) return;
    vn_fcb *f = create_fcb(old->unit, name_capacity, old);
    if (!f) return;
    uint32_t size = f->fcb_size;
    vn_fcb *next = f->next;
    size_t n = fcb_alloc_bytes(old->fcb_size < size ? old->fcb_size : size);
    std::memcpy(f, old, n);
    f->fcb_size = size;
    f->next = next;
    f->name[vn::name_capacity(f)] = '\0';
    if (io.error_fcb == old) io.error_fcb = f;
    free_fcb(old);
    stmt.unit = f;
}

VN_API void _vn_delfcb(void) {
    if (stmt.unit) free_fcb(stmt.unit);
}

VN_API void _vn_tag_fcb(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    f->line_length = f->unit;
    f->unit = unit_detached;
}

VN_API void _vn_set_name(vn_chardesc *name) {
    vn_fcb *f = stmt.unit;
    if (!name || name->len <= 0 || !f) return;
    const char *s = name->addr;
    int32_t first = 0, end = name->len;
    while (first < end - 1 && is_space(uint8_t(s[first]))) ++first;
    while (end > first && (is_space(uint8_t(s[end - 1])) || s[end - 1] == '\0')) --end;
    int32_t len = end - first;
    if (len == 0) {
        set_status(st_blank_name);
        return;
    }
    // name_length is 16 bits, and the host reads a name up to its first
    // NUL: a longer name, or one with a NUL inside, would name another file.
    if (len > UINT16_MAX || std::memchr(s + first, '\0', size_t(len))) {
        set_status(st_open_failed);
        return;
    }
    if (fcb_fixed_size + uint32_t(len) > f->fcb_size) {
        _vn_reallocate_fcb(uint32_t(len));
        f = stmt.unit;
    }
    if (stmt.status != 0 || !f) return;
    std::memcpy(f->name, s + first, size_t(len));
    f->name[len] = '\0';
    f->name_length = uint16_t(len);
}


} // extern "C"
