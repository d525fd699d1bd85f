// The device-name check: the reserved names that connect a device, not a
// file, and what such a connection may be.
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/hostfile.h"
#include "support/fchar.h"

namespace vn {
namespace {

// In the order the check tries them. "NUL" is no device name here.
constexpr const char *device_names[] = {"CON", "PRN", "COM1", "COM2", "LPT2", "LPT1", "LPT3", "AUX"};

} // namespace

void check_device_names(statement &s) {
    vn_fcb *f = s.unit;
    if (!f) return;
    char *rest = f->name;
    int32_t len = f->name_length;
    if (len >= 2 && rest[1] == ':') {
        rest += 2;
        len -= 2;
    }
    // The host opens a device by its name without the colon; the recorded
    // name length keeps it.
    if (len > 0 && rest[len - 1] == ':') rest[--len] = '\0';
    if (len != 3 && len != 4) return;
    for (const char *d : device_names) {
        if (!strcmpr(rest, len, d)) continue;
        f->carriage_control = 1;
        // Direct is tested first: ACCESS='DIRECT' alone is unformatted too,
        // and it is the access that a device cannot give.
        if (!f->transparent) {
            if (f->direct & direct_access) s.fail(st_device_direct);
            else if (f->unformatted) s.fail(st_device_unformatted);
        }
        return;
    }
}

} // namespace vn

extern "C" VN_API void _vncheck_device_names(void) { vn::check_device_names(vn::stmt); }

