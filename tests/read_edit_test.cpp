// Input editors: every descriptor family read from internal records and
// from real files, with BN/BZ, scale factors, item types and the failure
// statuses, through the entry point the formatted READ calls.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "format/fmt_code.h"
#include "edit/read_edit.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "support/read_setup.h"
#include "support/test_util.h"

namespace {

using vntest::element;

using vn::fmt_descriptor;
using vn::item_type;

// Fills fmt_descriptor by position, so reordering its members would silently change the
// descriptors built here. The fourth and fifth members stay at 0 and 2; only the code, width, d
// and scale factor vary between tests.
fmt_descriptor desc(uint8_t code, uint16_t w, int16_t d = 0, int16_t scale = 0) {
    return {code, w, d, 0, 2, scale};
}

// Selects the item's type as a transfer call does.
void set_item(item_type t) { vn::set_item_flags(vn::stmt, t, false); }

// One element of `type` read under d from an internal record holding
// `record`; the status is the statement's afterwards.
struct outcome {
    int32_t status;
    element e;
};
// Runs a whole READ for one field: start, choose the item, edit, collect, end. The edit call
// passes a character length of 0, so tests with character items call edit_input themselves with a
// real length. The record is taken by value, which keeps the text alive until the READ has ended.
outcome edit_one(const fmt_descriptor &d, std::string record, item_type type, bool bz = false) {
    outcome o{};
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(vntest::start_internal_read(record), 0);
    vn::stmt.blank_zero = bz;
    set_item(type);
    vn::edit_input(vn::stmt, d, o.e.bytes, 0, 0);
    // Copied before end_read, so that nothing the end of the READ does to the statement can alter
    // the reported outcome.
    o.status = vn::stmt.status;
    vntest::end_read();
    // edit_input does nothing while a status is set, so a fault expected by one case must not stay
    // behind for the next.
    vn::stmt.status = 0;
    return o;
}

struct field_case {
    const char *name;
    fmt_descriptor d;
    // Becomes a std::string through its terminating NUL, so a field with an embedded NUL cannot be
    // written in these tables; NulInAnInternalRecordIsReported builds its string with an explicit
    // length instead. The text may be shorter than the descriptor's width.
    const char *field;
    bool bz;
    item_type type;
    // One double serves all item types. The INTEGER*8 values in the tables are exact in it:
    // 12345678901 is below 2^53 and -9223372036854775808 is a power of two.
    double value;  // the element afterwards; NAN: left unchanged
    int32_t status;
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const field_case &c, std::ostream *os) { *os << c.name; }

std::string case_name(const char *name) {
    std::string n;
    // The cast matters where char is signed: isalnum is undefined for negative arguments other
    // than EOF.
    for (const char *p = name; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
    return n;
}

class FieldTable : public testing::TestWithParam<field_case> {};

// Checks status and element separately, because the two are independent: a field can be reported
// as bad and still have stored a value, or be refused with the element left alone. A row has to
// state both.
TEST_P(FieldTable, StoresTheValueOrReportsTheFault) {
    const field_case &c = GetParam();
    const outcome o = edit_one(c.d, c.field, c.type, c.bz);
    EXPECT_EQ(o.status, c.status);
    // NaN compares unequal even to itself, so it can never be an expected value in the other
    // branch and is free to mean "not written".
    if (std::isnan(c.value)) EXPECT_TRUE(o.e.untouched());
    else EXPECT_EQ(o.e.value(c.type), c.value);
}

constexpr uint8_t F = vn::fc_f, E = vn::fc_e, D = vn::fc_d, G = vn::fc_g, I = vn::fc_i;
constexpr double unchanged = NAN;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int32_t bad = vn::st_bad_number, range = vn::st_int_range, type_fault = vn::st_edit_type;

const field_case real_cases[] = {
    {"F8.2 implied point", desc(F, 8, 2), "   12345", false, item_type::real8, 123.45, 0},
    {"F8.2 trailing blanks ignored under BN", desc(F, 8, 2), "  1.5   ", false, item_type::real8, 1.5, 0},
    {"F8.2 negative", desc(F, 8, 2), "    -1.5", false, item_type::real8, -1.5, 0},
    {"F8.2 blank field", desc(F, 8, 2), "        ", false, item_type::real8, 0.0, 0},
    {"F10.2 exponent letter", desc(F, 10, 2), "1.5E2     ", false, item_type::real8, 150.0, 0},
    {"F10.2 exponent sign only", desc(F, 10, 2), "1.5+2     ", false, item_type::real8, 150.0, 0},
    {"F10.2 2P without exponent", desc(F, 10, 2, 2), "12345     ", false, item_type::real8, 1.2345, 0},
    {"F10.2 2P with exponent", desc(F, 10, 2, 2), "1.5E2     ", false, item_type::real8, 150.0, 0},
    {"F10.2 -1P", desc(F, 10, 2, -1), "      1.5 ", false, item_type::real8, 15.0, 0},
    {"F5.0 BZ blanks are zeros", desc(F, 5, 0), "1 2  ", true, item_type::real8, 10200.0, 0},
    {"F5.0 BN blanks skipped", desc(F, 5, 0), "1 2  ", false, item_type::real8, 12.0, 0},
    {"F6.2 BZ fraction blanks", desc(F, 6, 2), " 1. 5", true, item_type::real8, 1.05, 0},
    {"E10.0 D exponent", desc(E, 10, 0), "1.5D3", false, item_type::real8, 1500.0, 0},
    {"E10.0 lower-case exponents", desc(E, 10, 0), "1.5d-3", false, item_type::real8, 0.0015, 0},
    {"D10.0 e exponent", desc(D, 10, 0), "1.5e+3", false, item_type::real8, 1500.0, 0},
    {"F10.0 blanks after the letter", desc(F, 10, 0), "1.5E  2", false, item_type::real8, 150.0, 0},
    {"F6.0 BZ exponent trailing blank", desc(F, 6, 0), "1.5E2 ", true, item_type::real8, 1.5e20, 0},
    {"E5.1 letter in the last column", desc(E, 5, 1), " 1.5E", false, item_type::real8, 1.5, bad},
    {"E7.1 letter then blanks", desc(E, 7, 1), " 1.5E  ", false, item_type::real8, 1.5, 0},
    {"E5.1 sign in the last column", desc(E, 5, 1), " 1.5-", false, item_type::real8, 1.5, bad},
    {"F10.0 stray letter keeps the number", desc(F, 10, 0), "1.5Q3", false, item_type::real8, 1.5, bad},
    {"F10.0 second point", desc(F, 10, 0), "1.5.3", false, item_type::real8, 1.5, bad},
    {"F6.2 lone point stores 0", desc(F, 6, 2), "  .   ", false, item_type::real8, 0.0, bad},
    {"F6.2 sign without digits", desc(F, 6, 2), "   -  ", false, item_type::real8, 0.0, bad},
    {"F4.1 point fills the field", desc(F, 4, 1), "  7.", false, item_type::real8, 7.0, 0},
    {"F10.0 nearest double to 0.1", desc(F, 10, 0), "0.1", false, item_type::real8, 0.1, 0},
    {"F10.0 REAL*4 nearest single", desc(F, 10, 0), "0.1", false, item_type::real4, double(0.1f), 0},
    // The 17 digits of the largest double, as its writing shows them.
    {"F30.0 near the largest double", desc(F, 30, 0), "1.7976931348623157E308", false, item_type::real8,
     std::numeric_limits<double>::max(), 0},
    {"F30.0 one unit below the largest double", desc(F, 30, 0), "1.7976931348623155E308", false,
     item_type::real8, 0x1.ffffffffffffep+1023, 0},
    {"F31.0 thirty digits", desc(F, 31, 0), "1.00000000000000011102230246252", false, item_type::real8,
     0x1.0000000000001p+0, 0},
    {"F30.0 REAL*4 rounded once", desc(F, 30, 0), "1.0000000596046447753906251", false, item_type::real4,
     double(0x1.000002p+0f), 0},
    {"F30.0 largest double", desc(F, 30, 0), "1.7976931348623158E308", false, item_type::real8,
     std::numeric_limits<double>::max(), 0},
    {"F30.0 smallest normal", desc(F, 30, 0), "2.2250738585072014E-308", false, item_type::real8,
     std::numeric_limits<double>::min(), 0},
    {"F30.0 smallest subnormal", desc(F, 30, 0), "4.9E-324", false, item_type::real8,
     std::numeric_limits<double>::denorm_min(), 0},
    {"F10.0 overflow to infinity", desc(F, 10, 0), "1E400", false, item_type::real8, inf, 0},
    {"F10.0 REAL*4 overflow", desc(F, 10, 0), "-1E39", false, item_type::real4, -inf, 0},
    {"F10.0 underflow to zero", desc(F, 10, 0), "1E-400", false, item_type::real8, 0.0, 0},
    {"F20.0 huge exponent saturates", desc(F, 20, 0), "1E4294967297", false, item_type::real8, inf, 0},
    {"F20.0 huge negative exponent", desc(F, 20, 0), "1E-4294967297", false, item_type::real8, 0.0, 0},
    {"F10.0 zero with a huge exponent", desc(F, 10, 0), "0E99999", false, item_type::real8, 0.0, 0},
    {"F40.0 thirty-one digits keep the thirty", desc(F, 40, 0), "0000000000000000000000000000077",
     false, item_type::real8, 7.0, bad},
    {"F8.0 into INTEGER*2 out of range", desc(F, 8, 0), "   99999", false, item_type::int2, unchanged, range},
    {"F8.0 into INTEGER*4 truncates", desc(F, 8, 0), "     3.9", false, item_type::int4, 3.0, 0},
    {"F8.0 into INTEGER*4 negative", desc(F, 8, 0), "   -3.9", false, item_type::int4, -3.0, 0},
    {"F8.0 into INTEGER*1", desc(F, 8, 0), "  -128", false, item_type::int1, -128.0, 0},
    {"F8.0 into INTEGER*8", desc(F, 8, 0), "1", false, item_type::int8, unchanged, type_fault},
    {"F8.0 into LOGICAL", desc(F, 8, 0), "1", false, item_type::log4, unchanged, type_fault},
    {"G10.0 REAL*8", desc(G, 10, 0), " 2.5E1", false, item_type::real8, 25.0, 0},
    {"G10.0 LOGICAL", desc(G, 10, 0), "1", false, item_type::log4, unchanged, type_fault},
    {"G10.0 LOGICAL reading T", desc(G, 10, 0), "T", false, item_type::log4, unchanged, bad},
    {"G5.0 INTEGER*1 by the real editor", desc(G, 5, 0), "  200", false, item_type::int1, unchanged, range},
    {"G5.0 INTEGER*1 fraction truncated", desc(G, 5, 0), " -1.5", false, item_type::int1, -1.0, 0},
    {"ES10.0", desc(vn::fc_es, 10, 0), "  3.25E-1", false, item_type::real8, 0.325, 0},
    {"EN10.0", desc(vn::fc_en, 10, 0), "  12.5E3", false, item_type::real8, 12500.0, 0},
};
// The prefix makes each row a test of its own, such as
// Real/FieldTable.StoresTheValueOrReportsTheFault/F8_2_implied_point, which a gtest filter can
// select.
INSTANTIATE_TEST_SUITE_P(Real, FieldTable, testing::ValuesIn(real_cases),
                         [](const auto &i) { return case_name(i.param.name); });

// Unlike the real editor, a bad field here stores nothing. INTEGER*1, *2 and *4 keep the low bits
// without a status: 99999 - 2 * 65536 = -31073, 300 - 256 = 44, and 4294967297 = 2^32 + 1 gives 1.
// INTEGER*8 is checked instead, so 2^63 is a range fault while -2^63 fits. G sends INTEGER*4 and
// *8 items here, which is why "1.5" is bad under G6.0, although the same descriptor family
// truncates a fraction for INTEGER*1.
const field_case integer_cases[] = {
    {"I5 negative", desc(I, 5, 1), "  -12", false, item_type::int4, -12.0, 0},
    {"I5 BZ", desc(I, 5, 1), " 1 2 ", true, item_type::int4, 1020.0, 0},
    {"I5 BN", desc(I, 5, 1), " 1 2 ", false, item_type::int4, 12.0, 0},
    {"I5 blank", desc(I, 5, 1), "     ", false, item_type::int4, 0.0, 0},
    {"I5 decimal point", desc(I, 5, 1), " 1.0 ", false, item_type::int4, unchanged, bad},
    {"I5 letter", desc(I, 5, 1), "12a", false, item_type::int4, unchanged, bad},
    {"I5 sign after digits", desc(I, 5, 1), "12-3", false, item_type::int4, unchanged, bad},
    {"I5 INTEGER*2 keeps the low bits", desc(I, 5, 1), "99999", false, item_type::int2, -31073.0, 0},
    {"I4 INTEGER*1 keeps the low bits", desc(I, 4, 1), " 300", false, item_type::int1, 44.0, 0},
    {"I10 INTEGER*4 wraps", desc(I, 10, 1), "4294967297", false, item_type::int4, 1.0, 0},
    {"I31 more than thirty characters", desc(I, 31, 1), "1234567890123456789012345678901", false,
     item_type::int4, unchanged, bad},
    {"I20 INTEGER*8 lowest", desc(I, 20, 1), "-9223372036854775808", false, item_type::int8,
     -9223372036854775808.0, 0},
    {"I20 INTEGER*8 beyond its range", desc(I, 20, 1), "9223372036854775808", false, item_type::int8,
     unchanged, range},
    {"G12.0 INTEGER*8 by the I editor", desc(G, 12, 0), " 12345678901", false, item_type::int8,
     12345678901.0, 0},
    {"G6.0 INTEGER*4 by the I editor", desc(G, 6, 0), "  1.5", false, item_type::int4, unchanged, bad},
    {"I5 REAL*8", desc(I, 5, 1), "   12", false, item_type::real8, unchanged, type_fault},
    {"I5 LOGICAL", desc(I, 5, 1), "   12", false, item_type::log1, unchanged, type_fault},
};
INSTANTIATE_TEST_SUITE_P(Integer, FieldTable, testing::ValuesIn(integer_cases),
                         [](const auto &i) { return case_name(i.param.name); });

constexpr uint8_t L = vn::fc_l;
// Blanks and one point may come before the letter, either case counts, and what follows the letter
// is ignored, so "Fxyz" is false. A field without T or F, blank ones included, stores false and
// also reports a fault; only an item of the wrong type leaves the element unchanged.
const field_case logical_cases[] = {
    {"L7 .TRUE.", desc(L, 7), ".TRUE. ", false, item_type::log4, 1.0, 0},
    {"L7 leading blanks", desc(L, 7), "  F", false, item_type::log4, 0.0, 0},
    {"L1 T", desc(L, 1), "T", false, item_type::log1, 1.0, 0},
    {"L4 lower case", desc(L, 4), ".t", false, item_type::log1, 1.0, 0},
    {"L5 Fxyz", desc(L, 5), "Fxyz", false, item_type::log4, 0.0, 0},
    {"L1 x stores false", desc(L, 1), "x", false, item_type::log4, 0.0, vn::st_bad_logical},
    {"L3 blank field", desc(L, 3), "   ", false, item_type::log4, 0.0, vn::st_bad_logical},
    {"L2 into INTEGER*4", desc(L, 2), "T", false, item_type::int4, unchanged, type_fault},
};
INSTANTIATE_TEST_SUITE_P(Logical, FieldTable, testing::ValuesIn(logical_cases),
                         [](const auto &i) { return case_name(i.param.name); });

constexpr uint8_t Z = vn::fc_z, ZA = vn::fc_z_all, O = vn::fc_o, B = vn::fc_b;
// Digits are a bit pattern, so FF in one byte is -1 and 3FF0000000000000 in a REAL*8 is 1.0.
// Leading zeros do not count towards the size. Too many digits are refused before they are looked
// at: FFG into one byte is a range fault, not a bad digit. Three octal digits are allowed for a
// byte, so 777 (nine bits) gets through that count, stores its low eight bits as -1 and then
// reports the range. Under BZ "1 01" is 1001 = 9, under BN 101 = 5.
const field_case radix_cases[] = {
    {"Z8 FF into INTEGER*4", desc(Z, 8, 1), "      FF", false, item_type::int4, 255.0, 0},
    {"Z4 lower case", desc(ZA, 4), "  1f", false, item_type::int2, 31.0, 0},
    {"Z3 1FF into INTEGER*1", desc(Z, 3, 1), "1FF", false, item_type::int1, unchanged, range},
    {"Z4 leading zeros do not count", desc(Z, 4, 1), "00FF", false, item_type::int1, -1.0, 0},
    {"Z4 not a digit", desc(Z, 4, 1), "12G4", false, item_type::int4, unchanged, bad},
    {"Z3 one character too many counts first", desc(Z, 3, 1), "FFG", false, item_type::int1, unchanged, range},
    {"Z4 blank field", desc(Z, 4, 1), "    ", false, item_type::int4, 0.0, 0},
    {"Z16 bit pattern of 1.0", desc(Z, 16, 1), "3FF0000000000000", false, item_type::real8, 1.0, 0},
    {"Z16 INTEGER*8", desc(Z, 16, 1), "8000000000000000", false, item_type::int8,
     -9223372036854775808.0, 0},
    {"O3 377 into INTEGER*1", desc(O, 3, 1), "377", false, item_type::int1, -1.0, 0},
    {"O3 777 leaves a ninth bit", desc(O, 3, 1), "777", false, item_type::int1, -1.0, range},
    {"O7 leading zeros", desc(O, 7, 1), "0000377", false, item_type::int1, -1.0, 0},
    {"O2 eight is no octal digit", desc(O, 2, 1), "18", false, item_type::int4, unchanged, bad},
    {"B8 eight ones into INTEGER*1", desc(B, 8, 1), "11111111", false, item_type::int1, -1.0, 0},
    {"B9 nine digits into INTEGER*1", desc(B, 9, 1), "111111111", false, item_type::int1, unchanged, range},
    {"B4 BZ", desc(B, 4, 1), "1 01", true, item_type::int1, 9.0, 0},
    {"B4 BN", desc(B, 4, 1), "1 01", false, item_type::int1, 5.0, 0},
    {"B2 not a binary digit", desc(B, 2, 1), "12", false, item_type::int1, unchanged, bad},
    {"Z2 into LOGICAL*1", desc(Z, 2, 1), "01", false, item_type::log1, 1.0, 0},
};
INSTANTIATE_TEST_SUITE_P(Radix, FieldTable, testing::ValuesIn(radix_cases),
                         [](const auto &i) { return case_name(i.param.name); });

TEST(Radix, CharacterItemGives20585) {
    char text[4] = {'x', 'x', 'x', 'x'};
    std::string record = "FF";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    set_item(item_type::character);
    // The last argument is the element's length in characters, 4 here; the item type alone must
    // cause the refusal, with all four characters left as they were.
    vn::edit_input(vn::stmt, desc(Z, 2, 1), text, 0, 4);
    EXPECT_EQ(vn::stmt.status, type_fault);
    EXPECT_EQ(std::string(text, 4), "xxxx");
}

TEST(Dispatch, CodesThatAreNoInputDescriptorGive104) {
    for (uint8_t code : {uint8_t(vn::fc_literal), uint8_t(vn::fc_x), uint8_t(vn::fc_none), uint8_t(18)}) {
        const outcome o = edit_one(desc(code, 5), "12345", item_type::int4);
        // The cast prints the code as a number; a uint8_t would go to the stream as a character.
        EXPECT_EQ(o.status, vn::st_fmt_syntax) << int(code);
        EXPECT_TRUE(o.e.untouched());
    }
}

TEST(Dispatch, DoesNothingOnceAStatusIsSet) {
    std::string record = "12345";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    set_item(item_type::int4);
    element e;
    // Set by hand after the start, to stand for a fault raised by an earlier item of the same
    // READ.
    vn::stmt.status = vn::st_end_of_record;
    vn::edit_input(vn::stmt, desc(I, 5, 1), e.bytes, 0, 0);
    EXPECT_TRUE(e.untouched());
    // The field is not consumed either: a skipped edit leaves both the element and the record
    // position alone.
    EXPECT_EQ(vn::stmt.unit->record_pos, 0);
}

// The index counts real parts, not complex pairs, so 2 and 3 are the two halves of the second
// complex element. The first five columns hold 1.5 and the next six -2.25, both exact in binary,
// and pair[0] shows that the first element was not written.
TEST(Dispatch, ComplexPartsAreRealElements) {
    std::string record = "  1.5 -2.25";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn::set_item_flags(vn::stmt, item_type::real4, true);
    float pair[4] = {9, 9, 9, 9};
    vn::edit_input(vn::stmt, desc(F, 5, 0), pair, 2, 0);
    vn::edit_input(vn::stmt, desc(F, 6, 0), pair, 3, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(pair[2], 1.5f);
    EXPECT_EQ(pair[3], -2.25f);
    EXPECT_EQ(pair[0], 9);
}

// Several fields of one internal record under the same descriptor; the
// READ stays in progress. Returns the status.
int32_t read_fields(std::string &record, const fmt_descriptor &d, int n, item_type t, void *out) {
    EXPECT_EQ(vntest::start_internal_read(record), 0);
    set_item(t);
    // Nothing resets the position between the calls, so each field starts where the one before it
    // ended, while i selects the element of `out`.
    for (int i = 0; i < n; ++i) vn::edit_input(vn::stmt, d, out, i, 0);
    return vn::stmt.status;
}

// The comma cuts the six-column field short and is itself consumed. The first value has its own
// point, so d is ignored; the second is a bare 3, which d = 2 turns into 0.03.
TEST(Fields, CommaEndsAFieldAndTheNextStartsAfterIt) {
    double v[2] = {-1, -1};
    std::string record = "1.2,3";
    EXPECT_EQ(read_fields(record, desc(F, 6, 2), 2, item_type::real8, v), 0);
    EXPECT_EQ(v[0], 1.2);
    EXPECT_EQ(v[1], 0.03);
}

// The first seven columns are " 1.5E  " and the next seven "  2.5E1". An editor that went on
// looking for exponent digits past its width would take the 2 of the second field; the position 14
// = 2 * 7 confirms that exactly two widths were used.
TEST(Fields, ExponentLetterThenBlanksTakesNothingOfTheNextField) {
    double v[2] = {-1, -1};
    std::string record = " 1.5E    2.5E1 ";
    EXPECT_EQ(read_fields(record, desc(E, 7, 1), 2, item_type::real8, v), 0);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 25.0);
    EXPECT_EQ(vn::stmt.unit->record_pos, 14);
}

TEST(Fields, IntegersSeparatedByCommas) {
    std::string record = "12,-3,,7";
    int32_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(read_fields(record, desc(I, 5, 1), 4, item_type::int4, v), 0);
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(v[1], -3);
    EXPECT_EQ(v[2], 0);  // an empty field reads as zero
    EXPECT_EQ(v[3], 7);
}

TEST(Fields, NulInAnInternalRecordIsReported) {
    // The explicit length 5 keeps the NULs in the string; without it the record would be just "12"
    // and there would be no fault to see. As in the table of real fields, the number before the
    // fault is still stored.
    const outcome o = edit_one(desc(F, 5, 0), std::string("12\0\0\0", 5), item_type::real8);
    EXPECT_EQ(o.status, bad);
    EXPECT_EQ(o.e.as<double>(), 12.0);
}

// A editing into character elements of various lengths and into other items.
TEST(Characters, FieldWiderOrNarrowerThanTheElement) {
    struct {
        uint16_t w;
        uint32_t len;
        const char *record, *expect;
    } cases[] = {
        {5, 3, "ABCDE", "CDE"},   // the rightmost len characters
        {2, 3, "ABCDE", "AB "},   // blanks after a narrower field
        {0, 3, "ABCDE", "ABC"},   // A: the element's length
        {3, 5, "ABC", "ABC  "},
        {6, 4, "AB", "    "},     // record ends in the skipped part: padding
    };
    // A field wider than the element drops its leading characters: {5, 3} skips AB and stores CDE,
    // and {6, 4} skips two characters, which uses up the record "AB", so that four blanks are
    // stored.
    for (auto &c : cases) {
        SCOPED_TRACE(c.expect);
        std::string record = c.record;
        ASSERT_EQ(vntest::start_internal_read(record), 0);
        set_item(item_type::character);
        char elements[16];
        // The fill makes stray writes visible. Two elements and one guard byte need at most 2 * 5
        // + 1 = 11 of the 16 bytes; a case with a length above 7 would need a larger buffer.
        std::memset(elements, '*', sizeof elements);
        vn::edit_input(vn::stmt, desc(vn::fc_a, c.w), elements, 1, c.len);  // element 1 starts at len
        EXPECT_EQ(vn::stmt.status, 0);
        // Element 0 and the byte just past element 1 must keep their asterisks, so neither the
        // characters nor the blank padding may run outside the addressed element.
        EXPECT_EQ(std::string(elements, c.len), std::string(c.len, '*'));
        EXPECT_EQ(std::string(elements + c.len, c.len), c.expect);
        EXPECT_EQ(elements[2 * c.len], '*');
        vntest::end_read();
        vn::stmt.status = 0;
    }
}

TEST(Characters, AIntoAnIntegerTakesItsBytes) {
    // Width 0 takes the item's own size, four bytes for an INTEGER*4, so the exclamation mark
    // stays in the record.
    const outcome o = edit_one(desc(vn::fc_a, 0), "WXYZ!", item_type::int4);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(o.e.bytes), 4), "WXYZ");
    // The byte after the item must keep its fill and not receive the fifth character of the
    // record, which is 0x21.
    EXPECT_EQ(o.e.bytes[4], 0x5A);
    // A field narrower than the item is left-justified and padded with a blank, just as for a
    // character element.
    const outcome narrow = edit_one(desc(vn::fc_a, 1), "Q", item_type::int2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(narrow.e.bytes), 2), "Q ");
}

// Files on disk: record ends, PAD=, non-advancing input, end of file, Q.
class OnFile : public testing::Test {
protected:
    // gtest constructs a new fixture object for each test, so each one has its own directory and
    // the fixed file name cannot clash between tests.
    vntest::temp_dir dir;
    int32_t open(const std::string &bytes, vntest::open_args a = {}) {
        return vntest::open_with(10, dir.file("in.txt"), bytes, a);
    }
};

// The record has three characters for a ten-column field. With the default padding the other seven
// become blanks and the status stays 0; with PAD='NO' the same field ends in an end-of-record
// status, with the three characters already stored.
TEST_F(OnFile, AFieldPastTheRecordEndIsPaddedOrReportedWithPadNo) {
    ASSERT_EQ(open("abc\r\nnext\r\n"), 0);
    ASSERT_EQ(vntest::start_read(10), 0);
    set_item(item_type::character);
    char text[10];
    vn::edit_input(vn::stmt, desc(vn::fc_a, 10), text, 0, 10);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(std::string(text, 10), "abc       ");
    EXPECT_EQ(vntest::end_read(), 0);

    // The unit is closed first because the second half opens the same unit and file name again
    // with another PAD=.
    ASSERT_EQ(vntest::run_close(10), 0);
    ASSERT_EQ(open("abc\r\nnext\r\n", {.pad = "NO"}), 0);
    ASSERT_EQ(vntest::start_read(10), 0);
    set_item(item_type::character);
    vn::edit_input(vn::stmt, desc(vn::fc_a, 10), text, 0, 10);
    EXPECT_EQ(vn::stmt.status, vn::st_end_of_record);
    EXPECT_EQ(std::string(text, 3), "abc");
}

TEST_F(OnFile, NonAdvancingReadStoresTheValueAndReportsEndOfRecord) {
    ASSERT_EQ(open("1.5\r\n"), 0);
    ASSERT_EQ(vntest::start_read(10, {.nonadvancing = true}), 0);
    set_item(item_type::real8);
    double v = -1;
    vn::edit_input(vn::stmt, desc(F, 10, 2), &v, 0, 0);
    // A nonzero status does not mean that nothing was read: the three characters of the record are
    // converted and stored, and the end of the record is reported as well.
    EXPECT_EQ(vn::stmt.status, vn::st_end_of_record);
    EXPECT_EQ(v, 1.5);
}

TEST_F(OnFile, EndOfFileLeavesTheElementUnchanged) {
    ASSERT_EQ(open("7\r\n"), 0);
    ASSERT_EQ(vntest::start_read(10), 0);
    // A READ without items still consumes the record "7", so the READs in the loop below find the
    // end of the file.
    EXPECT_EQ(vntest::end_read(), 0);
    struct {
        fmt_descriptor d;
        item_type type;
        uint32_t length;  // of a character element
    } cases[] = {
        {desc(F, 5, 0), item_type::int4, 0},
        {desc(I, 5, 1), item_type::int4, 0},
        {desc(L, 2), item_type::log4, 0},
        {desc(Z, 4, 1), item_type::int4, 0},
        // A: wider than the element (the end is met in the dropped part)
        // and narrower (the element's tail is not blanked either).
        {desc(vn::fc_a, 5), item_type::character, 3},
        {desc(vn::fc_a, 2), item_type::character, 3},
        {desc(vn::fc_a, 6), item_type::int4, 0},
        {desc(vn::fc_a, 1), item_type::int2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.d.code) << " w " << c.d.width);
        // Starting the READ succeeds even at the end of the file; the end is only reported by the
        // first edit, which is why the status is checked after edit_input.
        ASSERT_EQ(vntest::start_read(10), 0);
        set_item(c.type);
        element e;
        vn::edit_input(vn::stmt, c.d, e.bytes, 0, c.length);
        EXPECT_EQ(vn::stmt.status, vn::st_end_of_file);
        EXPECT_TRUE(e.untouched());
        // Each case needs a READ of its own and a cleared status, or edit_input would return at
        // once and the element would be untouched for the wrong reason.
        vntest::end_read();
        vn::stmt.status = 0;
    }
}

TEST_F(OnFile, TwoFieldsOfOneRecord) {
    ASSERT_EQ(open("1.2,3\r\n 99\r\n"), 0);
    ASSERT_EQ(vntest::start_read(10), 0);
    set_item(item_type::real8);
    double v[2] = {-1, -1};
    vn::edit_input(vn::stmt, desc(F, 6, 2), v, 0, 0);
    vn::edit_input(vn::stmt, desc(F, 6, 2), v, 1, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(v[0], 1.2);
    EXPECT_EQ(v[1], 0.03);
    // Ending the advancing READ moves on to the next record, so the I3 field below starts at the
    // first column of " 99".
    EXPECT_EQ(vntest::end_read(), 0);
    ASSERT_EQ(vntest::start_read(10), 0);
    set_item(item_type::int4);
    int32_t n = 0;
    vn::edit_input(vn::stmt, desc(I, 3, 1), &n, 0, 0);
    EXPECT_EQ(n, 99);
}

// Q, then A10 of the same characters.
struct q_case {
    const char *name;
    std::string file;
    uint16_t skip;  // A field read before Q
    // Characters from the current position to the end of the record, without the CR LF: three read
    // out of ten leave 7.
    int32_t left;
    const char *then;  // what A10 reads after Q
    bool nonadvancing;
};

void PrintTo(const q_case &c, std::ostream *os) { *os << c.name; }

class QOnFile : public testing::TestWithParam<q_case> {
protected:
    vntest::temp_dir dir;
};

// Q has to look ahead for the end of the record and then leave everything as it was. The unchanged
// position shows half of that; reading the same characters again with A10 shows that the data is
// still there too.
TEST_P(QOnFile, CountsWhatIsLeftAndReadsItAgain) {
    const q_case &c = GetParam();
    ASSERT_EQ(vntest::open_with(10, dir.file("q.txt"), c.file), 0);
    ASSERT_EQ(vntest::start_read(10, {.nonadvancing = c.nonadvancing}), 0);
    char text[10];
    // A skip of 0 leaves Q as the first item of the READ; passing it on as a width would mean the
    // element's length instead.
    if (c.skip) {
        set_item(item_type::character);
        vn::edit_input(vn::stmt, desc(vn::fc_a, c.skip), text, 0, c.skip);
    }
    set_item(item_type::int4);
    int32_t left = -1;
    const int32_t pos = vn::stmt.unit->record_pos;
    vn::edit_input(vn::stmt, desc(vn::fc_q, 0), &left, 0, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(vn::stmt.unit->record_pos, pos);  // T and SIZE= count from here still
    set_item(item_type::character);
    vn::edit_input(vn::stmt, desc(vn::fc_a, 10), text, 0, 10);
    // Only the text is checked here. In the non-advancing case A10 runs past the four characters
    // left, which by itself ends in an end-of-record status.
    EXPECT_EQ(std::string(text, 10), c.then);
}

// The second record X must never be counted or read, so blanks fill the rest of A10. Without a
// final CR LF the end of the file ends the record: "abcd" after one character leaves 3.
const q_case q_cases[] = {
    {"whole record", "0123456789\r\nX\r\n", 0, 10, "0123456789", false},
    {"after a field", "0123456789\r\nX\r\n", 3, 7, "3456789   ", false},
    {"at the record end", "abc\r\nX\r\n", 3, 0, "          ", false},
    {"last line without CR LF", "0123456789", 0, 10, "0123456789", false},
    {"short last line", "abcd", 1, 3, "bcd       ", false},
    {"non-advancing READ", "abcdef\r\n", 2, 4, "cdef      ", true},
};
INSTANTIATE_TEST_SUITE_P(Q, QOnFile, testing::ValuesIn(q_cases),
                         [](const auto &i) { return case_name(i.param.name); });

TEST(Q, InternalRecordCountsToItsLength) {
    std::string record = "abcdefgh";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    char text[2];
    set_item(item_type::character);
    vn::edit_input(vn::stmt, desc(vn::fc_a, 2), text, 0, 2);
    // The item type belongs to the statement and not to the call, so it has to be switched between
    // the character item and the integer that receives the count: 8 - 2 = 6.
    set_item(item_type::int2);
    int16_t left = -1;
    vn::edit_input(vn::stmt, desc(vn::fc_q, 0), &left, 0, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(left, 6);
}

TEST(Q, NonIntegerItemsGive20585AndLongRecordsDoNotFitInteger1) {
    const outcome real = edit_one(desc(vn::fc_q, 0), "abc", item_type::real4);
    EXPECT_EQ(real.status, type_fault);
    EXPECT_TRUE(real.e.untouched());
    const outcome i8 = edit_one(desc(vn::fc_q, 0), "abc", item_type::int8);
    EXPECT_EQ(i8.status, type_fault);
    const outcome small = edit_one(desc(vn::fc_q, 0), std::string(127, 'x'), item_type::int1);
    EXPECT_EQ(small.status, 0);
    // int8_t is the one-byte C++ type here, whereas item_type::int8 above is the eight-byte
    // INTEGER*8 that Q refuses.
    EXPECT_EQ(small.e.as<int8_t>(), 127);
    const outcome big = edit_one(desc(vn::fc_q, 0), std::string(128, 'x'), item_type::int1);
    EXPECT_EQ(big.status, range);
    EXPECT_TRUE(big.e.untouched());
}

TEST(Q, UnformattedUnitGives16517) {
    std::string record = "abc";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    // The flag is set by hand on a unit already started for an internal READ, so that Q is the
    // only thing that meets it, and it is cleared again at the end so that it does not stay on the
    // unit.
    vn::stmt.unit->unformatted = 1;
    set_item(item_type::int4);
    int32_t left = -1;
    vn::edit_input(vn::stmt, desc(vn::fc_q, 0), &left, 0, 0);
    EXPECT_EQ(vn::stmt.status, vn::st_q_unformatted);
    EXPECT_EQ(left, -1);
    vn::stmt.unit->unformatted = 0;
}

} // namespace
