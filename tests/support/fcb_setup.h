// Test helper: a unit's FCB set up as OPEN leaves it before the host open,
// then opened through the host file layer; TMPDIR for its temporary files.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "files/hostfile.h"
#include "support/test_util.h"
#include "vunowiod/heap.h"
#include "vunowiod/statement.h"

namespace vntest {

// Read and write access that lets others read the file while the unit is
// open: the tests look at what it holds.
inline constexpr uint8_t shared_read_write = vn::action_read | vn::action_write | vn::share_deny_none;

struct unit_spec {
    uint16_t unit = 10;
    std::string name;  // empty: no FILE=
    uint8_t action = vn::action_read | vn::action_write;
    uint8_t sequential = 1;
    uint8_t formatted = vn::fmt_formatted;
    uint8_t unformatted = 0;
    uint8_t direct = 0;
    uint8_t transparent = 0;
    uint8_t scratch = 0;
    uint8_t old_file = 0;  // STATUS='OLD'
    uint8_t new_file = 0;  // STATUS='NEW'
    uint16_t buffer_size = 0;  // 0: no buffer
};

// Creates and names the unit's FCB and sets its fields; the FCB is current.
inline vn_fcb *make_unit(const unit_spec &s) {
    vn::stmt.status = 0;
    vn_fcb *f = _vn_alocfcb(s.unit, uint32_t(s.name.size()));
    if (!f) return nullptr;
    if (!s.name.empty()) {
        std::string copy = s.name;
        vn_chardesc d{copy.data(), int32_t(copy.size())};
        _vn_set_name(&d);
        f = vn::stmt.unit;
    }
    f->action = s.action;
    f->sequential = s.sequential;
    f->formatted = s.formatted;
    f->unformatted = s.unformatted;
    f->direct = s.direct;
    f->transparent = s.transparent;
    f->scratch = s.scratch;
    if (s.buffer_size) {
        f->buffer = static_cast<uint8_t *>(_vn_malloc(s.buffer_size));
        f->buffer_size = s.buffer_size;
    }
    return f;
}

// make_unit, then the host open with the given open status flags. Returns the
// current FCB; the outcome is in vn::stmt.status and the FCB's handle.
inline vn_fcb *open_unit(const unit_spec &s) {
    if (!make_unit(s)) return nullptr;
    vn_open_flags flags{};
    flags.old_file = s.old_file;
    flags.new_file = s.new_file;
    _vnsure_the_file(&flags);
    return vn::stmt.unit;
}

// Closes the current unit's host file and deletes its FCB and buffer.
inline void drop_unit() {
    vn_fcb *f = vn::stmt.unit;
    if (!f) return;
    _vn___close();
    if (f->buffer) _vn_free(f->buffer);
    _vn_delfcb();
    vn::stmt.status = 0;
}

// The temporary directory (TMPDIR, TMP on Win32) set for one test, restored after it.
struct scoped_tmpdir {
    std::optional<std::string> old;
    explicit scoped_tmpdir(const char *value) {
        if (const char *v = std::getenv(temp_dir_variable)) old = v;
        set_env(temp_dir_variable, value);
    }
    ~scoped_tmpdir() {
        if (old) set_env(temp_dir_variable, old->c_str());
        else unset_env(temp_dir_variable);
    }
};

} // namespace vntest
