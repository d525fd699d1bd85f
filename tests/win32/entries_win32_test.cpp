// The entries compiled code may call between any two instructions keep
// the registers a C function may change: eax, ecx and edx come back as
// they were (i686 only: the 64-bit host runs no such code).
#include <gtest/gtest.h>

#include <cstdint>

#include "core/state.h"
#include "vunowiod/checks.h"
#include "vunowiod/startup.h"

// Calls entry(a0, a1) with known values in eax, ecx and edx; 1 when all
// three are unchanged afterwards.
extern "C" int32_t keeps_registers(void (*entry)(void), uint32_t a0, uint32_t a1);
asm(".text\n"
    ".globl _keeps_registers\n"
    "_keeps_registers:\n"
    "  pushl %ebx\n"
    "  movl 8(%esp), %ebx\n"
    "  pushl 16(%esp)\n"
    "  pushl 16(%esp)\n"
    "  movl $0x11111111, %eax\n"
    "  movl $0x22222222, %ecx\n"
    "  movl $0x33333333, %edx\n"
    "  call *%ebx\n"
    "  addl $8, %esp\n"
    "  xorl %ebx, %ebx\n"
    "  cmpl $0x11111111, %eax\n"
    "  jne 1f\n"
    "  cmpl $0x22222222, %ecx\n"
    "  jne 1f\n"
    "  cmpl $0x33333333, %edx\n"
    "  jne 1f\n"
    "  movl $1, %ebx\n"
    "1:\n"
    "  movl %ebx, %eax\n"
    "  popl %ebx\n"
    "  ret\n");

namespace {

char b_f90[] = "B.F90";

TEST(QuietEntries, KeepTheCallersRegisters) {
    struct entry_case {
        const char *name;
        void (*entry)(void);
        uint32_t a0, a1;
    };
    const entry_case cases[] = {
        {"_vn_ioerr(0)", reinterpret_cast<void (*)(void)>(_vn_ioerr), 0, 0},
        {"_vn_intrin_stat", reinterpret_cast<void (*)(void)>(_vn_intrin_stat), 37, uint32_t(uintptr_t(b_f90))},
        {"_vn_clear_intrin_stat", _vn_clear_intrin_stat, 0, 0},
        {"_vn_check_stack(20000)", reinterpret_cast<void (*)(void)>(_vn_check_stack), 20000, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(keeps_registers(c.entry, c.a0, c.a1), 1) << c.name;
}

TEST(QuietEntries, IntrinStatRecordsTheCallersFrameAndSite) {
    keeps_registers(reinterpret_cast<void (*)(void)>(_vn_intrin_stat), 37, uint32_t(uintptr_t(b_f90)));
    const vn::error_location &at = vn::process.error_at;
    EXPECT_EQ(at.line, 37);
    EXPECT_EQ(at.file, b_f90);
    // The call instruction lies inside keeps_registers.
    uintptr_t start = uintptr_t(&keeps_registers);
    EXPECT_GT(at.site, start);
    EXPECT_LT(at.site, start + 64);
    _vn_clear_intrin_stat();
    EXPECT_EQ(vn::process.error_at.line, 0);
    EXPECT_EQ(vn::process.error_at.site, 0u);
}

} // namespace
