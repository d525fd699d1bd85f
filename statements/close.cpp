// CLOSE: ending a unit's connection, keeping or deleting its file, and
// removing its file control block.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "statements/connection.h"
#include "statements/open_keywords.h"
#include "vunowiod/connect.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

enum class close_kw : uint8_t { keep, remove };
constexpr keyword<close_kw> close_keywords[] = {{"KEEP", close_kw::keep}, {"DELETE", close_kw::remove}};

void apply_close_status(vn_fcb &f, spec_text status) {
    if (!status.given()) return;
    const auto *kw = find_keyword(close_keywords, status);
    if (!kw || (kw->value == close_kw::keep && f.scratch)) set_status(st_bad_open_status);
    else if (kw->value == close_kw::remove && owns_host_file(f)) f.scratch = 1;
}

} // namespace

void end_connection() {
    _vn_7_close();
    if (io.status != 0) _vn_tag_fcb();
    else _vn_delfcb();
}

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_close(int32_t unit, const char *status, int32_t status_len) {
    if (vn_fcb *f = begin_unit_statement(unit, false); f && io.status == 0) {
        apply_close_status(*f, spec_of(status, status_len));
        // A STATUS= error still closes the connection in full: its output
        // is written and a scratch file deleted, never left behind.
        end_connection();
    }
    _vn_release_fcb();
    return io.status;
}
