// The processor's floating-point unit and stack, on both hosts: the x87
// control and status words, with the SSE unit's MXCSR kept in step on the
// 64-bit host, where compiled arithmetic runs on SSE as well.
#include "host/host.h"

namespace vn::host {

namespace {

#if defined(__x86_64__)
// MXCSR: flags in bits 0-5 as in the x87 status word, masks in bits 7-12 as
// the control word's bits 0-5, rounding in bits 13-14 as its bits 10-11.
constexpr uint32_t mxcsr_flags = 0x3F;
constexpr int mxcsr_mask_shift = 7;
constexpr int mxcsr_rounding_shift = 13 - 10;
constexpr uint16_t control_masks = 0x3F;
constexpr uint16_t control_rounding = 0xC00;

uint32_t mxcsr() {
    uint32_t v;
    asm volatile("stmxcsr %0" : "=m"(v));
    return v;
}

void load_mxcsr(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v)); }
#endif

} // namespace

uint16_t fpu_control() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void fpu_load_control(uint16_t control) {
    asm volatile("fldcw %0" : : "m"(control));
#if defined(__x86_64__)
    uint32_t m = mxcsr() & ~((uint32_t(control_masks) << mxcsr_mask_shift) | (uint32_t(control_rounding) << mxcsr_rounding_shift));
    m |= uint32_t(control & control_masks) << mxcsr_mask_shift;
    m |= uint32_t(control & control_rounding) << mxcsr_rounding_shift;
    load_mxcsr(m);
#endif
}

uint16_t fpu_status() {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw));
#if defined(__x86_64__)
    sw = uint16_t(sw | (mxcsr() & mxcsr_flags));
#endif
    return sw;
}

void fpu_clear_exceptions() {
    asm volatile("fnclex");
#if defined(__x86_64__)
    load_mxcsr(mxcsr() & ~mxcsr_flags);
#endif
}

void fpu_reinitialise() {
    asm volatile("fninit");
#if defined(__x86_64__)
    load_mxcsr(mxcsr() & ~mxcsr_flags);
#endif
}

} // namespace vn::host
