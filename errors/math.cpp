// Arithmetic offered to compiled code: the truncating conversion of the
// x87 stack's top, and the base-10 logarithm with its domain rule.
#include <cstring>
#include <limits>

#include "core/state.h"
#include "core/status.h"
#include "edit/real_digits.h"
#include "vunowiod/floating.h"

// _ftol takes its argument on the x87 stack, which no C declaration can
// say: it is written in assembly. The rounding is set to truncation for the
// one store and restored after it.
#if defined(__x86_64__)
asm(".text\n"
    ".globl _ftol\n"
    ".type _ftol, @function\n"
    "_ftol:\n"
    "  sub $24, %rsp\n"
    "  fnstcw 16(%rsp)\n"
    "  movzwl 16(%rsp), %eax\n"
    "  orl $0xC00, %eax\n"
    "  movw %ax, 18(%rsp)\n"
    "  fldcw 18(%rsp)\n"
    "  fistpll (%rsp)\n"
    "  fldcw 16(%rsp)\n"
    "  movq (%rsp), %rax\n"
    "  add $24, %rsp\n"
    "  ret\n"
    ".size _ftol, .-_ftol\n");
#else
// i686 Win32: C names carry a leading underscore in the object file.
asm(".text\n"
    ".globl __ftol\n"
    "__ftol:\n"
    "  sub $12, %esp\n"
    "  fnstcw 8(%esp)\n"
    "  movzwl 8(%esp), %eax\n"
    "  orl $0xC00, %eax\n"
    "  movw %ax, 10(%esp)\n"
    "  fldcw 10(%esp)\n"
    "  fistpll (%esp)\n"
    "  fldcw 8(%esp)\n"
    "  movl (%esp), %eax\n"
    "  movl 4(%esp), %edx\n"
    "  add $12, %esp\n"
    "  ret\n");
#endif

namespace {

constexpr uint64_t exponent_bits = 0x7FF0000000000000ull;
constexpr uint64_t fraction_bits = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t quiet_bit = 0x0008000000000000ull;

uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double double_of(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

} // namespace

extern "C" {

VN_API double _vn_log10(double x) {
    uint64_t b = bits_of(x);
    if ((b & exponent_bits) == exponent_bits && (b & fraction_bits)) return double_of(b | quiet_bit);
    if (!(b >> 63)) return double(vn::log10_extended(x));  // +0 gives -infinity, +infinity itself
    if (x == -std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::quiet_NaN();
    vn::process.math_error = vn::st_log10_domain;
    if (x == 0) return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

} // extern "C"
