// Exact scaling for the digit generator: a REAL*8 times a power of ten,
// rounded to the integer that the exact product rounds to.
#pragma once
#include <cstdint>

namespace vn {

// What scale_exactly gives: the digits as one integer, and the place they
// were rounded for.
struct exact_scaling {
    uint64_t rounded;  // a * 10^(min(n, limit) - e), ties away from zero
    int32_t e;         // a's exponent: the estimate, corrected when it was one off
    int32_t n;         // the digits counted from 10^e, moved with it
    bool corrected;    // the estimate was one off
};

// For a finite positive double a, its exponent estimate e (a = 0.d... x
// 10^e with d != 0, the estimate at most one off) and n digits counted
// from 10^e, of which the first `limit` are generated: the integer nearest
// to the exact a * 10^(min(n, limit) - e), ties away from zero. An
// estimate one off is corrected first, and n with it, so that the digits
// end at the place asked (or, when n exceeds the limit, the limit's digits
// count from a's leading one). The result has min(n, limit) digits, or is
// 10^min(n, limit) when the rounding carries.
// The product is formed in integers where they hold it, else in extended
// precision (scale_exactly_extended, with its error bound), the two giving
// the same answer.
exact_scaling scale_exactly(double a, int32_t e, int32_t n, int32_t limit);
exact_scaling scale_exactly_extended(double a, int32_t e, int32_t n, int32_t limit);

} // namespace vn
