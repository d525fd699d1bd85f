// Floating point of the i686 build: long double in the x87's 80-bit format
// at full precision, and doubles rounded where they are stored.
#include <gtest/gtest.h>

#include <cfloat>

namespace {

static_assert(sizeof(long double) == 12 && LDBL_MANT_DIG == 64, "long double must be the x87 format");

// volatile: the compiler may not fold the arithmetic away.
volatile double one = 1.0, three = 3.0;
volatile long double ld_one = 1.0L;

TEST(Float, LongDoubleKeeps64Bits) {
    long double tiny = ld_one / 9223372036854775808.0L;  // 2^-63
    EXPECT_NE(ld_one + tiny, ld_one);
    EXPECT_EQ(ld_one + tiny / 2, ld_one);
}

TEST(Float, StoredDoubleIsRounded) {
    double third = one / three;
    long double exact_third = (long double)one / (long double)three;
    // In a register the quotient has 64 bits; stored, it keeps 53.
    EXPECT_NE((long double)third, exact_third);
    EXPECT_EQ(third, 1.0 / 3.0);
}

} // namespace
