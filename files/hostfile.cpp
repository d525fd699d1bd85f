// Host file layer: opening the current unit's file (named, temporary or a
// device), closing, positioning, size, reading, writing, deleting, cutting.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/held_bytes.h"
#include "files/hostfile.h"
#include "host/host.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

bool is_standard_handle(host::handle h) {
    using host::std_stream;
    for (std_stream s : {std_stream::input, std_stream::output, std_stream::error})
        if (h == host::std_handle(s)) return true;
    return h == io.std_in || h == io.std_out || h == io.std_err;
}

// A temporary file's full name must fit here, else its creation fails (16520).
constexpr uint32_t temp_name_size = 1024;

constexpr uint8_t text_eof = 0x1A;

host::file_share share_of(uint8_t action) {
    switch (action & action_share_mask) {
    case share_deny_none: return host::file_share::read_write;
    case share_deny_write: return host::file_share::read;
    case share_deny_read: return host::file_share::write;
    default: return host::file_share::none;  // DENYBOTH, no code, and codes OPEN never makes
    }
}

struct open_error {
    uint32_t error;
    int32_t status;
};

constexpr open_error open_errors[] = {
    {host::err_file_not_found, st_file_not_found},
    {host::err_sharing_violation, st_sharing_violation},
    {host::err_invalid_share_name, st_sharing_violation},
    {host::err_file_exists, st_file_exists},
    {host::err_already_exists, st_file_exists},
    {host::err_too_many_open, st_no_file_handles},
};

int32_t open_status(uint32_t error) {
    for (const auto &e : open_errors)
        if (e.error == error) return e.status;
    return st_open_failed;
}

void open_temporary(statement &s, vn_fcb *f) {
    f->scratch = 1;
    char path[temp_name_size];
    host::open_result r = host::create_temp_file("tmp", host::file_share::read, path, sizeof path);
    if (!r.h) {
        f->handle = 0;
        s.fail(st_open_failed);
        return;
    }
    vn_chardesc name{path, int32_t(std::strlen(path))};
    set_name(s, &name);
    if (!s.ok()) {
        // A file the unit cannot name would never be deleted.
        host::close_file(r.h);
        host::delete_file(path);
        return;
    }
    f->handle = r.h;
}

void open_named(statement &s, vn_fcb *f, const open_flags &flags) {
    check_device_names(s);
    if (!s.ok()) return;
    bool read_only = f->action != 0 && !(f->action & action_write);
    auto access = read_only ? host::file_access::read : host::file_access::read_write;
    auto disposition = flags.old_file   ? host::file_disposition::must_exist
                       : flags.new_file ? host::file_disposition::must_not_exist
                                        : host::file_disposition::open_or_create;
    host::file_share share = share_of(f->action);
    bool temporary = f->scratch != 0;
    host::open_result r = host::open_file(f->name, access, share, disposition, temporary);
    if (!r.h && r.error == host::err_write_protect && !read_only && f->action == 0) {
        f->action = action_read;
        r = host::open_file(f->name, host::file_access::read, share, disposition, temporary);
        f->handle = r.h;
        if (!r.h) s.fail(st_open_failed);
    } else {
        f->handle = r.h;
        if (!r.h) {
            s.fail(open_status(r.error));
            if (r.error == host::err_file_not_found) f->name_length = 0;
        }
    }
    if (f->handle && host::is_char_device(f->handle)) f->device |= device_char;
}

} // namespace

int32_t write_at(vn_fcb *f, int32_t offset, const void *data, uint32_t n) {
    if (write_held_bytes(f) != 0) return -1;
    if (host::seek(f->handle, offset, host::seek_origin::begin) != offset) return -1;
    return host::write(f->handle, data, n) == int32_t(n) ? 0 : -1;
}

int32_t read_at(vn_fcb *f, int32_t offset, void *data, uint32_t n) {
    if (write_held_bytes(f) != 0) return -1;
    if (host::seek(f->handle, offset, host::seek_origin::begin) != offset) return -1;
    return host::read_file(f->handle, data, n);
}

void open_unit_file(statement &s, const open_flags *flags) {
    vn_fcb *f = s.unit;
    if (!s.ok() || !f) return;
    const open_flags none{};
    const open_flags &fl = flags ? *flags : none;
    if (f->name_length == 0 && !fl.old_file) open_temporary(s, f);
    else open_named(s, f, fl);
}

int32_t reopen_unit(vn_fcb *f, bool for_writing) {
    if (!f || write_held_bytes(f) != 0) return 1;
    auto access = for_writing ? host::file_access::read_write : host::file_access::read;
    host::open_result r = host::open_file(f->name, access, host::file_share::read_write,
                                          host::file_disposition::must_exist, false);
    f->handle = r.h;
    return r.h ? 0 : 1;
}

int32_t close_unit_file(vn_fcb *f) {
    if (!f) return 1;
    // The standard handles belong to the process and are never closed. A
    // device opened by name has a handle of its own and is closed like a
    // file: left open, it would leak, and a serial port would refuse the
    // next OPEN.
    if (f->handle == 0 || is_standard_handle(f->handle)) return 0;
    const bool held_written = write_held_bytes(f) == 0;
    drop_held_bytes(f);
    bool closed = host::close_file(f->handle) && held_written;
    f->handle = 0;  // the number may be given out again: never close it twice
    return closed ? 0 : 1;
}

int32_t seek_unit(vn_fcb *f, int32_t offset, uint32_t origin) {
    constexpr host::seek_origin origins[] = {host::seek_origin::begin, host::seek_origin::current,
                                             host::seek_origin::end};
    if (!f) return -1;
    if (f->device != 0) return 0;
    if (origin >= std::size(origins) || write_held_bytes(f) != 0) return -1;
    int64_t pos = host::seek(f->handle, offset, origins[origin]);
    // buffer_file_pos has 32 bits: a position beyond it cannot be told.
    if (pos < 0 || pos > INT32_MAX) return -1;
    f->buffer_file_pos = int32_t(pos);
    return f->buffer_file_pos;
}

uint32_t unit_file_size(vn_fcb *f) {
    if (!f) return 0;
    // Held bytes that cannot be written leave the size of what is there.
    write_held_bytes(f);
    int64_t n = host::file_size(f->handle);
    if (n < 0) return 0;
    return n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
}

int32_t read_unit(vn_fcb *f) {
    if (!f || !f->buffer || write_held_bytes(f) != 0) return -1;
    int32_t n = f->console_read ? host::console_read(f->handle, f->buffer, f->buffer_size)
                                : host::read_file(f->handle, f->buffer, f->buffer_size);
    if (n <= 0) return n < 0 ? -1 : 0;
    // A text file ends at its first end-of-file character, as DOS tools left
    // them. Only the count is cut: stepping back over bytes the unit wrote
    // takes the rest of the window from the buffer.
    if ((f->formatted & fmt_formatted) && f->sequential && f->device == 0) {
        if (const void *eof = std::memchr(f->buffer, text_eof, size_t(n)))
            n = int32_t(static_cast<const uint8_t *>(eof) - f->buffer);
    }
    return n;
}

int32_t write_unit(vn_fcb *f, uint32_t count) {
    // Never more than the buffer holds, whatever the count says.
    if (!f || !f->buffer || count > f->buffer_size || write_held_bytes(f) != 0) return -1;
    return host::write(f->handle, f->buffer, count) == int32_t(count) ? 0 : -1;
}

int32_t delete_unit_file(vn_fcb *f) {
    if (!f) return 1;
    return host::delete_file(f->name) ? 0 : 1;
}

void cut_file(statement &s, vn_fcb *f, int32_t size) {
    // The host position moves, buffer_file_pos does not: the record layer
    // cuts behind its window and keeps it.
    if (!f || size < 0 || write_held_bytes(f) != 0 || host::seek(f->handle, size, host::seek_origin::begin) != size ||
        !host::set_end_of_file(f->handle))
        s.fail(st_truncate_failed);
}

} // namespace vn


using namespace vn;

extern "C" {

VN_API void _vnsure_the_file(vn_open_flags *flags) { open_unit_file(stmt, flags); }
VN_API int32_t _vn_7_open(int8_t for_writing) { return reopen_unit(stmt.unit, for_writing != 0); }
VN_API int32_t _vn___close(void) { return close_unit_file(stmt.unit); }
VN_API int32_t _vn__lseek(int32_t offset, uint32_t origin) { return seek_unit(stmt.unit, offset, origin); }
VN_API uint32_t _vn__lsize(void) { return unit_file_size(stmt.unit); }
VN_API int32_t _vn_7_read(void) { return read_unit(stmt.unit); }
VN_API int32_t _vn_7_write(uint32_t count) { return write_unit(stmt.unit, count); }
VN_API int32_t _vn__unlink(void) { return delete_unit_file(stmt.unit); }
VN_API void _vn_chopfil(int32_t size) { cut_file(stmt, stmt.unit, size); }

} // extern "C"
