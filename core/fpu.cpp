// The floating-point unit as the program sees it: the control word the
// library keeps (loaded at start-up with the option block's trap mask), and
// the sticky exception flags read and cleared one at a time.
#include "core/state.h"
#include "host/host.h"
#include "vunowiod/floating.h"

namespace vn {

namespace {

constexpr uint16_t all_exception_masks = 0x3F;
constexpr uint16_t invalid_operation = 0x01;
constexpr uint16_t zero_divide = 0x04;
constexpr uint16_t overflow = 0x08;
constexpr uint16_t underflow = 0x10;
// What _vn_init_fpu leaves between the stack pointer and the stack top
// that a traceback walks to.
constexpr uintptr_t traceback_slack = 256;

// Answers whether exception `bit` has occurred since it was last answered,
// and clears it. The unit's flags are cleared together; the others stay in
// the saved copy for their own readers.
bool take_exception(process_state &p, uint16_t bit) {
    if (!(p.fpu_control & bit)) {
        // It traps: from now on it only raises its flag.
        p.fpu_control = uint16_t(p.fpu_control | bit);
        host::fpu_load_control(p.fpu_control);
    }
    if (!(p.fpu_saved_status & bit)) p.fpu_saved_status = host::fpu_status();
    if (!(p.fpu_saved_status & bit)) return false;
    p.fpu_saved_status = uint16_t(p.fpu_saved_status & ~bit);
    host::fpu_clear_exceptions();
    return true;
}

void answer(uint8_t *flag, uint16_t bit) {
    bool raised = take_exception(process, bit);
    if (flag) *flag = raised ? 1 : 0;
}

} // namespace

} // namespace vn

extern "C" {

VN_API void _vn_init_fpu(void) {
    vn::process.traceback_top = vn::host::stack_pointer() + vn::traceback_slack;
    vn::process.fpu_control = uint16_t(vn::process.fpu_control ^ uint16_t(vn::options.fp_trap_mask));
    vn::host::fpu_reinitialise();
    vn::host::fpu_load_control(vn::process.fpu_control);
}

VN_API void _vn_ndpexc(void) {
    vn::process.fpu_control = uint16_t(vn::host::fpu_control() | vn::all_exception_masks);
    vn::host::fpu_load_control(vn::process.fpu_control);
}

VN_API void _vn_dvchk(uint8_t *flag) { vn::answer(flag, vn::zero_divide); }
VN_API void _vn_invalop(uint8_t *flag) { vn::answer(flag, vn::invalid_operation); }
VN_API void _vn_ovefl(uint8_t *flag) { vn::answer(flag, vn::overflow); }
VN_API void _vn_undfl(uint8_t *flag) { vn::answer(flag, vn::underflow); }

} // extern "C"
