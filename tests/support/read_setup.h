// Test helper: a formatted READ in progress on a unit opened by OPEN or on
// an internal file, started the way the READ start calls start one, so
// that tests can drive the scanner and the input editors element by
// element. Replace by the READ start and end calls once they exist.
#pragma once
#include <cstring>
#include "core/item.h"
#include <cstdint>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "files/record.h"
#include "format/fmt_code.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "vunowiod/format.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vntest {

// A format to start with: the editors are handed their descriptors directly.
inline constexpr uint8_t empty_format[] = {vn::fc_end};

struct read_mode {
    bool nonadvancing = false;
    bool list_directed = false;
};

// Starts a READ on a connected sequential unit. Returns the status; the
// unit is current when it is 0.
inline int32_t start_read(int32_t unit, read_mode mode = {}) {
    vn::stmt.begin_transfer(true);
    vn_fcb *f = vn::begin_unit_statement(vn::stmt, unit, true);
    if (!f) return vn::stmt.status;
    f->backslash_mark = f->dollar_mark = vn::mark_none;
    f->prev_nonadvancing = f->nonadvancing;
    f->nonadvancing = mode.nonadvancing;
    f->tab_origin = f->record_pos;
    f->record_number += 1;
    f->record_length = 32767;  // known only when the record's CR is read
    _vn_set_read_mode();
    f->at_record_start = 1;
    const vn_fmt_ref format{empty_format, mode.list_directed ? 0u : 1u};
    vn::fmt_descriptor ignored{};
    _vn_fmt_initialize(&format, &ignored);
    if (mode.list_directed) vn::stmt.last_char = ',';
    f->input_at_eor = vn::eor_none;
    return vn::stmt.status;
}

// Starts a READ from a character variable of one element, `record`.
inline int32_t start_internal_read(std::string &record) {
    vn::stmt.begin_transfer(true);
    int32_t count = 1;
    const vn_internal_file block{0, {empty_format, 1}, &count, record.data(), uint32_t(record.size())};
    vn::fmt_descriptor ignored{};
    _vn_init_internal(&block, &ignored);
    return vn::stmt.status;
}

// Ends the READ as the end call will: the rest of the record of a
// sequential unit is skipped, and the unit released. Returns the status.
inline int32_t end_read() {
    vn_fcb *f = vn::stmt.unit;
    if (f && (f->sequential || f->transparent)) _vn_end_input_record();
    _vn_release_fcb();
    return vn::stmt.status;
}

// Opens unit on a new file at path holding bytes (OPEN's other specifiers
// as given); returns OPEN's status.
inline int32_t open_with(int32_t unit, const std::string &path, const std::string &bytes, open_args a = {}) {
    write_file(path, bytes);
    a.file = path;
    return run_open(unit, a);
}

// An element's bytes, filled with a pattern no editor or store produces.
struct element {
    uint8_t bytes[8];
    element() { std::memset(bytes, 0x5A, sizeof bytes); }
    bool untouched() const {
        for (uint8_t b : bytes)
            if (b != 0x5A) return false;
        return true;
    }
    template <typename T> T as() const {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    double value(vn::item_type t) const {
        switch (t) {
        case vn::item_type::real4: return as<float>();
        case vn::item_type::real8: return as<double>();
        case vn::item_type::int1: case vn::item_type::log1: return as<int8_t>();
        case vn::item_type::int2: return as<int16_t>();
        case vn::item_type::int4: case vn::item_type::log4: return as<int32_t>();
        case vn::item_type::int8: return double(as<int64_t>());
        default: return NAN;
        }
    }
};

} // namespace vntest
