// F, E, D, EN, ES and G field editors, the digit generator under them, the
// exponent estimate and the powers of ten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/status.h"
#include "edit/edit_real.h"
#include "edit/exact_scaling.h"
#include "support/exact_decimal.h"
#include "vunowiod/numconv.h"

namespace {

using vn::fmt_descriptor;
using vn::item_type;
using vntest::exact_decimal;
using vntest::expand;

const item_type r4 = item_type::real4, r8 = item_type::real8;

fmt_descriptor real_desc(uint8_t code, int w, int d) {
    return {code, uint16_t(w), int16_t(d), 0, 2, 0};
}
fmt_descriptor F(int w, int d) { return real_desc(vn::fc_f, w, d); }
fmt_descriptor E(int w, int d) { return real_desc(vn::fc_e, w, d); }
fmt_descriptor D(int w, int d) { return real_desc(vn::fc_d, w, d); }
fmt_descriptor G(int w, int d) { return real_desc(vn::fc_g, w, d); }
fmt_descriptor EN(int w, int d) { return real_desc(vn::fc_en, w, d); }
fmt_descriptor ES(int w, int d) { return real_desc(vn::fc_es, w, d); }
// The exponent part as written: Ee or De (either case), e digits.
fmt_descriptor X(fmt_descriptor d, char letter, int e) {
    d.exp_letter = uint8_t(letter);
    d.exp_digits = int16_t(e);
    return d;
}
// A kP in effect.
fmt_descriptor P(int k, fmt_descriptor d) {
    d.scale = int16_t(k);
    return d;
}

// The element's bytes as memory holds a REAL*4 (float(value)) or REAL*8.
std::vector<uint8_t> element(item_type type, double value) {
    std::vector<uint8_t> b(type == r4 ? 4 : 8);
    if (type == r4) {
        const float f = float(value);
        std::memcpy(b.data(), &f, 4);
    } else {
        std::memcpy(b.data(), &value, 8);
    }
    return b;
}

struct edited {
    std::string field;
    int32_t status;
};

// The field in a buffer of exactly the documented capacity, so that the
// sanitizer build sees any write past it.
edited edit(const fmt_descriptor &d, item_type type, double value, bool plus_sign = false,
            bool no_blanks = false) {
    std::vector<char> buffer(vn::real_field_capacity, '#');
    const auto bytes = element(type, value);
    const vn::edit_result r = vn::edit_real(d, type, bytes.data(), plus_sign, no_blanks, buffer.data());
    return {std::string(buffer.data(), size_t(r.length)), r.status};
}

std::string blanks(int n) { return std::string(size_t(n), ' '); }
std::string stars(int n) { return std::string(size_t(n), '*'); }

struct field_case {
    fmt_descriptor desc;
    item_type type;
    double value;
    bool plus_sign;
    std::string expected;
};

const double inf = INFINITY;
const double nan_value = NAN;

// Each expected field is worked by hand from the editors' rules.
const std::vector<field_case> field_cases = {
    // F: leading '0' only when there is room, asterisks when the field is short
    {F(5, 2), r8, 0.006, false, " 0.01"},
    {F(5, 2), r8, -0.001, false, " 0.00"},  // rounds to zero: no minus sign
    {F(4, 2), r8, 0.5, false, "0.50"},
    {F(3, 2), r8, 0.5, false, ".50"},
    {F(5, 0), r8, 12.0, false, "  12."},
    {F(5, 0), r8, 0.4, false, "   0."},
    {F(6, 2), r8, 1000.0, false, "******"},
    {F(10, 3), r8, -123.4567, false, "  -123.457"},
    {F(8, 3), r8, -123.4567, false, "-123.457"},
    {F(7, 3), r8, -123.4567, false, "*******"},
    {F(5, 1), r8, -9.96, false, "-10.0"},  // rounding carries into a new digit
    {F(4, 1), r8, -9.96, false, "****"},
    {F(4, 1), r8, 9.96, false, "10.0"},
    {F(5, 1), r8, 9.96, true, "+10.0"},
    {F(4, 1), r8, 9.96, true, "****"},
    {F(0, 3), r8, 1.0, false, ""},
    {F(8, 3), r8, -0.0004, false, "   0.000"},
    {F(8, 3), r8, -0.0004, true, "  +0.000"},
    {F(8, 3), r8, -0.0005, false, "  -0.001"},
    {F(5, 1), r8, 0.25, false, "  0.3"},  // ties round away from zero
    {F(5, 1), r8, -0.25, false, " -0.3"},
    {F(4, 0), r8, 2.5, false, "  3."},
    {F(10, 3), r8, 1e-300, false, "     0.000"},
    {F(10, 3), r8, 1e300, false, "**********"},
    // 1e200 is 9.99999999999999969733...e199: 17 digits of it, then zeros.
    {F(255, 0), r8, 1e200, false, blanks(54) + "99999999999999997" + std::string(183, '0') + "."},
    {F(255, 250), r8, 1.0, false, blanks(3) + "1." + std::string(250, '0')},
    {F(255, 254), r8, 1.0, false, stars(255)},  // 256 characters of digits and point
    // F with a scale factor: the value times 10^k
    {P(2, F(8, 3)), r8, 1.5, false, " 150.000"},
    {P(-1, F(8, 3)), r8, 1.5, false, "   0.150"},
    {P(-2, F(8, 3)), r8, 1.5, false, "   0.015"},
    {P(-3, F(8, 3)), r8, 1.5, false, "   0.002"},
    {P(-4, F(8, 3)), r8, 1.5, false, "   0.000"},
    {P(1, F(8, 3)), r8, 0.0, false, "   0.000"},
    // E and D
    {E(12, 4), r8, 987.654, false, "  0.9877E+03"},
    {P(1, E(12, 4)), r8, 987.654, false, "  9.8765E+02"},
    {P(-1, E(12, 4)), r8, 987.654, false, "  0.0988E+04"},
    {P(6, E(12, 4)), r8, 987.654, false, stars(12)},  // k > d + 1
    {P(-4, E(12, 4)), r8, 987.654, false, stars(12)},  // k <= -d
    {E(10, 3), r8, 987.654, true, "+0.988E+03"},
    {E(9, 3), r8, -987.654, false, "-.988E+03"},
    {E(8, 3), r8, -987.654, false, "********"},
    {E(10, 2), r8, 0.125, false, "  0.13E+00"},
    {E(10, 0), r8, 5.0, false, stars(10)},
    {P(1, E(10, 0)), r8, 5.0, false, "    5.E+00"},
    {E(10, 3), r8, 1e100, false, " 0.100+101"},  // three exponent digits, no letter
    {X(E(10, 3), 'E', 2), r8, 1e100, false, stars(10)},
    {E(11, 3), r8, 1e-100, false, "  0.100E-99"},
    {E(10, 3), r8, 1e-101, false, " 0.100-100"},
    {D(10, 3), r8, 1.0, false, " 0.100D+01"},
    {X(D(10, 3), 'E', 2), r8, 1.0, false, " 0.100E+01"},
    {X(D(10, 3), 'd', 2), r8, 1.0, false, " 0.100d+01"},
    {X(E(10, 3), 'e', 2), r8, 1.0, false, " 0.100e+01"},
    {D(10, 3), r8, 1e100, false, " 0.100+101"},
    {X(E(12, 3), 'D', 4), r8, 987.654, false, " 0.988D+0003"},
    {X(E(12, 4), 'E', 3), r8, 987.654, false, " 0.9877E+003"},
    {X(E(12, 4), 'E', 1), r8, 987.654, false, "   0.9877E+3"},
    {X(E(12, 4), 'E', 1), r8, 1e10, false, stars(12)},
    {X(E(12, 4), 'E', 0), r8, 987.654, false, stars(12)},
    {X(E(20, 4), 'E', 10), r8, 987.654, false, stars(20)},  // more than 9 exponent digits
    {E(10, 3), r8, -0.0, false, " 0.000E+00"},
    {E(10, 3), r8, -0.0, true, "+0.000E+00"},
    {E(25, 16), r8, DBL_MAX, false, "   0.1797693134862316+309"},
    {E(25, 16), r8, 4.9406564584124654e-324, false, "   0.4940656458412465-323"},
    {E(15, 8), r4, 3.4028234663852886e38, false, " 0.34028235E+39"},
    {E(12, 4), r4, 1.401298464324817e-45, false, "  0.1401E-44"},
    // Just above a power of ten the estimate is one low; the digits are still
    // rounded at the last one shown (0.10000151E-02 to six digits).
    {E(15, 6), r8, 1.0000151e-3, false, "   0.100002E-02"},
    {F(15, 9), r8, 1.0000151e-3, false, "    0.001000015"},
    // Just below 10^46 (9.99999999999999993...e45) the estimate is one high;
    // 16 digits round to 10^46, 17 do not.
    {E(25, 16), r8, 9.9999999999999999e45, false, "   0.1000000000000000E+47"},
    {E(25, 17), r8, 9.9999999999999999e45, false, "  0.99999999999999999E+46"},
    {F(52, 3), r8, 9.9999999999999999e45, false, "  99999999999999999" + std::string(29, '0') + ".000"},
    // Digits past the limit of the type are zeros
    {F(25, 20), r4, 1.0 / 3, false, "   0.33333334300000000000"},
    {E(20, 12), r4, 1.0 / 3, false, "  0.333333343000E+00"},
    {E(20, 12), r8, 1.0 / 3, false, "  0.333333333333E+00"},
    // 0.1 is 0.1000000000000000055511...: its 17th digit rounds up.
    {E(25, 17), r8, 0.1, false, "  0.10000000000000001E+00"},
    {F(25, 20), r8, 0.1, false, "   0.10000000000000001000"},
    // Just above a power of ten F shows one digit more than the limit of REAL*4.
    {F(20, 15), r4, 0.001, false, "   0.001000000047000"},
    {F(20, 15), r4, 0.002, false, "   0.002000000090000"},
    // 5000000000000001 is an odd integer in [2^52, 2^53): rounded as it is,
    // not as a double tie.
    {E(25, 16), r8, 5.000000000000001, false, "   0.5000000000000001E+01"},
    // EN
    {EN(12, 3), r8, 0.5, false, " 500.000E-03"},
    {EN(12, 3), r8, 0.0, false, "   0.000E+00"},
    {EN(12, 3), r8, 1234.5, false, "   1.235E+03"},
    {EN(12, 3), r8, 12345.0, false, "  12.345E+03"},
    {EN(12, 3), r8, 0.012345, false, "  12.345E-03"},
    {EN(12, 3), r8, 999.9996, false, "   1.000E+03"},  // the carry moves the point
    {EN(12, 3), r8, -0.5, true, "-500.000E-03"},
    {EN(11, 3), r8, -0.5, false, stars(11)},
    {X(EN(13, 3), 'E', 3), r8, 0.5, false, " 500.000E-003"},
    {EN(12, 3), r8, 1e-100, false, " 100.000-102"},
    {EN(10, 0), r8, 5.0, false, "    5.E+00"},
    {P(2, EN(12, 3)), r8, 0.5, false, " 500.000E-03"},  // k is not used
    {EN(12, 5), r8, 1.0000151e-3, false, " 1.00002E-03"},
    // ES: E with k = 1 whatever the scale factor
    {ES(10, 3), r8, 987.654, false, " 9.877E+02"},
    {P(-2, ES(10, 3)), r8, 987.654, false, " 9.877E+02"},
    {P(3, ES(10, 3)), r8, 987.654, false, " 9.877E+02"},
    {ES(10, 3), r8, 0.0, false, " 0.000E+00"},
    {ES(10, 3), r8, -987.654, false, "-9.877E+02"},
    {ES(9, 3), r8, -987.654, false, stars(9)},
    {X(ES(12, 3), 'e', 3), r8, 0.00012345, false, "  1.235e-004"},
    // G: the F form for 0.1 <= |rounded| < 10^d, else E with the current k
    {G(10, 3), r8, 9.9996, false, "  10.0    "},
    {G(12, 4), r8, 0.1, false, "  0.1000    "},
    {G(12, 4), r8, 0.00012345, false, "  0.1235E-03"},
    {G(10, 3), r8, 999.4, false, "  999.    "},
    {G(10, 3), r8, 999.6, false, " 0.100E+04"},
    {G(10, 3), r8, 0.09996, false, " 0.100    "},
    {G(10, 3), r8, 0.0999, false, " 0.999E-01"},
    {X(G(11, 3), 'E', 3), r8, 0.0999, false, " 0.999E-001"},
    {X(G(11, 3), 'E', 3), r8, 1.5, false, "  1.50     "},
    {G(9, 3), r8, 1.5, false, " 1.50    "},
    {G(8, 3), r8, 1.5, false, "1.50    "},
    {G(7, 3), r8, 1.5, false, stars(7)},
    {G(10, 3), r8, -9.9996, true, " -10.0    "},
    {G(10, 3), r8, 0.0, false, " 0.000    "},
    {G(10, 3), r8, -0.0, false, " 0.000    "},
    {G(10, 3), r8, -0.0, true, "+0.000    "},
    {P(1, G(12, 4)), r8, 0.00012345, false, "  1.2345E-04"},
    {P(2, G(12, 4)), r8, 0.00012345, false, "  12.345E-05"},
    {P(-1, G(12, 4)), r8, 0.00012345, false, "  0.0123E-02"},
    {P(1, G(12, 4)), r8, 1.5, false, "   1.500    "},  // F form: k is not used
    {P(5, G(12, 4)), r8, 1e10, false, "  10000.E+06"},
    {P(6, G(12, 4)), r8, 1e10, false, stars(12)},
    {G(15, 6), r8, 1.0000151e-1, false, "   0.100002    "},
    {X(G(25, 15), 'D', 3), r8, DBL_MAX, false, "   0.179769313486232D+309"},
    // The list-directed descriptors
    {X(G(15, 6), 'E', 2), r4, 1.0e10, false, "   0.100000E+11"},
    {X(G(15, 6), 'E', 2), r4, 0.0, false, "   0.000000    "},
    {X(G(15, 6), 'E', 2), r4, 100000.0, false, "    100000.    "},
    {X(G(15, 6), 'E', 2), r4, 1000000.0, false, "   0.100000E+07"},
    {X(G(15, 6), 'E', 2), r4, 1.0, false, "    1.00000    "},
    {X(G(25, 15), 'D', 3), r8, 1.0e20, false, "   0.100000000000000D+021"},
    // Negative zero: no minus sign
    {F(6, 2), r8, -0.0, false, "  0.00"},
    {F(6, 2), r8, -0.0, true, " +0.00"},
    // Infinity and NaN: asterisks under every descriptor
    {F(10, 3), r8, inf, false, stars(10)},
    {E(10, 3), r8, -inf, false, stars(10)},
    {D(10, 3), r8, nan_value, false, stars(10)},
    {G(10, 3), r8, nan_value, true, stars(10)},
    {EN(12, 3), r4, inf, false, stars(12)},
    {ES(10, 3), r4, nan_value, false, stars(10)},
    {F(6, 2), r4, -inf, false, stars(6)},
    {G(10, 3), r4, inf, false, stars(10)},
};

TEST(EditReal, FieldsFollowTheLayoutRules) {
    for (const field_case &c : field_cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.desc.code) << " w " << c.desc.width
                                        << " d " << c.desc.digits << " k " << c.desc.scale
                                        << " letter " << int(c.desc.exp_letter) << " e "
                                        << c.desc.exp_digits << (c.type == r4 ? " REAL*4 " : " REAL*8 ")
                                        << c.value << (c.plus_sign ? " SP" : ""));
        const edited r = edit(c.desc, c.type, c.value, c.plus_sign);
        EXPECT_EQ(r.status, vn::st_ok);
        EXPECT_EQ(r.field, c.expected);
    }
}

// Inside a list-directed complex pair blank fills write nothing; each part
// is a real of the item's kind under its own descriptor.
TEST(EditReal, ComplexPartsWithoutBlankFills) {
    struct pair_case {
        fmt_descriptor desc;
        item_type type;
        double re, im;
        std::string expected;
    };
    const std::vector<pair_case> cases = {
        {X(G(15, 6), 'E', 2), r4, 1.0, -2.0, "(1.00000,-2.00000)"},
        {X(G(15, 6), 'E', 2), r4, 1.0e10, 0.0, "(0.100000E+11,0.000000)"},
        {X(G(25, 15), 'D', 3), r8, -0.5, 1.0e20, "(-0.500000000000000,0.100000000000000D+021)"},
        {F(4, 1), r8, 123.0, 1.0, "(****,1.0)"},  // asterisks still fill the field
    };
    for (const pair_case &c : cases) {
        SCOPED_TRACE(c.expected);
        const edited re = edit(c.desc, c.type, c.re, false, true);
        const edited im = edit(c.desc, c.type, c.im, false, true);
        EXPECT_EQ(re.status, vn::st_ok);
        EXPECT_EQ(im.status, vn::st_ok);
        EXPECT_EQ("(" + re.field + "," + im.field + ")", c.expected);
    }
    // A COMPLEX*8 element is two REAL*4 parts side by side.
    const float pair[2] = {0.5f, -0.25f};
    char field[vn::real_field_capacity];
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(pair);
    const vn::edit_result a = vn::edit_real(F(6, 2), r4, bytes, true, false, field);
    EXPECT_EQ(std::string(field, size_t(a.length)), " +0.50");
    const vn::edit_result b = vn::edit_real(F(6, 2), r4, bytes + 4, true, false, field);
    EXPECT_EQ(std::string(field, size_t(b.length)), " -0.25");
}

TEST(EditReal, FailuresWriteNothing) {
    struct status_case {
        fmt_descriptor desc;
        item_type type;
        double value;
        int32_t status;
    };
    fmt_descriptor integer_code = F(5, 2);
    integer_code.code = vn::fc_i;
    fmt_descriptor negative_d = F(5, 2);
    negative_d.digits = -1;
    fmt_descriptor negative_e = X(E(12, 4), 'E', 2);
    negative_e.exp_digits = -3;
    const std::vector<status_case> cases = {
        {E(12, 256), r8, 1.0, vn::st_edit_real_digits},
        {D(12, 256), r8, 1.0, vn::st_edit_real_digits},
        {ES(12, 256), r8, 1.0, vn::st_edit_real_digits},
        {EN(12, 256), r8, 1.0, vn::st_edit_real_digits},
        {G(255, 255), r8, 1.0, vn::st_edit_real_digits},  // F form: d + 1 characters
        {F(255, 256), r8, 1.0, vn::st_ok},                // F: only asterisks
        {G(255, 255), r8, 1e300, vn::st_ok},              // E form: asterisks
        {F(5, 2), item_type::int4, 1.0, vn::st_edit_type},
        {G(5, 2), item_type::int8, 1.0, vn::st_edit_type},
        {E(5, 2), item_type::log4, 1.0, vn::st_edit_type},
        {P(6, E(12, 4)), item_type::int4, 1.0, vn::st_edit_type},  // type before scale factor
        {EN(5, 2), item_type::character, 1.0, vn::st_edit_type},
        {ES(5, 2), item_type::none, 1.0, vn::st_edit_type},
        {integer_code, r8, 1.0, vn::st_fmt_syntax},
        {F(256, 2), r8, 1.0, vn::st_fmt_syntax},  // past any one-byte w
        {negative_d, r8, 1.0, vn::st_fmt_syntax},
        {negative_e, r8, 1.0, vn::st_fmt_syntax},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.desc.code) << " w " << c.desc.width
                                        << " d " << c.desc.digits << " type " << int(c.type));
        std::vector<char> buffer(vn::real_field_capacity, '#');
        const auto bytes = element(c.type == r4 ? r4 : r8, c.value);
        const vn::edit_result r = vn::edit_real(c.desc, c.type, bytes.data(), false, false, buffer.data());
        EXPECT_EQ(r.status, c.status);
        if (c.status != vn::st_ok) {
            EXPECT_EQ(r.length, 0);
            EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));
        } else {
            EXPECT_EQ(std::string(buffer.data(), size_t(r.length)), stars(c.desc.width));
        }
    }
}

// Every field is exactly w characters, for any descriptor a compiled format
// can carry and any bit pattern of either type; without blank fills it is
// the same field with its blanks taken out.
TEST(EditReal, EveryFieldIsWCharactersWide) {
    std::mt19937_64 rng(20240611);
    const uint8_t codes[] = {vn::fc_d, vn::fc_e, vn::fc_f, vn::fc_g, vn::fc_en, vn::fc_es};
    const uint8_t letters[] = {0, 'E', 'D', 'e', 'd'};
    for (int i = 0; i < 200000; ++i) {
        fmt_descriptor d = real_desc(codes[rng() % 6], int(rng() % 256), int(rng() % 40));
        if (rng() % 8 == 0) d.digits = int16_t(rng() % 256);
        d.scale = int16_t(int(rng() % 256) - 128);
        if (rng() % 2 == 0) d.scale = int16_t(int(rng() % 9) - 4);
        d.exp_letter = letters[rng() % 5];
        d.exp_digits = d.exp_letter != 0 ? int16_t(rng() % 12) : 2;
        const item_type type = rng() % 2 != 0 ? r8 : r4;
        uint8_t bytes[8];
        const uint64_t bits = rng();
        std::memcpy(bytes, &bits, 8);
        const bool plus_sign = rng() % 2 != 0;

        char field[vn::real_field_capacity];
        char packed[vn::real_field_capacity];
        const vn::edit_result r = vn::edit_real(d, type, bytes, plus_sign, false, field);
        const vn::edit_result p = vn::edit_real(d, type, bytes, plus_sign, true, packed);
        ASSERT_EQ(r.status, p.status);
        if (r.status != vn::st_ok) {
            ASSERT_EQ(r.status, vn::st_edit_real_digits);
            continue;
        }
        ASSERT_EQ(r.length, d.width) << "code " << int(d.code) << " w " << d.width << " d "
                                     << d.digits << " k " << d.scale << " e " << d.exp_digits;
        std::string without_blanks(field, size_t(r.length));
        std::erase(without_blanks, ' ');
        ASSERT_EQ(std::string(packed, size_t(p.length)), without_blanks);
    }
}

// The first n digits rounded half up, with the exponent after a carry, and
// how far the dropped part lies from one half of the last digit kept.
struct rounded_decimal {
    std::string digits;
    int exponent;
    double distance_from_half;
};

rounded_decimal round_to(const exact_decimal &x, int n) {
    std::string kept = x.digits.substr(0, size_t(n));
    kept.resize(size_t(n), '0');
    double rest = 0, scale = 0.1;
    for (size_t i = size_t(n); i < x.digits.size() && i < size_t(n) + 20; ++i, scale /= 10)
        rest += (x.digits[i] - '0') * scale;
    int exponent = x.exponent;
    if (rest >= 0.5) {
        int i = n - 1;
        for (; i >= 0 && kept[size_t(i)] == '9'; --i) kept[size_t(i)] = '0';
        if (i < 0) {
            kept = "1" + kept.substr(0, size_t(n - 1));
            ++exponent;
        } else {
            ++kept[size_t(i)];
        }
    }
    return {kept, exponent, std::fabs(rest - 0.5)};
}

double random_finite(std::mt19937_64 &rng, item_type type) {
    for (;;) {
        if (type == r4) {
            const uint32_t bits = uint32_t(rng());
            float f;
            std::memcpy(&f, &bits, 4);
            if (std::isfinite(f) && f != 0) return f;
        } else {
            const uint64_t bits = rng();
            double v;
            std::memcpy(&v, &bits, 8);
            if (std::isfinite(v) && v != 0) return v;
        }
    }
}

// Away from a rounding boundary (where the extended-precision scaling
// decides) the E digits are the exact value correctly rounded to d digits,
// and the exponent is right, over the whole range of both types and just
// above powers of ten, where the exponent estimate is one low.
TEST(EditReal, EDigitsAreTheCorrectlyRoundedExpansion) {
    std::mt19937_64 rng(7);
    int compared = 0;
    auto check = [&](item_type type, double v, int n) {
        const rounded_decimal want = round_to(expand(v), n);
        // The scaled value is held as a double: its rounding error, in
        // units of the last digit, is below 10^n * 2^-53.
        if (want.distance_from_half < std::ldexp(std::pow(10.0, n), -52)) return;
        ++compared;
        const edited r = edit(X(E(n + 10, n), 'E', 3), type, v);
        ASSERT_EQ(r.status, vn::st_ok);
        const std::string sign = v < 0 ? "-" : "";
        std::string exp = std::to_string(std::abs(want.exponent));
        exp = (want.exponent < 0 ? "-" : "+") + std::string(3 - exp.size(), '0') + exp;
        const std::string tail = sign + "0." + want.digits + "E" + exp;
        ASSERT_EQ(r.field.substr(r.field.size() - tail.size()), tail) << v << " to " << n;
    };
    for (const item_type type : {r8, r4}) {
        const int max_digits = type == r8 ? 15 : 9;
        for (int i = 0; i < 30000; ++i)
            check(type, random_finite(rng, type), 1 + int(rng() % uint64_t(max_digits)));
        const int max_power = type == r8 ? 300 : 37;
        for (int i = 0; i < 5000; ++i) {
            const long double p = vn::power_of_ten(1 + int(rng() % uint64_t(max_power)));
            const double v = double((1 + std::ldexp(double(rng() % 1000000), -20) * 2.3e-5L) / p);
            check(type, type == r4 ? double(float(v)) : v, 5 + int(rng() % uint64_t(max_digits - 4)));
        }
    }
    EXPECT_GT(compared, 60000);
}

// F rounds at the d-th decimal: the digits of the field are the exact value
// rounded there, as long as no more than 15 significant digits are asked.
TEST(EditReal, FDigitsAreTheCorrectlyRoundedExpansion) {
    std::mt19937_64 rng(11);
    int compared = 0;
    for (int i = 0; i < 30000; ++i) {
        const double v = std::ldexp(double(rng() % (uint64_t(1) << 53)), -int(rng() % 60)) *
                         (rng() % 2 != 0 ? 1 : -1);
        if (v == 0) continue;
        const exact_decimal x = expand(v);
        const int d = int(rng() % 12);
        const int n = x.exponent + d;  // significant digits kept at d decimals
        if (n < 1 || n > 15) continue;
        const rounded_decimal want = round_to(x, n);
        if (want.distance_from_half < std::ldexp(std::pow(10.0, n), -52)) continue;
        ++compared;

        const edited r = edit(F(40, d), r8, v);
        ASSERT_EQ(r.status, vn::st_ok);
        // Digits of the field without sign, point and leading zeros.
        std::string shown;
        for (const char c : r.field)
            if (c >= '0' && c <= '9' && !(shown.empty() && c == '0')) shown += c;
        std::string expected = want.digits;
        if (want.exponent > x.exponent) expected += '0';  // the carry added a digit
        ASSERT_EQ(shown, expected) << v << " F40." << d << " gives " << r.field;
        ASSERT_EQ(r.field.find('-') != std::string::npos, v < 0) << r.field;
    }
    EXPECT_GT(compared, 15000);
}

// The doubles next to every power of ten and to 10^k * 10^0.00001, where
// the exponent estimate changes: `steps` of them on either side of each.
std::vector<double> near_decade_bounds(int steps) {
    std::vector<double> values;
    for (int k = -323; k <= 308; ++k) {
        const long double p = k >= 0 ? vn::power_of_ten(k) : 1.0L / vn::power_of_ten(-k);
        for (const long double bound : {p, p * 1.0000230261160268806L}) {
            double up = double(bound), down = double(bound);
            for (int i = 0; i < steps; ++i) {
                values.push_back(up);
                values.push_back(down);
                up = std::nextafter(up, INFINITY);
                down = std::nextafter(down, 0.0);
            }
        }
    }
    return values;
}

// The first n digits of x rounded half away from zero, exactly: the digit
// after them decides; trailing zeros dropped, as in x.
exact_decimal round_half_away(const exact_decimal &x, int n) {
    std::string kept = x.digits.substr(0, size_t(n));
    int exponent = x.exponent;
    if (size_t(n) < x.digits.size() && x.digits[size_t(n)] >= '5') {
        while (!kept.empty() && kept.back() == '9') kept.pop_back();
        if (kept.empty()) {
            kept = "1";
            ++exponent;
        } else {
            ++kept.back();
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    return {kept, exponent};
}

bool operator==(const exact_decimal &a, const exact_decimal &b) { return vntest::compare(a, b) == 0; }

// Finite non-zero doubles: random bit patterns, the neighbours of powers of
// ten and of 10^k * 1.000023 (where the exponent estimate is one off, every
// other one negated), and
// exact ties at 16 and 17 digits (halves and quarters of odd integers near
// 2^53, and powers of two that end in a 5 at the 18th digit).
std::vector<double> exact_digit_values() {
    std::mt19937_64 rng(16);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) values.push_back(random_finite(rng, r8));
    for (const double v : near_decade_bounds(6)) values.push_back(values.size() % 2 != 0 ? -v : v);
    for (int i = 0; i < 3000; ++i) {
        const double odd = double((uint64_t(1) << 52) | rng() | 1);
        values.push_back(odd / 2);
        values.push_back(odd / 4);
    }
    for (int k = 1; k <= 60; ++k) values.push_back(std::ldexp(1.0, -k));
    std::erase_if(values, [](double v) { return v == 0 || !std::isfinite(v); });
    return values;
}

// From 16 significant digits of a REAL*8 on, every field shows the exact
// value rounded half away from zero, ties too, to the digits it shows (up
// to 17, then zeros): E, 1PE, EN and G counted from the leading digit, F at
// its d-th decimal. What a field shows is read back exactly, so each check
// holds for the layout as it comes; when the rounding carried into a new
// leading digit the field shows one digit more than it rounded to.
TEST(EditReal, DigitsFrom16OnAreTheExactValueRounded) {
    const fmt_descriptor descriptors[] = {
        X(E(27, 16), 'E', 3), X(E(27, 17), 'E', 3), X(E(30, 20), 'E', 3), P(1, X(E(27, 16), 'E', 3)),
        X(EN(30, 16), 'E', 3), X(G(27, 16), 'E', 3), X(G(27, 17), 'E', 3),
    };
    int compared = 0;
    const auto check = [&](const fmt_descriptor &d, double v, const exact_decimal &x) {
        const edited r = edit(d, r8, v);
        ASSERT_EQ(r.status, vn::st_ok);
        const std::string mantissa = r.field.substr(0, r.field.find('E'));
        const size_t first = mantissa.find_first_of("123456789");
        ASSERT_NE(first, std::string::npos) << r.field;
        int shown = 0;
        for (size_t i = first; i < mantissa.size(); ++i) shown += std::isdigit(uint8_t(mantissa[i])) ? 1 : 0;
        ASSERT_GE(shown, 16) << r.field;
        const exact_decimal field = vntest::parse_decimal(r.field);
        const bool carried = field.digits == "1" && field == round_half_away(x, std::min(shown - 1, 17));
        ASSERT_TRUE(carried || field == round_half_away(x, std::min(shown, 17)))
            << std::hexfloat << v << " code " << int(d.code) << " d " << d.digits << " gives " << r.field;
        ASSERT_EQ(mantissa.find('-') != std::string::npos, v < 0) << r.field;
        ++compared;
    };
    for (const double v : exact_digit_values()) {
        const exact_decimal x = expand(v);
        for (const fmt_descriptor &d : descriptors) check(d, v, x);
        for (const int digits : {16, 17, 19}) {
            const int decimals = digits - x.exponent;
            if (decimals >= 0 && decimals + std::max(x.exponent, 0) + 4 <= vn::real_field_capacity)
                check(F(decimals + std::max(x.exponent, 0) + 4, decimals), v, x);
        }
    }
    EXPECT_GT(compared, 300000);
}

// The product in integers and the one in extended precision give the same
// digits, exponent and correction, for estimates one low, right and one
// high, and for every count of digits the generator asks of them.
TEST(EditReal, ScalingInIntegersAgreesWithExtendedPrecision) {
    std::vector<double> values = exact_digit_values();
    std::mt19937_64 rng(23);
    // Values of ordinary size, most of them within the integers' reach.
    for (int i = 0; i < 40000; ++i)
        values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 240) - 180));
    int compared = 0;
    for (double v : values) {
        v = std::fabs(v);
        if (v == 0) continue;
        const int exponent = expand(v).exponent;
        for (const int32_t e : {exponent - 1, exponent, exponent + 1})
            for (const int32_t n : {15, 16, 17, 18, 20}) {
                const vn::exact_scaling a = vn::scale_exactly(v, e, n, 17);
                const vn::exact_scaling b = vn::scale_exactly_extended(v, e, n, 17);
                ASSERT_EQ(a.rounded, b.rounded) << std::hexfloat << v << " e " << e << " n " << n;
                ASSERT_EQ(a.e, b.e) << std::hexfloat << v << " e " << e << " n " << n;
                ASSERT_EQ(a.n, b.n) << std::hexfloat << v << " e " << e << " n " << n;
                ASSERT_EQ(a.corrected, b.corrected) << std::hexfloat << v << " e " << e << " n " << n;
                ++compared;
            }
    }
    EXPECT_GT(compared, 1000000);
}

// A host program may have the x87 unit round to 53 or 24 bits, or in
// another direction: fields of 16 digits and more keep their exact digits.
TEST(EditReal, DigitsFrom16OnWhateverTheFloatingPointControl) {
    const auto control_word = [] {
        uint16_t control;
        asm volatile("fnstcw %0" : "=m"(control));
        return control;
    };
    const auto load = [](uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); };
    const uint16_t saved = control_word();
    const std::vector<double> values = exact_digit_values();
    const fmt_descriptor descriptors[] = {X(E(27, 17), 'E', 3), P(1, X(E(27, 16), 'E', 3)), X(G(27, 16), 'E', 3),
                                          X(EN(30, 16), 'E', 3)};
    std::vector<std::string> full;
    for (const double v : values)
        for (const fmt_descriptor &d : descriptors) full.push_back(edit(d, r8, v).field);
    // Precision control 53 and 24 bits; rounding down and toward zero.
    for (const uint16_t control : {uint16_t(0x027F), uint16_t(0x007F), uint16_t(0x077F), uint16_t(0x0F7F)}) {
        load(control);
        size_t i = 0, differing = 0;
        std::string first;
        for (const double v : values)
            for (const fmt_descriptor &d : descriptors) {
                const std::string field = edit(d, r8, v).field;
                if (field != full[i] && differing++ == 0) first = full[i] + " became " + field;
                ++i;
            }
        load(saved);
        EXPECT_EQ(differing, 0u) << std::hex << control << ": " << first;
    }
}

// The estimate is off by one only next to a power of ten: one low just
// above it, one high within the logarithm's rounding below it (where 16
// digits round to the power itself and the scaled double cannot tell a
// 17th). Fast path and logarithm agree everywhere.
TEST(EditReal, ExponentEstimate) {
    std::vector<double> values = near_decade_bounds(12);
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) values.push_back(random_finite(rng, r8));
    values.push_back(DBL_MIN);
    values.push_back(DBL_MAX);
    values.push_back(4.9406564584124654e-324);

    for (const double v : values) {
        if (v == 0 || !std::isfinite(v)) continue;
        const int estimate = vn::estimate_exponent(v);
        ASSERT_EQ(estimate, vn::estimate_exponent_by_log(v)) << v;
        ASSERT_EQ(vn::estimate_exponent(-v), estimate) << v;
        const exact_decimal x = expand(v);
        if (estimate < x.exponent) {
            ASSERT_EQ(estimate, x.exponent - 1) << v;
            ASSERT_EQ(x.digits.substr(0, 5), "10000") << v;  // within 1.000023 of 10^k
        } else if (estimate > x.exponent) {
            ASSERT_EQ(estimate, x.exponent + 1) << v;
            ASSERT_EQ(x.digits.substr(0, 16), std::string(16, '9')) << v;
        }
    }
    EXPECT_EQ(vn::estimate_exponent(0.0), 1);
    EXPECT_EQ(vn::estimate_exponent(-0.0), 1);
    EXPECT_EQ(vn::estimate_exponent(1.0), 1);
    EXPECT_EQ(vn::estimate_exponent(9.999), 1);
    EXPECT_EQ(vn::estimate_exponent(10.0), 2);
    EXPECT_EQ(vn::estimate_exponent(0.5), 0);
    EXPECT_EQ(vn::estimate_exponent(0.1), -1);  // one low: 0.1 is 10^-1 exactly
    EXPECT_EQ(vn::estimate_exponent(0.0999), -1);
}

TEST(EditReal, LoadRealMarksInfinityAndNaN) {
    vn::real_element x;
    for (const double v : {inf, -inf, nan_value}) {
        for (const item_type type : {r4, r8}) {
            const auto bytes = element(type, v);
            ASSERT_EQ(vn::load_real(type, bytes.data(), x), vn::st_ok);
            EXPECT_EQ(x.exponent, vn::real_special_exponent);
        }
    }
    const auto one = element(r4, 1.5);
    ASSERT_EQ(vn::load_real(r4, one.data(), x), vn::st_ok);
    EXPECT_EQ(x.value, 1.5);
    EXPECT_EQ(x.limit, 9);
    EXPECT_EQ(x.exponent, 1);
    const auto big = element(r8, 123.0);
    ASSERT_EQ(vn::load_real(r8, big.data(), x), vn::st_ok);
    EXPECT_EQ(x.limit, 17);
    EXPECT_EQ(x.exponent, 3);
    EXPECT_EQ(vn::load_real(item_type::int4, big.data(), x), vn::st_edit_type);
}

// The table behind the editors is bit for bit what the exported squaring
// routine forms.
TEST(EditReal, PowersOfTen) {
    for (int32_t n = 0; n <= 400; ++n) {
        const long double table = vn::power_of_ten(n);
        const long double squared = _vn_dpowuw(10.0, n);
        ASSERT_EQ(std::memcmp(&table, &squared, 10), 0) << n;
    }
    long double exact = 1;
    for (int32_t n = 0; n <= 27; ++n, exact *= 10) EXPECT_EQ(_vn_dpowuw(10.0, n), exact) << n;
    EXPECT_EQ(_vn_dpowuw(2.0, 10), 1024.0L);
    EXPECT_EQ(_vn_dpowuw(3.0, 0), 1.0L);
    EXPECT_EQ(_vn_dpowuw(-2.0, 3), -8.0L);
    EXPECT_EQ(_vn_dpowuw(2.0, -3), 0.125L);
    EXPECT_EQ(_vn_dpowuw(10.0, 5000), INFINITY);
}

} // namespace
