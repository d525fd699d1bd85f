// Test helpers: OPEN and CLOSE called as compiled code calls them, with the
// specifiers by name, and records written through the record layer inside
// a statement on the unit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "vunowiod/connect.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vntest {

// OPEN's specifiers; an empty text or an empty optional is absent.
struct open_args {
    std::string file, status, access, form;
    std::optional<int32_t> recl;
    std::string blank, carriage_control, position, pad, delim, action;
    std::optional<int32_t> blocksize;
};

// OPEN(unit, ...) with the given specifiers; returns its status.
inline int32_t run_open(int32_t unit, const open_args &a = {}) {
    auto n = [](const std::string &s) { return int32_t(s.size()); };
    int32_t recl = a.recl.value_or(0), blocksize = a.blocksize.value_or(0);
    return _vn_open(unit, a.file.data(), n(a.file), a.status.data(), n(a.status), a.access.data(),
                    n(a.access), a.form.data(), n(a.form), a.recl ? &recl : nullptr, a.blank.data(),
                    n(a.blank), a.carriage_control.data(), n(a.carriage_control), a.position.data(),
                    n(a.position), a.pad.data(), n(a.pad), a.delim.data(), n(a.delim),
                    a.action.data(), n(a.action), a.blocksize ? &blocksize : nullptr);
}

// CLOSE(unit[, STATUS=status]); returns its status.
inline int32_t run_close(int32_t unit, const std::string &status = "") {
    return _vn_close(unit, status.data(), int32_t(status.size()));
}

// The unit's connection, without selecting it; null when not connected.
inline vn_fcb *unit_fcb(int32_t unit) { return vn::find_unit(uint16_t(unit)); }

// The option block of a program, with the words a test sets.
inline void set_options(int32_t headerless_direct, int32_t block_size, int32_t strict_file_names = 0) {
    int32_t block[16] = {headerless_direct, block_size};
    block[8] = strict_file_names;
    _vn_setup_flg2rt(block);
}

// One record of a formatted sequential unit (LIST carriage control), as a
// WRITE with format (A) writes it; returns the statement's status.
inline int32_t write_record(int32_t unit, const std::string &text) {
    if (vn::begin_unit_statement(vn::stmt, unit, true)) {
        _vn_set_write_mode();
        _vn_put_n_fmt_bytes(text.data(), uint32_t(text.size()));
        _vn_end_output_record();
    }
    _vn_release_fcb();
    return vn::stmt.status;
}

// Bytes written at record rec of a direct unit (the next record or byte
// when rec is 0), as a WRITE(unit, REC=rec) of one item writes them.
inline int32_t write_direct(int32_t unit, int32_t rec, const std::string &bytes) {
    if (vn::begin_unit_statement(vn::stmt, unit, false)) {
        _vn_set_record(rec ? &rec : nullptr, 'w');
        _vn_put_n_d(bytes.data(), uint32_t(bytes.size()));
    }
    _vn_release_fcb();
    return vn::stmt.status;
}

} // namespace vntest
