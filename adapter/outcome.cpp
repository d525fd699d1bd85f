// Statement outcomes: status to IOSTAT=, IOMSG= and the branch bits; the
// not-supported error.
#include "adapter/outcome.h"

#include <cstdio>
#include <cstdlib>

#include "vunowiod/checks.h"
#include "vunowiod/errors.h"
#include "vunowiod/startup.h"

namespace vg {

namespace {

// The exit code of a program that met something this runtime does not have
// (a report of this runtime's own ends with 4).
constexpr int exit_not_supported = 2;

// The branch a status asks for, and the specifier that takes it.
struct branch {
    uint32_t outcome;
    uint32_t specifier;
};

struct type_name {
    int8_t type;
    const char *name;
};

constexpr type_name type_names[] = {
    {type_integer, "INTEGER"}, {type_logical, "LOGICAL"}, {type_real, "REAL"},
    {type_complex, "COMPLEX"}, {type_derived, "derived type"}, {type_character, "CHARACTER"},
};

branch branch_of(int32_t status) {
    if (status == status_end_of_file) return {outcome_end, flag_end};
    if (status == status_end_of_record) return {outcome_eor, flag_eor};
    return {outcome_err, flag_err};
}

} // namespace

void finish_statement(common_block &common, int32_t status) {
    if (common.flags & flag_iostat) *common.iostat = status;
    if (status == 0) return;
    if (common.flags & flag_iomsg)
        _vn_iostat_msg_subroutine(&status, common.iomsg, static_cast<int32_t>(common.iomsg_len));
    branch b = branch_of(status);
    if (!(common.flags & (flag_iostat | b.specifier))) _vn_ioerr(status);
    common.flags = (common.flags & ~flag_outcome) | b.outcome;
}

void not_supported(const common_block &common, const char *what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s is not supported by this run-time library\n",
                 common.filename ? common.filename : "?", common.line, what);
    _vn_stop();
    std::_Exit(exit_not_supported);
}

void refuse_kind(const common_block &common, const char *what, int8_t type, int32_t kind) {
    const char *name = "an unknown type";
    for (const type_name &t : type_names)
        if (t.type == type) name = t.name;
    static char text[96];
    std::snprintf(text, sizeof text, "%s of %s(KIND=%d)", what, name, kind);
    not_supported(common, text);
}

} // namespace vg
