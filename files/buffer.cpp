// Record buffers: allocating a unit's buffer, loading and writing out its
// window, byte transfers through it, and the switch between reading and writing.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "host/host.h"
#include "vunowiod/heap.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// A callback unit's read function reports what it stored. 0 means the
// program has no more input: end of file, as on a host file. A negative
// result, or one above the buffer's size (the function claims bytes the
// buffer cannot hold), is a failed read: nothing of it is used.
void load_from_callback(vn_fcb *f) {
    f->buffer_count = 0;
    if (!f->read_callback) {
        set_status(st_callback_missing);
        return;
    }
    int32_t n = f->read_callback(f->unit, f->buffer, f->buffer_size);
    if (n < 0 || n > int32_t(f->buffer_size)) {
        set_status(st_read_failed);
    } else if (n == 0) {
        f->eof_state = eof_at_end;
        set_status(st_end_of_file);
    } else {
        f->buffer_count = uint16_t(n);
    }
}

void show_prompt(const vn_fcb *f) {
    if (!f->console_read || !io.console_mode || _vn__prompt.len <= 0 || !_vn__prompt.addr) return;
    host::write(io.std_out, _vn__prompt.addr, uint32_t(_vn__prompt.len));
}

void load_from_host(vn_fcb *f) {
    show_prompt(f);
    f->buffer_count = 0;
    if (_vn__lseek(f->buffer_file_pos, 0) < 0) {
        set_status(st_read_failed);
        return;
    }
    int32_t n = _vn_7_read();
    if (n < 0) {
        set_status(st_read_failed);
        return;
    }
    f->buffer_count = uint16_t(n);
    if (f->buffer_count > f->buffer_pos) return;
    f->eof_state = eof_at_end;
    set_status(st_end_of_file);
    if (f->transparent) {
        f->buffer_file_pos = -1;
        f->record_number = f->record_number == 1 ? f->record_pos : f->record_number - 1;
    }
}

} // namespace

void write_out_and_advance(vn_fcb *f) { f->buffer_file_pos += int32_t(_vn_write_buffer()); }

void write_out_keeping_position(statement &s, vn_fcb *f) {
    if (!f->buffer_dirty) return;
    if (f->device != 0) return write_out_and_advance(f);
    const uint16_t count = f->buffer_count, pos = f->buffer_pos;
    const eof_mark eof = f->eof_state;
    _vn_write_buffer();
    if (!s.ok()) return;
    f->buffer_count = count;
    f->buffer_pos = pos;
    f->eof_state = eof;
}

void put_bytes(vn_fcb *f, const uint8_t *src, uint32_t n) {
    if (!flows_through(f)) {
        // The end of a direct record is checked at every byte.
        for (uint32_t i = 0; i < n; ++i) _vn_put_byte(src[i]);
        return;
    }
    if (n == 0 || stmt.status != 0) return;
    if (!f->buffer) return set_status(st_write_failed);
    while (n > 0) {
        if (f->buffer_pos >= f->buffer_size) {
            _vn_next_wr_buffer();
            if (stmt.status != 0) return;
        }
        const uint32_t room = uint32_t(f->buffer_size - f->buffer_pos);
        const uint32_t k = room < n ? room : n;
        std::memcpy(f->buffer + f->buffer_pos, src, k);
        f->buffer_pos = uint16_t(f->buffer_pos + k);
        f->record_pos += int32_t(k);
        f->buffer_dirty = 1;
        if (f->buffer_count < f->buffer_pos) f->buffer_count = f->buffer_pos;
        src += k;
        n -= k;
    }
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API vn_chardesc _vn__prompt = {nullptr, 0};

VN_API void _vn_alloc_buffer(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    f->buffer = nullptr;
    if (stmt.status != 0) return;
    // A window of no bytes could never move: refused like a failed allocation.
    f->buffer = f->buffer_size ? static_cast<uint8_t *>(_vn_malloc(f->buffer_size)) : nullptr;
    if (!f->buffer) set_status(st_no_memory);
}

VN_API uint32_t _vn_write_buffer(void) {
    vn_fcb *f = stmt.unit;
    if (!f || !f->buffer_dirty) return 0;
    uint32_t written = 0;
    if (is_callback_unit(f)) {
        if (!f->write_callback) set_status(st_callback_missing);
        else if (f->write_callback(f->unit, f->buffer, f->buffer_count) < 0) set_status(st_write_failed);
    } else if (_vn__lseek(f->buffer_file_pos, 0) < 0) {
        set_status(st_seek_failed);
    } else if (_vn_7_write(f->buffer_count) != 0) {
        set_status(st_write_failed);
    } else {
        written = f->buffer_count;
    }
    f->buffer_count = 0;
    f->buffer_pos = 0;
    f->buffer_dirty = 0;
    f->eof_state = eof_none;
    return written;
}

VN_API void _vn_read_buffer(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return;
    if (!f->buffer) {
        set_status(st_read_failed);
        return;
    }
    if (f->eof_state != eof_none) {
        f->eof_state = eof_at_end;
        f->buffer_count = 0;
        set_status(st_end_of_file);
    } else if (is_callback_unit(f)) {
        load_from_callback(f);
    } else {
        load_from_host(f);
    }
    f->buffer_dirty = 0;
}

VN_API void _vn_next_buffer(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return;
    uint16_t consumed = f->buffer_count;
    uint32_t written = _vn_write_buffer();
    f->buffer_pos = 0;
    f->buffer_file_pos += int32_t(written ? written : consumed);
    _vn_read_buffer();
}

VN_API void _vn_next_wr_buffer(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return;
    _vn_write_buffer();
    f->buffer_file_pos += f->buffer_size;
    f->buffer_count = 0;
    f->buffer_pos = 0;
    if (stmt.status != 0 || !(f->formatted & fmt_reread_written)) return;
    // Stepping back re-read this part of the file: what follows the written
    // bytes is still there and must survive the window's write-out.
    f->formatted &= uint8_t(~fmt_reread_written);
    _vn_read_buffer();
    stmt.status = 0;
    f->eof_state = eof_none;
}

VN_API int32_t _vn_get_byte(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return -1;
    if (byte_at_hand(f)) return take_byte(f);
    if (!f->buffer) {
        set_status(st_read_failed);
        return -1;
    }
    if (!flows_through(f)) {
        set_status(st_end_of_record);
        return 0;
    }
    _vn_next_buffer();
    if (stmt.status != 0) return -1;
    return take_byte(f);
}

VN_API void _vn_put_byte(uint8_t c) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0) return;
    if (!f->buffer) {
        set_status(st_write_failed);
        return;
    }
    if (!flows_through(f)) {
        if (f->record_pos >= f->record_length) {
            set_status(st_end_of_record);
            return;
        }
    } else {
        if (f->buffer_pos >= f->buffer_size) {
            _vn_next_wr_buffer();
            if (stmt.status != 0) return;
        }
        if (f->buffer_count <= f->buffer_pos) f->buffer_count = uint16_t(f->buffer_pos + 1u);
    }
    f->buffer[f->buffer_pos] = c;
    f->buffer_pos = uint16_t(f->buffer_pos + 1u);
    f->record_pos += 1;
    f->buffer_dirty = 1;
}

VN_API void _vn_set_read_mode(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    if (f->action != 0 && !(f->action & action_read)) set_status(st_read_failed);
    if (stmt.status != 0) return;
    f->position = 0;
    if (f->last_op == op_write) write_out_and_advance(f);
    f->last_op = op_read;
}

VN_API void _vn_set_write_mode(void) {
    vn_fcb *f = stmt.unit;
    if (!f) return;
    if (f->action != 0 && !(f->action & action_write)) set_status(st_write_failed);
    if (stmt.status != 0) return;
    f->position = 0;
    if (f->last_op != op_write) {
        _vn_truncate();
        if (f->device != 0) {
            f->eof_state = eof_none;
            f->buffer_count = 0;
            f->buffer_pos = 0;
        } else {
            if (f->buffer_pos == f->buffer_size) {
                _vn_write_buffer();
                f->buffer_file_pos += f->buffer_size;
                f->buffer_pos = 0;
            }
            f->buffer_count = f->buffer_pos;
        }
    }
    f->last_op = op_write;
}

VN_API void _vn_truncate(void) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0 || f->device != 0) return;
    if (f->sequential) {
        int64_t cut = int64_t(f->buffer_file_pos) + f->buffer_pos;
        f->buffer_count = f->buffer_pos;
        if (int64_t(_vn__lsize()) > cut) _vn_chopfil(int32_t(cut));
        return;
    }
    int64_t m = int64_t(f->record_number) + ((f->direct & direct_headerless) || f->transparent ? 0 : 1);
    if (m >= f->file_records) return;
    int64_t cut = int64_t(f->record_length) * m;
    if (cut < 0 || cut > INT32_MAX) {
        set_status(st_truncate_failed);
        return;
    }
    f->file_records = int32_t(m);
    // Only the loaded bytes at or after the cut are dropped: a cut beyond
    // the window leaves its count alone, one before it empties the window.
    if (f->buffer_file_pos >= 0) {
        int64_t keep = cut - f->buffer_file_pos;
        if (keep < 0) keep = 0;
        if (keep < f->buffer_count) f->buffer_count = uint16_t(keep);
    }
    _vn_chopfil(int32_t(cut));
}

VN_API int32_t _vn_flush_unit(int32_t unit) {
    if (vn_fcb *f = begin_unit_statement(unit, true)) write_out_and_advance(f);
    _vn_release_fcb();
    return stmt.status;
}

} // extern "C"
