// Test helper: a unit connected the way OPEN leaves it (fields, host file,
// buffer, a direct file's header record), and the frame of a statement.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "support/fcb_setup.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vntest {

struct record_unit {
    unit_spec file;                // name, action, access and form; leave buffer_size 0
    uint8_t carriage_control = 0;  // 1: FORTRAN
    uint16_t buffer_size = 1024;
    int32_t record_length = 0;     // RECL of a direct unit
};

// Connects the unit and releases it; null (with the status) on failure.
inline vn_fcb *connect(const record_unit &s) {
    vn_fcb *f = open_unit(s.file);
    if (!f || vn::stmt.status != 0) return nullptr;
    f->carriage_control = s.carriage_control;
    f->line_length = 80;
    f->position = 1;
    f->buffer_size = s.buffer_size;
    int32_t size = int32_t(_vn__lsize());
    if (f->direct & vn::direct_access) {
        f->record_length = f->transparent ? 1 : s.record_length;
        f->buffer_file_pos = -1;
        f->file_records = size / f->record_length;
    } else {
        f->buffer_file_pos = 0;
        f->file_records = size;
    }
    _vn_alloc_buffer();
    bool header = (f->direct & vn::direct_access) && !f->transparent && !(f->direct & vn::direct_headerless);
    if (header && size == 0) {
        // Record 0 of a new direct file: kind and record length.
        uint8_t kind = (f->formatted & vn::fmt_formatted) ? 0xF8 : 0xF4;
        _vn__drst(0, 'w');
        _vn_put_byte(uint8_t(kind | 3));
        _vn_put_byte(uint8_t(s.record_length & 0xFF));
        _vn_put_byte(uint8_t(s.record_length >> 8));
    }
    _vn_release_fcb();
    return vn::stmt.status == 0 ? f : nullptr;
}

// The start of a statement on unit: the in-progress check and the lookup.
inline vn_fcb *start(uint16_t unit = 10) {
    _vn_set_iostat(_vn_check_for_io());
    _vn_unit_check(unit);
    return _vn_fndunit(unit);
}

// The end of a statement: releases the unit and returns the status.
inline int32_t finish() {
    int32_t st = vn::stmt.status;
    _vn_release_fcb();
    return st;
}

// A CLOSE of the unit: the connection close, then the FCB is freed.
inline int32_t close_unit(uint16_t unit = 10) {
    if (!start(unit)) return finish();
    _vn_7_close();
    int32_t st = vn::stmt.status;
    _vn_delfcb();
    vn::stmt.status = st;
    return finish();
}

} // namespace vntest
