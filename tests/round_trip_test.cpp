// Numbers survive a write and a read: 17 digits of a REAL*8 and 9 of a
// REAL*4, written under E, ES, D, 1PE and G, read back unchanged through
// the input editors and through the C library's reader; decimal texts of
// any length read as the nearest value, checked against exact arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/exact_decimal.h"
#include "support/write_util.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"

namespace {

using vntest::bytes;
using vntest::compile;
using vntest::is_nearest;

// WRITE(CH, fmt) X into a variable of `width` characters; the record.
template <typename T>
std::string written(const bytes &fmt, T x, uint32_t width) {
    std::string var(width, '#');
    int32_t count = 1;
    const int32_t started = _vn_ncode(0, fmt.data(), 1, &count, var.data(), width);
    const int32_t st = sizeof(T) == 8 ? _vn_otrel8(&x, 1) : _vn_otrel4(&x, 1);
    const int32_t ended = _vn_otdnf();
    return started == 0 && st == 0 && ended == 0 ? var : "status " + std::to_string(ended);
}

// READ(CH, fmt) X from a variable holding `record`; -7 when the READ fails.
template <typename T>
T read_back(const bytes &fmt, std::string record) {
    T x = T(-7);
    int32_t count = 1;
    const int32_t started = _vn_dcode(0, fmt.data(), 1, &count, record.data(), uint32_t(record.size()));
    const int32_t st = sizeof(T) == 8 ? _vn_inrel8(&x, 1) : _vn_inrel4(&x, 1);
    return _vn_indnf() == 0 && started == 0 && st == 0 ? x : T(-7);
}

// The field as a C reader takes it: the exponent letter E, also where the
// field has D or, with three exponent digits, no letter at all.
std::string c_text(std::string field) {
    for (char &c : field)
        if (c == 'D' || c == 'd') c = 'E';
    const size_t sign = field.find_last_of("+-");
    if (sign != std::string::npos && sign > 0 && std::isdigit(uint8_t(field[sign - 1]))) field.insert(sign, "E");
    return field;
}

template <typename T>
T c_read(const std::string &text) {
    if constexpr (sizeof(T) == 8) return std::strtod(text.c_str(), nullptr);
    else return std::strtof(text.c_str(), nullptr);
}

template <typename T>
bool same(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T, typename Bits>
T from_bits(Bits bits) {
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Finite values over the whole range of T (random bit patterns) and in
// [0, 1000).
template <typename T>
std::vector<T> sample_values(uint64_t seed, size_t each) {
    std::mt19937_64 rng(seed);
    std::vector<T> values;
    while (values.size() < each) {
        const T v = sizeof(T) == 8 ? from_bits<T>(uint64_t(rng())) : from_bits<T>(uint32_t(rng()));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (size_t i = 0; i < each; ++i) values.push_back(T(1000 * (double(rng() >> 11) * 0x1p-53)));
    return values;
}

struct written_format {
    const char *text;
    uint32_t width;
};

// Each value written under each format reads back as itself (a zero
// without its sign: no field shows a minus zero), through the editors and
// through the C reader; the first few failures are shown.
template <typename T>
void check_round_trips(const std::vector<written_format> &formats, const std::vector<T> &values) {
    for (const written_format &f : formats) {
        SCOPED_TRACE(f.text);
        const bytes fmt = compile(f.text);
        int failures = 0;
        for (const T v : values) {
            const std::string field = written(fmt, v, f.width);
            const T expected = v == 0 ? T(0) : v;
            const T back = read_back<T>(fmt, field), c = c_read<T>(c_text(field));
            if (same(back, expected) && same(c, expected)) continue;
            ADD_FAILURE() << std::hexfloat << v << " wrote [" << field << "], read " << back << ", C reader " << c;
            if (++failures == 5) break;
        }
    }
}

TEST(RoundTrip, Real8With17DigitsReadsBack) {
    check_round_trips<double>({{"(E26.17E3)", 26},
                               {"(ES25.16E3)", 25},
                               {"(D26.17)", 26},
                               {"(1PE25.16E3)", 25},
                               {"(G26.17)", 26},
                               {"(E30.20E3)", 30},
                               {"(G30.20E3)", 30}},
                              sample_values<double>(17, 4000));
}

TEST(RoundTrip, Real4With9DigitsReadsBack) {
    check_round_trips<float>({{"(E17.9E3)", 17},
                              {"(ES16.8E3)", 16},
                              {"(D17.9)", 17},
                              {"(1PE16.8E3)", 16},
                              {"(G17.9)", 17},
                              {"(E20.12E3)", 20}},
                             sample_values<float>(9, 4000));
}

// Each part of a complex item is a real of its kind: COMPLEX*16 parts
// written with 17 digits read back, COMPLEX*8 parts are rounded once from
// the text.
TEST(RoundTrip, ComplexParts) {
    const bytes pair16 = compile("(2E26.17E3)");
    const double z[2] = {0.1, -0x1.fffffffffffffp+1023};
    std::string var(52, '#');
    int32_t count = 1;
    ASSERT_EQ(_vn_ncode(0, pair16.data(), 1, &count, var.data(), uint32_t(var.size())), 0);
    ASSERT_EQ(_vn_otcmx16(z, 1), 0);
    ASSERT_EQ(_vn_otdnf(), 0);
    double back[2] = {0, 0};
    ASSERT_EQ(_vn_dcode(0, pair16.data(), 1, &count, var.data(), uint32_t(var.size())), 0);
    ASSERT_EQ(_vn_incmx16(back, 1), 0);
    ASSERT_EQ(_vn_indnf(), 0);
    EXPECT_TRUE(same(back[0], z[0]) && same(back[1], z[1])) << var;

    const bytes pair8 = compile("(F27.0,F26.0)");
    std::string text = "1.0000000596046447753906251" "1.000000059604644775390625";
    float parts[2] = {0, 0};
    ASSERT_EQ(_vn_dcode(0, pair8.data(), 1, &count, text.data(), uint32_t(text.size())), 0);
    ASSERT_EQ(_vn_incmx8(parts, 1), 0);
    ASSERT_EQ(_vn_indnf(), 0);
    EXPECT_EQ(parts[0], 0x1.000002p+0f);  // not 1 through the double 1 + 2^-24
    EXPECT_EQ(parts[1], 1.0f);            // the tie to even
}

// Texts of a value's correctly rounded digits (to_chars of as many
// digits) in the shapes the editors take: 0.ddd with an E exponent, d.dd
// with a D exponent, a plain decimal under F, dd.d with a bare sign under
// G, and the digits alone under an implied point and a scale factor.
struct shaped_text {
    std::string format;
    std::string field;
    int shift;  // the implied point and the scale factor: the field's value is its number times 10^shift
};

std::vector<shaped_text> shapes(const std::string &digits, int x, bool negative) {
    const std::string sign = negative ? "-" : "";
    const int n = int(digits.size());
    const auto fmt = [](const char *code, size_t w, int d = 0, int k = 0) {
        return "(" + (k != 0 ? std::to_string(k) + "P" : std::string()) + code + std::to_string(w) + "." +
               std::to_string(d) + ")";
    };
    std::vector<shaped_text> out;
    const std::string e = sign + "0." + digits + "E" + std::to_string(x + 1);
    out.push_back({fmt("E", e.size()), e, 0});
    const std::string d = sign + digits.substr(0, 1) + "." + digits.substr(1) + "D" + std::to_string(x);
    out.push_back({fmt("D", d.size()), d, 0});
    const std::string g = sign + digits.substr(0, 2) + "." + digits.substr(2) + (x - 1 < 0 ? "-" : "+") +
                          std::to_string(std::abs(x - 1));
    out.push_back({fmt("G", g.size()), g, 0});
    // Plain under F where the kept characters (the sign, and the zeros
    // after the point too) stay within the scan's thirty.
    if (x >= 0 && x < n) {
        const std::string f = sign + digits.substr(0, size_t(x) + 1) + "." + digits.substr(size_t(x) + 1);
        out.push_back({fmt("F", f.size(), 3), f, 0});
    } else if (x < 0 && int(sign.size()) + n - x - 1 <= 30) {
        const std::string f = sign + "." + std::string(size_t(-x - 1), '0') + digits;
        out.push_back({fmt("F", f.size(), 3), f, 0});
    }
    // The digits alone: the point implied d = n - 1 from the right, and
    // with no exponent 2P scales by 10^-2.
    const std::string implied = sign + digits + "E" + std::to_string(x);
    out.push_back({fmt("F", implied.size(), n - 1), implied, 1 - n});
    const std::string scaled = sign + digits;
    out.push_back({fmt("F", scaled.size(), n - 1, 2), scaled, 1 - n - 2});
    return out;
}

// The digits and exponent of v's correctly rounded text of n digits.
template <typename T>
void rounded_digits(T v, int n, std::string &digits, int &x) {
    char text[64];
    char *end = std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific, n - 1).ptr;
    const std::string s(text, size_t(end - text));
    digits = s.substr(0, 1) + (n > 1 ? s.substr(2, size_t(n - 1)) : "");
    x = std::atoi(s.c_str() + s.find('e') + 1);
}

// Every text read as T is the nearest T to the field's value; where the
// text is the value's own correct rounding to 17 or more digits (9 for
// REAL*4) and has no shift, the nearest is the value itself.
template <typename T>
void check_shaped_texts(const std::vector<T> &values, std::initializer_list<int> lengths) {
    int failures = 0;
    for (const T v : values) {
        if (v == 0) continue;
        for (const int n : lengths) {
            std::string digits;
            int x;
            rounded_digits(v, n, digits, x);
            for (const shaped_text &s : shapes(digits, x, v < 0)) {
                const T back = read_back<T>(compile(s.format), s.field);
                const bool right = s.shift == 0 ? same(back, v) : is_nearest(s.field, back, s.shift);
                if (right) continue;
                ADD_FAILURE() << std::hexfloat << v << ": " << s.format << " [" << s.field << "] read " << back;
                if (++failures == 5) return;
            }
        }
    }
}

TEST(RoundTrip, CorrectlyRoundedTextsReadAsTheNearestReal8) {
    check_shaped_texts<double>(sample_values<double>(25, 1500), {17, 20, 25});
}

TEST(RoundTrip, CorrectlyRoundedTextsReadAsTheNearestReal4) {
    check_shaped_texts<float>(sample_values<float>(26, 1500), {9, 12, 20});
}

// Texts of up to thirty random digits, with exponents that reach past both
// ends of the range (subnormals, overflow to an infinity, underflow to
// zero), read under E, D, F and G as the nearest value.
template <typename T>
void check_random_texts(uint64_t seed, int count, int exponent_reach) {
    std::mt19937_64 rng(seed);
    const char *codes[] = {"E", "D", "F", "G"};
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        // A sign is one of the thirty characters the scan keeps.
        const bool negative = rng() % 2 != 0;
        const int n = 1 + int(rng() % (negative ? 29 : 30));
        const int leading_zeros = rng() % 4 == 0 ? int(rng() % uint64_t(n)) : 0;
        std::string field = negative ? "-" : "";
        for (int k = 0; k < n; ++k) field += k < leading_zeros ? '0' : char('0' + rng() % 10);
        const int point = int(rng() % uint64_t(n + 1));
        const bool with_point = rng() % 2 != 0;
        if (with_point) field.insert(field.size() - size_t(point), ".");
        field += "E" + std::to_string(int(rng() % uint64_t(2 * exponent_reach + 1)) - exponent_reach);
        const int d = int(rng() % std::min<uint64_t>(5, field.size()));  // F wants d below w
        const std::string format = std::string("(") + codes[rng() % 4] + std::to_string(field.size()) + "." +
                                   std::to_string(d) + ")";
        const T back = read_back<T>(compile(format), field);
        if (is_nearest(field, back, with_point ? 0 : -d)) continue;
        ADD_FAILURE() << format << " [" << field << "] read " << std::hexfloat << back;
        if (++failures == 5) return;
    }
}

TEST(RoundTrip, RandomTextsReadAsTheNearestReal8) { check_random_texts<double>(41, 20000, 360); }

TEST(RoundTrip, RandomTextsReadAsTheNearestReal4) { check_random_texts<float>(42, 20000, 60); }

// Ties, the ends of the range and thirty-digit texts, worked by hand, each
// read under F or E as wide as the field.
template <typename T>
void check_hand_picked(const std::vector<std::pair<std::string, T>> &cases) {
    for (const auto &[field, value] : cases) {
        const char *code = field.find('E') != std::string::npos ? "E" : "F";
        const T got = read_back<T>(compile(std::string("(") + code + std::to_string(field.size()) + ".0)"), field);
        EXPECT_TRUE(same(got, value)) << field << " read " << std::hexfloat << got;
    }
}

TEST(RoundTrip, HandPickedReal8Texts) {
    check_hand_picked<double>({
        {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: the tie goes to even
        {"9007199254740995", 9007199254740996.0},
        {"18014398509481986", 18014398509481984.0},  // 2^54 + 2
        {"1.00000000000000011102230246252", 0x1.0000000000001p+0},  // just above halfway from 1
        {"1.00000000000000011102230246251", 1.0},                   // and just below
        {"1.7976931348623157E308", DBL_MAX},
        {"1.79769313486231580793728971405E308", DBL_MAX},  // just below halfway to 2^1024
        {"1.79769313486231580793728971406E308", INFINITY},
        {"2.2250738585072014E-308", DBL_MIN},
        {"2.2250738585072009E-308", 0x0.fffffffffffffp-1022},  // the largest subnormal
        {"4.9406564584124654E-324", 0x0.0000000000001p-1022},
        {"2.4703282292062328E-324", 0x0.0000000000001p-1022},  // above half the smallest
        {"2.4703282292062327E-324", 0.0},
        {"-2.4703282292062327E-324", -0.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {".000000000000000000000000000001", 1e-30},
        {"314159265358979323846264338328", 314159265358979323846264338328.0},
        {"3.14159265358979323846264338328E-5", 3.14159265358979323846264338328e-5},
    });
}

TEST(RoundTrip, HandPickedReal4Texts) {
    check_hand_picked<float>({
        {"1.0000000596046447753906251", 0x1.000002p+0f},  // once from the text, not through a double
        {"1.000000059604644775390625", 1.0f},             // the tie itself goes to even
        {"16777217", 16777216.0f},
        {"3.40282347E38", FLT_MAX},
        {"3.40282356779733661637539395458E38", FLT_MAX},  // just below halfway to 2^128
        {"3.40282356779733661637539395459E38", INFINITY},
        {"1.17549435E-38", FLT_MIN},
        {"1.40129846E-45", 0x1p-149f},
        {"7.0064923216240861E-46", 0x1p-149f},  // above half the smallest subnormal
        {"7.0064923216240853E-46", 0.0f},
    });
}

} // namespace
