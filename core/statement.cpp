// Statement state: the in-progress check, the first-error-wins status, the
// release of the selected unit, and the one-shot copy of the option block.
#include "core/state.h"
#include "core/fcb.h"
#include "core/status.h"
#include "core/units.h"
#include "support/fchar.h"
#include "vunowiod/statement.h"
#include "vunowiod/strings.h"

namespace vn {

statement stmt{};
io_state io{};
run_options options;
constinit process_state process;

int32_t check_for_io(statement &s) {
    s.status = 0;
    return s.unit ? st_in_progress : 0;
}

void release_fcb(statement &s) {
    if (s.ok()) {
        io.error_fcb = nullptr;
    } else if (!io.error_fcb) {
        io.error_fcb = s.unit;
        if (s.unit && (s.unit->direct & direct_access)) io.error_pos = s.unit->record_pos;
    }
    s.unit = nullptr;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_check_for_io(void) { return check_for_io(stmt); }

VN_API void _vn_set_iostat(int32_t code) { stmt.fail(code); }

VN_API void _vn_release_fcb(void) { release_fcb(stmt); }

VN_API vn_fcb *_vn_get_current_fcb(void) { return stmt.unit; }

// Concatenation answers with the status, so that compiled code can chain
// it with the statement it serves.
VN_API int32_t _vn_strcat(char *dst, int32_t result_len, const char *src, int32_t src_len) {
    concat_piece(dst, result_len, src, src_len);
    return stmt.status;
}

VN_API void _vn_setup_flg2rt(int32_t *block) {
    if (!options.pending || !block) return;
    options.pending = false;
    options.headerless_direct = block[0];
    options.block_size = options.saved_block_size = block[1];
    options.fp_trap_mask = block[2] | block[3] | block[4] | block[5];
    options.association_check = block[7];
    options.strict_file_names = block[8];
    options.traceback = block[9];
    for (int i = 0; i < 6; ++i) options.stored[i] = block[10 + i];
}

} // extern "C"
