// The floating-point unit: the trap mask XORed in at set-up, the sticky
// exception flags read one at a time, the truncating conversion of the x87
// stack's top, and the base-10 logarithm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/state.h"
#include "host/host.h"
#include "vunowiod/floating.h"
#include "vunowiod/statement.h"

// The x87 stack's top from a double, then _ftol: what compiled code does.
extern "C" int64_t test_ftol(double x);
#if defined(__x86_64__)
// The 8 bytes serve twice: they hold the double on its way from the SSE register to the x87 stack,
// which can only load it from memory, and they bring the stack back to 16-byte alignment for the
// call. The result stays in rax.
asm(".text\n"
    ".globl test_ftol\n"
    "test_ftol:\n"
    "  sub $8, %rsp\n"
    "  movsd %xmm0, (%rsp)\n"
    "  fldl (%rsp)\n"
    "  call _ftol\n"
    "  add $8, %rsp\n"
    "  ret\n");
#else
// Here the argument is already in memory, just above the return address, and the result passes
// through in edx:eax. C symbols carry a leading underscore on this target.
asm(".text\n"
    ".globl _test_ftol\n"
    "_test_ftol:\n"
    "  fldl 4(%esp)\n"
    "  call __ftol\n"
    "  ret\n");
#endif

namespace {

// Volatile keeps the compiler from folding the operations, which must run to raise their flags.
volatile double zero = 0.0, one = 1.0, huge = 1e308, tiny = 1e-308;

struct fpu : testing::Test {
    void SetUp() override {
        vn::process.fpu_control = vn::fpu_initial_control;
        vn::process.fpu_saved_status = 0;
        vn::host::fpu_clear_exceptions();
    }
    // A test may leave exceptions unmasked in the host's control word, which SetUp does not
    // reload, so it is put back here for the next test.
    void TearDown() override {
        vn::host::fpu_load_control(vn::fpu_initial_control);
        vn::host::fpu_clear_exceptions();
    }
};

uint8_t ask(void (*reader)(uint8_t *)) {
    // Neither 0 nor 1, so a reader that stores nothing is noticed.
    uint8_t flag = 7;
    reader(&flag);
    return flag;
}

TEST_F(fpu, ZeroDivideAndOverflowAnsweredOnceEach) {
    // Both exceptions are raised before either is read, so the first reader must leave the other's
    // flag alone.
    volatile double q = one / zero;
    volatile double o = huge * huge;
    (void)q;
    (void)o;
    EXPECT_EQ(ask(_vn_dvchk), 1);
    EXPECT_EQ(ask(_vn_ovefl), 1);
    EXPECT_EQ(ask(_vn_dvchk), 0);
    EXPECT_EQ(ask(_vn_ovefl), 0);
}

TEST_F(fpu, EachFlagByItsOperation) {
    struct flag_case {
        const char *what;
        void (*raise)();
        void (*reader)(uint8_t *);
    };
    const flag_case cases[] = {
        {"zero divide", [] { volatile double r = one / zero; (void)r; }, _vn_dvchk},
        {"invalid", [] { volatile double r = zero / zero; (void)r; }, _vn_invalop},
        {"overflow", [] { volatile double r = huge * huge; (void)r; }, _vn_ovefl},
        {"underflow", [] { volatile double r = tiny * tiny; (void)r; }, _vn_undfl},
    };
    for (const auto &c : cases) {
        // From the second case on, this also shows that the previous operation raised no flag but
        // its own, for instance that 0/0 is invalid and not a zero divide.
        for (const auto &other : cases) EXPECT_EQ(ask(other.reader), 0) << c.what << " before: " << other.what;
        c.raise();
        EXPECT_EQ(ask(c.reader), 1) << c.what;
        EXPECT_EQ(ask(c.reader), 0) << c.what << " again";
    }
}

// A trapping exception is masked by its reader: afterwards it only raises
// its flag.
TEST_F(fpu, ReaderMasksAnExceptionThatTraps) {
    // Bit 0x04 masks zero divide, and a clear bit means it traps. No division is made, so the
    // reader answers 0 but must still set the mask in both the process state and the host.
    vn::process.fpu_control = uint16_t(vn::fpu_initial_control & ~0x04);
    EXPECT_EQ(ask(_vn_dvchk), 0);
    EXPECT_EQ(vn::process.fpu_control & 0x04, 0x04);
    EXPECT_EQ(vn::host::fpu_control() & 0x04, 0x04);
}

// Option words 2 and 4 of 4 and 8: zero divide and overflow trap after one
// set-up and are masked again after a second.
TEST_F(fpu, TrapMaskIsXoredAtEachSetUp) {
    vn::run_options saved = vn::options;
    // 4 | 8 is 0x0C. The first set-up gives 0x3F ^ 0x0C = 0x33, the second 0x33 ^ 0x0C = 0x3F.
    vn::options.fp_trap_mask = 4 | 8;
    _vn_init_fpu();
    uint16_t first = vn::host::fpu_control();
#if defined(__x86_64__)
    // Read between the two set-ups, since the second masks everything again.
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
#endif
    _vn_init_fpu();
    uint16_t second = vn::host::fpu_control();
    vn::options = saved;
    EXPECT_EQ(first & 0x3F, 0x33);
    EXPECT_EQ(second & 0x3F, 0x3F);
    EXPECT_EQ(second & 0xF00, 0x300);  // 64-bit precision, rounding to nearest
#if defined(__x86_64__)
    // MXCSR keeps its six masks in bits 7 to 12, in the order of the x87 word's bits 0 to 5, so
    // the shift makes them comparable.
    EXPECT_EQ((mxcsr >> 7) & 0x3F, 0x33u);  // the SSE masks follow
#endif
}

TEST_F(fpu, NdpexcMasksEverything) {
    vn::host::fpu_load_control(uint16_t(vn::fpu_initial_control & ~0x0C));
    _vn_ndpexc();
    EXPECT_EQ(vn::host::fpu_control() & 0x3F, 0x3F);
    EXPECT_EQ(vn::process.fpu_control & 0x3F, 0x3F);
}

TEST_F(fpu, FtolTruncatesAndKeepsTheRounding) {
    struct ftol_case {
        double x;
        int64_t v;
    };
    // Doubles near 1e15 are 0.125 apart, so the 0.75 is really there to be cut off. The last
    // literal is -(2^53 + 1), which no double holds; it is already rounded to -2^53 before the
    // call.
    const ftol_case cases[] = {{2.9, 2}, {-2.9, -2}, {0.5, 0}, {-0.5, 0}, {1e15 + 0.75, 1000000000000000},
                               {-9007199254740993.0, -9007199254740992}};
    for (const auto &c : cases) EXPECT_EQ(test_ftol(c.x), c.v) << c.x;
    // Bits 0xC00 select the rounding; zero is to nearest, which truncation must not leave changed.
    EXPECT_EQ(vn::host::fpu_control() & 0xC00, 0);
}

TEST_F(fpu, Log10) {
    const double inf = std::numeric_limits<double>::infinity();
    struct log_case {
        double x;
        double result;  // NaN: any NaN
        bool domain_error;
    };
    // Negative zero gives the same result as zero but reports a domain error, while negative
    // infinity gives a NaN without one.
    const log_case cases[] = {
        {100.0, 2.0, false}, {1.0, 0.0, false}, {0.001, -3.0, false}, {0.0, -inf, false},
        {inf, inf, false}, {-0.0, -inf, true}, {-5.0, NAN, true}, {-inf, NAN, false},
    };
    for (const auto &c : cases) {
        // Cleared for each case, or an earlier error would be taken for this one's.
        vn::process.math_error = 0;
        double r = _vn_log10(c.x);
        if (std::isnan(c.result)) EXPECT_TRUE(std::isnan(r)) << c.x;
        else EXPECT_EQ(r, c.result) << c.x;
        EXPECT_EQ(vn::process.math_error, c.domain_error ? 33 : 0) << c.x;
    }
    // Bit 51 tells a quiet NaN from a signalling one; 0x123 is a payload to follow. The quiet NaN
    // must come back bit for bit, which only memcmp can show, as a NaN never equals itself.
    uint64_t quiet_bits = 0x7FF8000000000123ull, signalling_bits = 0x7FF0000000000123ull;
    double quiet, signalling;
    std::memcpy(&quiet, &quiet_bits, 8);
    std::memcpy(&signalling, &signalling_bits, 8);
    double r = _vn_log10(quiet);
    EXPECT_EQ(std::memcmp(&r, &quiet, 8), 0);
    EXPECT_TRUE(std::isnan(_vn_log10(signalling)));
}

} // namespace
