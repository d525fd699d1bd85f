// Unit table: lookup by unit and by name, creation, growth of the name,
// the buffer, detaching and deletion of file control blocks.
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "support/ctype.h"
#include "support/fchar.h"
#include "support/heap.h"
#include "vunowiod/heap.h"
#include "vunowiod/statement.h"
#include "vunowiod/strings.h"

namespace vn {

namespace {

constexpr int32_t default_name_capacity = 64;
constexpr int64_t max_fcb_size = 0x7FFFFFFF;  // 2^31 - 1: too large

// Deletes every detached FCB except `keep`. A detached FCB's buffer is
// released with it: the closing code clears `buffer` when it frees one.
void purge_detached(statement &s, const vn_fcb *keep) {
    vn_fcb *f = io.unit_list;
    while (f) {
        vn_fcb *next = f->next;
        if (f->unit == unit_detached && f != keep) {
            if (f->buffer) _vn_free(f->buffer);
            free_fcb(s, f);
        }
        f = next;
    }
}

// The fcb_size for a name capacity, 0 with 16536 when it would be too large.
uint32_t fcb_size_for(statement &s, uint32_t name_capacity) {
    int64_t size = int64_t(name_capacity ? name_capacity : default_name_capacity) + fcb_fixed_size;
    if (size < max_fcb_size) return uint32_t(size);
    s.fail(st_fcb_too_large);
    return 0;
}

// A zeroed name block for fcb_size `size`; null when the heap would have
// refused the FCB and the name as one block.
char *new_name_block(uint32_t size) {
    if (fcb_alloc_bytes(size) >= heap_max_request) return nullptr;
    size_t bytes = name_block_bytes(size);
    auto *name = static_cast<char *>(_vn_malloc(int32_t(bytes)));
    if (name) std::memset(name, 0, bytes);
    return name;
}

} // namespace

// Unlinks f from the table and frees it. The error report must never reach
// a freed FCB, so error_fcb lets go of it here.
void free_fcb(statement &s, vn_fcb *f) {
    for (vn_fcb **p = &io.unit_list; *p; p = &(*p)->next) {
        if (*p == f) {
            *p = f->next;
            break;
        }
    }
    if (io.error_fcb == f) io.error_fcb = nullptr;
    if (s.unit == f) s.unit = nullptr;
    discard_fcb(f);
}

void discard_fcb(vn_fcb *f) {
    if (f->held) _vn_free(f->held);
    _vn_free(f->name);
    _vn_free(f);
}

vn_fcb *create_fcb(statement &s, uint16_t unit, uint32_t name_capacity, const vn_fcb *keep) {
    if (!s.ok()) return nullptr;
    const uint32_t size = fcb_size_for(s, name_capacity);
    if (size == 0) {
        s.unit = nullptr;
        return nullptr;
    }
    purge_detached(s, keep);
    char *name = new_name_block(size);
    auto *f = name ? static_cast<vn_fcb *>(_vn_malloc(int32_t(sizeof(vn_fcb)))) : nullptr;
    if (!f) {
        if (name) _vn_free(name);
        s.fail(st_no_memory);
        s.unit = nullptr;
        return nullptr;
    }
    std::memset(f, 0, sizeof(vn_fcb));
    f->name = name;
    f->unit = unit;
    f->fcb_size = size;
    f->next = io.unit_list;
    io.unit_list = f;
    s.unit = f;
    return f;
}

vn_fcb *find_unit(uint16_t unit) {
    for (vn_fcb *f = io.unit_list; f; f = f->next)
        if (f->unit == unit && unit != unit_detached) return f;
    return nullptr;
}

bool cmp_name(const vn_fcb &f, const char *name, int32_t name_len) {
    name_len = value_length(name, name_len);
    while (name_len > 0 && *name == ' ') {
        ++name;
        --name_len;
    }
    return strcmpr(f.name, f.name_length, name, name_len);
}

void unit_check(statement &s, int32_t unit) {
    uint16_t low = uint16_t(unit);
    if (unit >= 0 && unit <= max_user_unit) return;
    if (low == unit_console_in || low == unit_console_out) return;
    s.fail(st_bad_unit);
}

vn_fcb *select_unit(statement &s, uint16_t unit) {
    s.unit = s.ok() ? find_unit(unit) : nullptr;
    return s.unit;
}

vn_fcb *select_by_name(statement &s, vn_chardesc *name) {
    if (!s.ok()) return nullptr;
    while (name->len > 0 && *name->addr == ' ') {
        ++name->addr;
        --name->len;
    }
    s.unit = nullptr;
    // A detached FCB belongs to a failed statement: it is not connected, so
    // it answers to its name no more than to its unit.
    for (vn_fcb *f = io.unit_list; f; f = f->next) {
        if (f->unit == unit_detached) continue;
        if (cmp_name(*f, name->addr, name->len)) return s.unit = f;
    }
    return nullptr;
}

// A growth is a creation that keeps this FCB where it is in memory: the
// detached ones go as at every creation, the grown FCB goes to the head of
// the table as a new one would, and a failure deselects the unit as a
// failed creation does.
void reallocate_fcb(statement &s, uint32_t name_capacity) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    const uint32_t size = fcb_size_for(s, name_capacity);
    if (size == 0) {
        s.unit = nullptr;
        return;
    }
    purge_detached(s, f);
    char *name = new_name_block(size);
    if (!name) {
        s.fail(st_no_memory);
        s.unit = nullptr;
        return;
    }
    std::memcpy(name, f->name, name_block_bytes(f->fcb_size < size ? f->fcb_size : size));
    _vn_free(f->name);
    f->name = name;
    f->fcb_size = size;
    f->name[vn::name_capacity(f)] = '\0';
    for (vn_fcb **p = &io.unit_list; *p; p = &(*p)->next) {
        if (*p == f) {
            *p = f->next;
            break;
        }
    }
    f->next = io.unit_list;
    io.unit_list = f;
}

void alloc_buffer(statement &s) {
    vn_fcb *f = s.unit;
    if (!f) return;
    f->buffer = nullptr;
    if (!s.ok()) return;
    // A window of no bytes could never move: refused like a failed allocation.
    f->buffer = f->buffer_size ? static_cast<uint8_t *>(_vn_malloc(f->buffer_size)) : nullptr;
    if (!f->buffer) s.fail(st_no_memory);
}

void tag_fcb(vn_fcb &f) {
    f.line_length = f.unit;
    f.unit = unit_detached;
}

void set_name(statement &s, const vn_chardesc *name) {
    vn_fcb *f = s.unit;
    if (!name || name->len <= 0 || !f) return;
    const char *text = name->addr;
    int32_t first = 0, end = name->len;
    while (first < end - 1 && is_space(uint8_t(text[first]))) ++first;
    while (end > first && (is_space(uint8_t(text[end - 1])) || text[end - 1] == '\0')) --end;
    int32_t len = end - first;
    if (len == 0) {
        s.fail(st_blank_name);
        return;
    }
    // name_length is 16 bits, and the host reads a name up to its first
    // NUL: a longer name, or one with a NUL inside, would name another file.
    if (len > UINT16_MAX || std::memchr(text + first, '\0', size_t(len))) {
        s.fail(st_open_failed);
        return;
    }
    if (fcb_fixed_size + uint32_t(len) > f->fcb_size) reallocate_fcb(s, uint32_t(len));
    if (!s.ok()) return;
    std::memcpy(f->name, text + first, size_t(len));
    f->name[len] = '\0';
    f->name_length = uint16_t(len);
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_cmp_name(const char *name, int32_t name_len) {
    return stmt.unit && cmp_name(*stmt.unit, name, name_len) ? 1 : 0;
}

VN_API void _vn_unit_check(int32_t unit) { unit_check(stmt, unit); }

VN_API vn_fcb *_vn_fndunit(uint16_t unit) { return select_unit(stmt, unit); }

VN_API vn_fcb *_vn_fndname(vn_chardesc *name) { return select_by_name(stmt, name); }

VN_API vn_fcb *_vn_alocfcb(uint16_t unit, uint32_t name_capacity) {
    return create_fcb(stmt, unit, name_capacity, nullptr);
}

VN_API void _vn_reallocate_fcb(uint32_t name_capacity) { reallocate_fcb(stmt, name_capacity); }

VN_API void _vn_delfcb(void) {
    if (stmt.unit) free_fcb(stmt, stmt.unit);
}

VN_API void _vn_tag_fcb(void) {
    if (stmt.unit) tag_fcb(*stmt.unit);
}

VN_API void _vn_set_name(vn_chardesc *name) { set_name(stmt, name); }

VN_API void _vn_alloc_buffer(void) { alloc_buffer(stmt); }

} // extern "C"
