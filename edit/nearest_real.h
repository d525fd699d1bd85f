// Decimal values to reals: the REAL*4 or REAL*8 nearest to a digit string
// times a power of ten, rounded once from the decimal value.
#pragma once
#include <cstdint>

namespace vn {

// A decimal value: `count` digits at `digits` (no sign) times 10^exponent,
// negated when `negative`.
struct decimal {
    const char *digits;
    int32_t count;   // at most 30, the most a scan keeps
    int32_t exponent;
    bool negative;
};

// The T (float or double) nearest to d, ties to even, subnormals included.
// Beyond the largest finite T the result is an infinity, below half the
// smallest subnormal a zero, each with d's sign; no digits give a zero.
template <typename T>
T nearest_real(const decimal &d);

extern template float nearest_real<float>(const decimal &d);
extern template double nearest_real<double>(const decimal &d);

} // namespace vn
