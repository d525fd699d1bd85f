// The format interpreter through internal WRITEs: reversion, groups and
// their counts, literals and ':', positioning, modes, record ends, the
// nesting and no-data limits, hand-written compiled formats, bounded scans,
// and the editing dispatch by descriptor and item type.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "format/interpreter.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "support/write_util.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"

namespace {

using namespace vntest;

struct write_case {
    std::string name;
    std::string format;
    uint32_t length;  // of one record
    int32_t records;
    std::vector<item> items;
    std::string text;  // every record, one after the other
    int32_t status;
};

std::string nested(int groups) {
    return "(" + std::string(size_t(groups), '(') + "I2" + std::string(size_t(groups), ')') + ")";
}

const std::vector<write_case> &write_cases() {
    static const std::vector<write_case> cases = {
        // reversion and repeat counts
        {"three items under (I5) make three records", "(I5)", 5, 3, {i4({1, 22, 333})},
         "    1   22  333", 0},
        {"(2I5) takes two items a record", "(2I5)", 10, 2, {i4({1, 22, 333})},
         "    1   22  333     ", 0},
        {"reversion goes to the last group opened, with its count", "(1X,2(I2,'-'),I3)", 10, 3,
         {i4({1, 2, 3, 4, 5, 6, 7})}, "  1- 2-  3 4- 5-  6  7-       ", 0},
        {"reversion point is the last group at level 1", "(I1,2(I1),3(I1,'x'))", 9, 2,
         {i4({1, 2, 3, 4, 5, 6, 7, 8, 9})}, "1234x5x6x7x8x9x   ", 0},
        {"a group is performed its count of times", "(3(I1,'.'))", 6, 1, {i4({1, 2, 3})},
         "1.2.3.", 0},
        {"nested counts without items", "(3(2('ab')))", 12, 1, {}, "abababababab", 0},
        {"one descriptor serves several transfer calls", "(3I2)", 6, 1, {i4({1}), i2({2}), i1({3})},
         " 1 2 3", 0},

        // literals and ':'
        {"a literal after the last used descriptor is written", "('A=',I3,' B=',I3)", 12, 1,
         {i4({7})}, "A=  7 B=    ", 0},
        {"':' ends the record when the items are done", "('A=',I3,:,' B=',I3)", 12, 1,
         {i4({7})}, "A=  7       ", 0},
        {"':' does nothing while items remain", "(I2,:,'a',I2,:,'b')", 6, 1, {i4({1, 2})},
         " 1a 2 ", 0},
        {"the end of the format twice in one scan", "('X')", 3, 2, {i4({1})}, "X  X  ",
         vn::st_fmt_no_data},
        {"an empty format writes an empty record", "()", 3, 1, {}, "   ", 0},
        {"an empty format has no descriptor for an item", "()", 3, 2, {i4({1})}, "      ",
         vn::st_fmt_no_data},

        // positioning: never left of the tab origin, never out of the record
        {"TL stops at the tab origin", "('abcdef',TL10,'X')", 6, 1, {}, "Xbcdef", 0},
        {"T counts from column 1", "('abc',T1,'X')", 3, 1, {}, "Xbc", 0},
        {"X moves right", "('a',3X,'b')", 6, 1, {}, "a   b ", 0},
        {"T beyond what was written", "('abc',T6,'d')", 6, 1, {}, "abc  d", 0},
        {"TR and TL", "('a',TR2,'b',TL3,'c')", 5, 1, {}, "ac b ", 0},
        {"T beyond the record stops at its last column", "('ab',T30000,'c')", 5, 1, {}, "ab  c", 0},
        {"nothing is written past the record", "('ab',T30000,'cd')", 5, 1, {}, "ab  c",
         vn::st_record_too_short},

        // modes and record ends
        {"SP and SS", "('x',SP,I3,SS,I3)", 7, 1, {i4({5, 5})}, "x +5  5", 0},
        {"the scale factor survives reversion", "(F8.2,2P)", 8, 2, {r8({1.0, 1.0})},
         "    1.00  100.00", 0},
        {"'/' past the last element", "('ab',/,'cd',/,'ef')", 4, 2, {}, "ab  cd  ",
         vn::st_past_last_record},

        // nesting
        {"nine nested groups", nested(9), 4, 1, {i4({5})}, " 5  ", 0},
        {"a tenth nesting level", nested(10), 4, 1, {i4({5})}, "    ", vn::st_fmt_nesting},

        // no-op group passes end at once, whatever their counts
        {"moves that cancel out", "(32767(32767(32767(TR5,TL5))),I3)", 3, 1, {i4({7})}, "  7", 0},
        {"moves held at the record end", "(32767(32767(32767(1X))),'a')", 5, 1, {}, "    a", 0},
        {"empty groups", "(32767(32767(32767())))", 2, 1, {}, "  ", 0},

        // the dispatch by descriptor and item type
        {"Q takes an item and writes nothing", "(I2,Q,I2)", 4, 1, {i4({1, 2, 3})}, " 1 3", 0},
        {"G on an integer is I with m = 1", "(3G4.2)", 12, 1, {i4({1, 2, 3})},
         "   1   2   3", 0},
        {"G keeps d for the real after an integer", "(2G10.3)", 20, 1, {i4({5}), r8({9.9996})},
         "         5  10.0    ", 0},
        {"G on logical and character items", "(2G5.1)", 10, 1, {l4({1}), chr({"abc"})},
         "    T  abc", 0},
        {"a complex element takes two descriptors", "(F5.1,F6.2)", 11, 1, {c8({1.5f, -2.25f})},
         "  1.5 -2.25", 0},
        {"complex elements across records", "(2F5.1)", 10, 2, {c16({1, 2, 3, 4})},
         "  1.0  2.0  3.0  4.0", 0},
        {"Z, B and O of an INTEGER*1", "(Z4,B8,O3)", 15, 1, {i1({-1, -1, -1})},
         "  FF11111111377", 0},
        {"A with and without a width", "(A3,A7,A)", 15, 1, {chr({"abcde", "abcde", "abcde"})},
         "abc  abcdeabcde", 0},
        {"A on an integer shows its bytes", "(A4)", 4, 1, {i4({0x5A595857})}, "WXYZ", 0},
        {"INTEGER*8 under I in full", "(I20)", 20, 1, {i8({INT64_MIN})},
         "-9223372036854775808", 0},
        {"L of LOGICAL*4 reads the low byte", "(2L2)", 4, 1, {l4({256, 1})}, " F T", 0},
        {"E with the exponent letter as written", "(1pe12.4e3)", 12, 1, {r8({987.654})},
         " 9.8765e+002", 0},
        {"REAL*4 digits stop at nine", "(F14.11)", 14, 1, {r4({1.0f / 3})}, " 0.33333334300", 0},

        // failures of the editors
        {"I on a real", "('ab',I5)", 7, 1, {r8({1.0})}, "ab     ", vn::st_edit_type},
        {"F on an integer", "(F5.1)", 5, 1, {i4({1})}, "     ", vn::st_edit_type},
        {"L on an integer", "(L2)", 2, 1, {i4({1})}, "  ", vn::st_edit_type},
        {"Z on a character item", "(Z8)", 8, 1, {chr({"ab"})}, "        ", vn::st_edit_type},
        {"m greater than w, when reached", "('ab',I3.4)", 5, 1, {i4({1})}, "ab   ",
         vn::st_fmt_width},
        {"items after a failure are skipped", "(I2,I2)", 4, 1, {r8({1.0}), i4({2})}, "    ",
         vn::st_edit_type},
    };
    return cases;
}

TEST(FormatInterpreter, InternalWrites) {
    for (const write_case &c : write_cases()) {
        SCOPED_TRACE(c.name + ": " + c.format);
        const outcome o = write_internal(c.format, c.length, c.items, c.records);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.status, c.status);
    }
}

// Compiled formats as a compiling program may write them.
struct byte_case {
    std::string name;
    bytes format;
    std::vector<item> items;
    uint32_t length;
    int32_t records;
    std::string text;
    int32_t status;
};

TEST(FormatInterpreter, HandWrittenFormats) {
    const std::vector<byte_case> cases = {
        {"code 0 bytes are skipped", {0, 0, 7, 3, 1, 0, 16}, {i4({5})}, 3, 1, "  5", 0},
        {"only code 0 bytes: an empty format", {0, 0, 0, 16}, {}, 2, 1, "  ", 0},
        {"only code 0 bytes and an item", {0, 0, 0, 16}, {i4({5})}, 2, 2, "    ",
         vn::st_fmt_no_data},
        {"code 6 shows the rightmost w of all digits", {6, 4, 16}, {i4({255})}, 4, 1, "00FF", 0},
        {"code 6 of an INTEGER*1", {6, 4, 16}, {i1({-1})}, 4, 1, "  FF", 0},
        {"code 28 leaves out leading zeros", {28, 4, 1, 16}, {i4({255})}, 4, 1, "  FF", 0},
        {"a count on '/' ends that many records", {12, 1, 'a', 0x80 | 13, 3, 12, 1, 'b', 16}, {},
         1, 4, "a  b", 0},
        {"a count of 300 in three bytes", {0x80 | 13, 0, 1, 44, 12, 1, 'z', 16}, {}, 1, 301,
         std::string(300, ' ') + "z", 0},
        {"a count on a non-data code", {0x80 | 17, 3, 2, 7, 2, 1, 16}, {i4({5})}, 4, 1, "    ",
         vn::st_fmt_syntax},
        {"T65531 is a far column, inside the record",
         {12, 2, 'a', 'b', 11, 0xFF, 0xFB, 12, 1, 'c', 16}, {}, 5, 1, "ab  c", 0},
        {"an undefined code", {18, 16}, {i4({5})}, 2, 1, "  ", vn::st_fmt_syntax},
        {"an A width of 65535", {1, 0xFF, 0xFF, 16}, {chr({"ab"})}, 4, 1, "    ",
         vn::st_record_too_short},
    };
    for (const byte_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome o = write_internal(c.format, c.length, c.items, c.records);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.status, c.status);
    }
}

// A format whose writer forgot its end is read no further than the bound
// the cursor was given: the buffer is exactly the format's bytes.
TEST(FormatInterpreter, ScanStopsAtTheBound) {
    const std::vector<bytes> formats = {
        {7, 3, 1},                 // I3 and no end: the second item finds nothing
        {7, 3, 1, 12, 10, 'a'},    // a literal cut short
        {0x80 | 7},                // a count byte missing
        {},                        // nothing at all
    };
    for (const bytes &f : formats) {
        SCOPED_TRACE(testing::PrintToString(f));
        std::unique_ptr<uint8_t[]> exact(new uint8_t[f.size() + 1]);
        std::copy(f.begin(), f.end(), exact.get());
        std::string var(8, '#');
        int32_t count = 1;
        ASSERT_EQ(_vn_ncode(0, exact.get(), 1, &count, var.data(), uint32_t(var.size())), 0);
        vn::fmt_initialize(vn::stmt, {exact.get(), 1}, uint32_t(f.size()));
        int32_t n[2] = {1, 2};
        EXPECT_EQ(_vn_otint4(n, 2), vn::st_fmt_syntax);
        EXPECT_EQ(_vn_otdnf(), vn::st_fmt_syntax);
        EXPECT_EQ(var, f.size() >= 3 && f[0] == 7 ? "  1     " : "        ");
    }
}

// A program's format has no length: the scan reads it to its final ')',
// however far that lies. 500,000 I5 descriptors compile to 1.5 MB.
TEST(FormatInterpreter, LongFormatIsReadToItsEnd) {
    constexpr int32_t n = 500000;
    std::string text = "(";
    for (int32_t i = 0; i < n; ++i) text += i ? ",I5" : "I5";
    text += ")";
    const bytes f = compile(text);
    std::vector<int32_t> values(n);
    std::string expected;
    for (int32_t i = 0; i < n; ++i) {
        values[size_t(i)] = i % 100000;
        const std::string digits = std::to_string(values[size_t(i)]);
        expected += std::string(5 - digits.size(), ' ') + digits;
    }
    const outcome o = write_internal(f, uint32_t(expected.size()), {i4(values)});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.text == expected);
    EXPECT_EQ(o.text.substr(o.text.size() - 10), expected.substr(expected.size() - 10));
}

// The scan as another statement kind drives it: its own record, the
// non-data descriptors carried out on the way, the repeat served again.
TEST(FormatInterpreter, ScanLeavesTheDescriptorInTheCallersRecord) {
    const bytes f = compile("(2X,2I5.3,1PE12.4E3)");
    std::string var(20, '#');
    int32_t count = 1;
    ASSERT_EQ(_vn_ncode(0, f.data(), 1, &count, var.data(), 20), 0);
    vn::fmt_descriptor record{};
    const vn_fmt_ref ref{f.data(), 1};
    _vn_fmt_initialize(&ref, &record);
    _vn_fmt_list_process(&record);
    EXPECT_EQ(record.code, vn::fc_i);
    EXPECT_EQ(record.width, 5);
    EXPECT_EQ(record.digits, 3);
    EXPECT_EQ(vn::stmt.unit->record_pos, 2);
    record.width = 99;  // a repeat serves the record as it stands
    _vn_fmt_list_process(&record);
    EXPECT_EQ(record.width, 99);
    _vn_fmt_list_process(&record);
    EXPECT_EQ(record.code, vn::fc_e);
    EXPECT_EQ(record.scale, 1);
    EXPECT_EQ(record.exp_letter, 'E');
    EXPECT_EQ(record.exp_digits, 3);
    EXPECT_EQ(vn::stmt.status, 0);
    _vn_otdnf();
}

TEST(FormatInterpreter, ZeroLengthWordIsListDirected) {
    const bytes f = compile("(I5)");
    std::string var(5, '#');
    int32_t count = 1;
    ASSERT_EQ(_vn_ncode(0, f.data(), 0, &count, var.data(), 5), 0);
    EXPECT_EQ(vn::stmt.list_directed, 1);
    _vn_otdnf();
}

// The scale factor, SP and BZ live for one statement: the next start
// clears them.
TEST(FormatInterpreter, ModesEndWithTheStatement) {
    EXPECT_EQ(write_internal("(SP,1P,E10.3)", 10, {r8({5.0})}).text, "+5.000E+00");
    EXPECT_EQ(write_internal("(E10.3)", 10, {r8({5.0})}).text, " 0.500E+01");
    EXPECT_EQ(write_internal("(I3)", 3, {i4({5})}).text, "  5");
}

TEST(FormatInterpreter, ItemSizeFollowsTheLastTransferCall) {
    struct size_case {
        item call;
        int32_t size;
    };
    const std::vector<size_case> cases = {
        {i1({}), 1}, {i2({}), 2},  {i4({}), 4},     {i8({}), 8},  {r4({}), 4}, {r8({}), 8},
        {c8({}), 4}, {c16({}), 8}, {l1({}), 1},     {l4({}), 4},  {chr({}), 0},
    };
    const bytes f = compile("(I5)");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::string var(5, ' ');
        int32_t count = 1;
        ASSERT_EQ(_vn_ncode(0, f.data(), 1, &count, var.data(), 5), 0);
        EXPECT_EQ(cases[i].call.call(), 0);  // no elements: no descriptor used
        EXPECT_EQ(_vn_itemsize(), cases[i].size);
        EXPECT_EQ(vn::stmt.status, cases[i].size ? 0 : vn::st_edit_type);
        _vn_otdnf();
    }
    std::string var(5, ' ');
    int32_t count = 1;
    ASSERT_EQ(_vn_ncode(0, f.data(), 1, &count, var.data(), 5), 0);
    EXPECT_EQ(_vn_otint4(nullptr, 0), 0);
    _vn_clenflag();
    EXPECT_EQ(_vn_itemsize(), 0);
    EXPECT_EQ(_vn_ntznumf(), vn::st_edit_type);
    _vn_otdnf();
}

TEST(FormatInterpreter, ComplexItemSetsItsPartType) {
    std::string var(12, ' ');
    int32_t count = 1;
    const bytes f = compile("(2F6.1)");
    ASSERT_EQ(_vn_ncode(0, f.data(), 1, &count, var.data(), 12), 0);
    const double z[2] = {1.0, 2.0};
    EXPECT_EQ(_vn_otcmx16(z, 1), 0);
    EXPECT_TRUE(vn::stmt.item_complex);
    EXPECT_EQ(vn::stmt.item, vn::item_type::real8);
    EXPECT_EQ(_vn_otdnf(), 0);
    EXPECT_EQ(var, "   1.0   2.0");
}

} // namespace

namespace {

// An INTEGER*4 READ of `count` values from the internal records, as `calls`
// transfer calls of the sizes given; the values read and the end status.
struct read_outcome {
    std::vector<int32_t> values;
    int32_t status;
    bool operator==(const read_outcome &) const = default;
};

read_outcome read_internal(const std::string &fmt, const std::string &records, uint32_t length,
                           const std::vector<uint32_t> &calls) {
    const bytes f = compile(fmt);
    std::string area = records;
    int32_t count = int32_t(records.size() / length);
    read_outcome o{{}, _vn_dcode(0, f.data(), 1, &count, area.data(), length)};
    uint32_t total = 0;
    for (uint32_t n : calls) total += n;
    o.values.assign(total, -1);
    uint32_t at = 0;
    for (uint32_t n : calls) {
        _vn_inint4(o.values.data() + at, n);
        at += n;
    }
    const int32_t end = _vn_indnf();
    if (o.status == 0) o.status = end;
    return o;
}

} // namespace

// A run-time format may be built with a computed X count of 0: it moves
// nowhere, on output and on input, at a record's start, inside it and at
// its end, and the records and values are those of the format without it.
TEST(FormatInterpreter, ZeroXMovesNowhere) {
    struct twin {
        const char *with, *without;
        uint32_t length;  // of an internal record
    };
    const twin twins[] = {
        {"(0X,I2)", "(I2)", 2},
        {"(I2,0X,I2)", "(I2,I2)", 4},
        {"(I2,0X)", "(I2)", 2},
        {"(2(I1,0X),I2)", "(2I1,I2)", 4},
        {"('ab',0X,I1)", "('ab',I1)", 3},
    };
    const std::vector<int32_t> values = {1, 23, 4, 56};
    for (const twin &t : twins) {
        SCOPED_TRACE(t.with);
        const outcome with = write_internal(t.with, t.length, {i4(values)}, 4);
        const outcome without = write_internal(t.without, t.length, {i4(values)}, 4);
        EXPECT_EQ(with.text, without.text);
        EXPECT_EQ(with.status, without.status);
        if (t.with[1] == '\'') continue;  // a literal cannot be read
        EXPECT_EQ(read_internal(t.with, without.text, t.length, {4}),
                  read_internal(t.without, without.text, t.length, {4}));
    }
    EXPECT_EQ(write_internal("(I2,0X,I2)", 4, {i4({1, 23})}).text, " 123");
}

// A format that is one repeated descriptor takes a short way at each of its
// ends after the first; its grouped twin takes the scan's. Both must give
// the same records, values and statuses, however the items are split into
// transfer calls, also when the records run out.
TEST(FormatInterpreter, OneDescriptorFormatsActAsTheirGroupedTwins) {
    struct twin {
        const char *plain, *grouped;
        uint32_t length;  // of an internal record
    };
    const twin twins[] = {{"(3I4)", "(3(I4))", 12}, {"(I5)", "((I5))", 5}, {"(2I6.3)", "(2(I6.3))", 12}};
    const std::vector<std::vector<uint32_t>> splits = {{10}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {4, 6}, {3, 3, 4}};
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 10; ++i) values.push_back((i % 2 ? -1 : 1) * i * 37);
    for (const twin &t : twins) {
        for (const std::vector<uint32_t> &split : splits) {
            for (int32_t records : {12, 3}) {  // enough, and too few (22620)
                SCOPED_TRACE(std::string(t.plain) + " records " + std::to_string(records) + " calls " +
                             std::to_string(split.size()));
                std::vector<item> items;
                size_t at = 0;
                for (uint32_t n : split) {
                    items.push_back(i4(std::vector<int32_t>(values.begin() + at, values.begin() + at + n)));
                    at += n;
                }
                const outcome plain = write_internal(t.plain, t.length, items, records);
                const outcome grouped = write_internal(t.grouped, t.length, items, records);
                EXPECT_EQ(plain.text, grouped.text);
                EXPECT_EQ(plain.status, grouped.status);
                EXPECT_EQ(plain.calls, grouped.calls);
                EXPECT_EQ(read_internal(t.plain, plain.text, t.length, split),
                          read_internal(t.grouped, plain.text, t.length, split));
            }
        }
    }
    // The records really are as the descriptor lays them out.
    const outcome o = write_internal("(3I4)", 12, {i4({1, -2, 3, 40, 5})}, 2);
    EXPECT_EQ(o.text, "   1  -2   3  40   5    ");
}
