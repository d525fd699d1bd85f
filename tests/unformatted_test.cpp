// Unformatted records: the bytes of length-prefixed, escaped-byte, direct
// and transparent files as the layouts define them, records read back
// through the item calls, and the statuses of bad input and bad requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/unformatted_util.h"
#include "support/write_util.h"
#include "vunowiod/read.h"
#include "vunowiod/unformatted.h"

namespace {

using vntest::byte_pattern;
using vntest::escaped_record;
using vntest::open_args;
using vntest::prefixed_record;
using vntest::read_unf;
using vntest::run_close;
using vntest::run_open;
using vntest::same_bytes;
using vntest::write_unf;

constexpr int32_t unit = 10;

// Returns the status of the OPEN. REPLACE starts a file in the length-prefixed layout, whose first
// byte is FD; OLD follows the layout byte already in the file, so a test gets the escaped-byte
// layout by writing FC there beforehand.
int32_t open_sequential(const std::string &path, const std::string &status, int32_t blocksize = 1024) {
    return run_open(unit, {.file = path, .status = status, .form = "UNFORMATTED", .blocksize = blocksize});
}

// A new file normally begins with a header that fills one whole record, so record r starts at byte
// r * recl. HeaderlessDirectFile covers the case where record 1 starts at byte 0.
int32_t open_direct(const std::string &path, int32_t recl, const std::string &status = "REPLACE") {
    return run_open(unit, {.file = path, .status = status, .access = "DIRECT", .form = "UNFORMATTED", .recl = recl});
}

// Appends byte by byte, so zero bytes stay in the string; a string built from a literal would end
// at the first of them.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(uint8_t(c));
    return s;
}

// ---- length-prefixed layout ----

TEST(Unformatted, LayoutExamples) {
    // With a hint, the start call is told the data size and the prefix takes the shortest code.
    // Without one the size is not known yet, so the prefix takes the full 4 bytes.
    struct example {
        const char *what;
        std::vector<std::string> items;
        bool hinted;
        std::string file;
    };
    const std::string one = bytes({1, 0, 0, 0});
    // A length n is stored as n << 2 with the code's width minus 1 in the low two bits. The
    // trailer counts data plus prefix, most significant byte first. For 100 hinted bytes, 100 << 2
    // | 1 = 0x191 gives the prefix 91 01, and 102 << 2 | 1 = 0x199 gives the trailer 01 99.
    // Unhinted, 4 data bytes have the prefix 13 00 00 00 and the trailer 8 << 2 = 0x20.
    const example examples[] = {
        {"integer 1, hint 4", {one}, true, bytes({0xFD, 0x10, 1, 0, 0, 0, 0x14})},
        {"integer 1, no hint", {one}, false, bytes({0xFD, 0x13, 0, 0, 0, 1, 0, 0, 0, 0x20})},
        {"no items, no hint", {}, false, bytes({0xFD, 0x03, 0, 0, 0, 0x10})},
        {"no items, hint 0 is no hint", {""}, true, bytes({0xFD, 0x03, 0, 0, 0, 0x10})},
        {"100 bytes, hinted", {std::string(100, 'x')}, true,
         bytes({0xFD, 0x91, 0x01}) + std::string(100, 'x') + bytes({0x01, 0x99})},
    };
    for (const example &e : examples) {
        SCOPED_TRACE(e.what);
        vntest::temp_dir dir;
        std::string path = dir.file("u.bin");
        ASSERT_EQ(open_sequential(path, "REPLACE"), 0);
        EXPECT_EQ(write_unf(unit, e.items, e.hinted), 0);
        ASSERT_EQ(run_close(unit), 0);
        // Compared only after the CLOSE, since written bytes may still be in the unit's buffer
        // before it.
        EXPECT_EQ(vntest::read_file(path), e.file);
    }
}

// The length codes as the layout primitives write and read them, at the
// thresholds of every width, widened on request, in both byte orders.
TEST(Unformatted, LengthCodes) {
    // `min_width` is a lower bound in bytes, with 0 asking for the shortest code. `msb_first`
    // reverses the bytes, which puts the width bits in the last one, where a reader coming from
    // the end of a record finds them.
    struct code_case {
        uint32_t value, min_width;
        bool msb_first;
        std::string bytes;
    };
    // Six bits of value fit in one byte, 14 in two, 22 in three and 30 in four, hence the pairs
    // 63/64, 16383/16384 and 4194303/4194304. Widening changes the low bits too: 200 takes two
    // bytes as 800 | 1 = 0x321, but three as 800 | 2 = 0x322, stored 22 03 00.
    const code_case cases[] = {
        {0, 0, false, bytes({0x00})},
        {5, 0, false, bytes({0x14})},
        {5, 4, false, bytes({0x17, 0, 0, 0})},
        {5, 4, true, bytes({0, 0, 0, 0x17})},
        {63, 0, false, bytes({0xFC})},
        {64, 0, false, bytes({0x01, 0x01})},
        {200, 0, false, bytes({0x21, 0x03})},
        {200, 0, true, bytes({0x03, 0x21})},
        {200, 3, false, bytes({0x22, 0x03, 0x00})},
        {16383, 0, false, bytes({0xFD, 0xFF})},
        {16384, 0, false, bytes({0x02, 0x00, 0x01})},
        {4194303, 0, true, bytes({0xFF, 0xFF, 0xFE})},
        {4194304, 0, false, bytes({0x03, 0x00, 0x00, 0x01})},
        {(uint32_t(1) << 30) - 1, 0, false, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const code_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " min " + std::to_string(c.min_width));
        vntest::temp_dir dir;
        std::string path = dir.file("c.bin");
        // A transparent file has no layout byte, prefix or trailer, so the file holds the code's
        // bytes and nothing else.
        ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .access = "TRANSPARENT"}), 0);
        int32_t rec = 1;
        _vn_ontzu(unit, 0, &rec);
        EXPECT_EQ(_vn_otunlen(c.value, c.min_width, c.msb_first), c.bytes.size());
        EXPECT_EQ(_vn_otdnu(), 0);
        // Only codes with the low byte first are read back: the width must be known from the first
        // byte read. REC=1 returns to the start of the file.
        if (!c.msb_first) {
            _vn_intzu(unit, 0, &rec);
            uint32_t width = 0;
            EXPECT_EQ(_vn_inunlen(&width), c.value);
            EXPECT_EQ(width, c.bytes.size());
            EXPECT_EQ(_vn_indnu(), 0);
        }
        ASSERT_EQ(run_close(unit), 0);
        EXPECT_EQ(vntest::read_file(path), c.bytes);
    }
}

// Records of every size class, with and without a hint, through buffers
// from one byte to 65535, written in pieces and read back in other pieces.
TEST(Unformatted, RecordsAcrossBufferWindows) {
    // The tiny sizes split even a length code between two buffers. 32767 and 32768 lie on both
    // sides of the signed 16-bit limit, and 65535 is the largest unsigned 16-bit size.
    const int32_t block_sizes[] = {1, 3, 7, 512, 32767, 32768, 40000, 65535};
    // 63/64 changes the width of a hinted prefix. 16379 and 16380 do so for the trailer of an
    // unhinted record, whose prefix is 4 bytes: 16379 + 4 = 16383 still fits two bytes, 16384
    // needs three.
    const uint32_t sizes[] = {0, 1, 63, 64, 100, 16379, 16380, 16384, 70000, 200000};
    for (int32_t bs : block_sizes) {
        SCOPED_TRACE("BLOCKSIZE " + std::to_string(bs));
        vntest::temp_dir dir;
        std::string path = dir.file("u.bin");
        ASSERT_EQ(open_sequential(path, "REPLACE", bs), 0);
        std::string expected = "\xFD";
        std::vector<std::string> records;
        for (uint32_t n : sizes) {
            for (bool hinted : {true, false}) {
                std::string data = byte_pattern(n, n + hinted);
                // Items of 5, 1 and the rest.
                std::vector<std::string> items;
                // The two minimums keep the pieces inside short records: for n = 1 they are 1, 0
                // and 0 bytes, for n = 64 they are 5, 1 and 58. Empty items are written too and
                // must add nothing.
                size_t a = std::min<size_t>(5, n), b = std::min<size_t>(1, n - a);
                items = {data.substr(0, a), data.substr(a, b), data.substr(a + b)};
                ASSERT_EQ(write_unf(unit, items, hinted), 0) << n << " hinted " << hinted;
                // A hint of 0 counts as no hint, so an empty record has the 4-byte prefix in both
                // rounds.
                expected += prefixed_record(data, hinted && n > 0);
                records.push_back(data);
            }
        }
        ASSERT_EQ(run_close(unit), 0);
        ASSERT_TRUE(same_bytes(vntest::read_file(path), expected));

        ASSERT_EQ(open_sequential(path, "OLD", bs), 0);
        for (const std::string &data : records) {
            uint32_t n = uint32_t(data.size());
            // Split at other places than the write: 64 bytes come back as 21, 0 and 43. Item
            // boundaries leave no trace in the file, so only the total has to agree.
            auto got = read_unf(unit, {n / 3, 0, n - n / 3});
            EXPECT_EQ(got.status, 0) << n;
            EXPECT_EQ(got.bytes, data) << n;
        }
        // One more READ finds no record, which shows that the trailer of the last one was passed
        // completely.
        EXPECT_EQ(read_unf(unit, {1}).status, vn::st_end_of_file);
        ASSERT_EQ(run_close(unit), 0);
    }
}

// Every item type of the transfer calls, and a whole array, in one record.
TEST(Unformatted, EveryItemType) {
    // `type` only labels a failure; the record is made of `bytes` alone.
    struct item {
        const char *type;
        std::string bytes;
    };
    int8_t i1 = -5;
    int16_t i2 = -1234;
    int32_t i4 = 123456789;
    int64_t i8 = -1234567890123456789LL;
    float r4 = 1.5f;
    double r8 = -2.25e100;
    float c8[2] = {1.0f, -2.0f};
    double c16[2] = {3.0, 4.5e-300};
    uint8_t l1 = 1;
    int32_t l4 = 1;
    int32_t array[50];
    for (int i = 0; i < 50; ++i) array[i] = i * 1000003;
    auto raw = [](const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); };
    // The character item holds FE and FC, the end byte and the escape byte of the escaped layout,
    // so that layout must escape them inside the data. Its literal is in two parts because B and C
    // would otherwise be read as further digits of the hex escape.
    const std::vector<item> items = {
        {"INTEGER*1", raw(&i1, 1)},   {"INTEGER*2", raw(&i2, 2)},     {"INTEGER*4", raw(&i4, 4)},
        {"INTEGER*8", raw(&i8, 8)},   {"REAL*4", raw(&r4, 4)},        {"REAL*8", raw(&r8, 8)},
        {"COMPLEX*8", raw(c8, 8)},    {"COMPLEX*16", raw(c16, 16)},   {"LOGICAL*1", raw(&l1, 1)},
        {"LOGICAL*4", raw(&l4, 4)},   {"CHARACTER*5", "A\xFE\xFC" "BC"}, {"INTEGER*4 array", raw(array, sizeof array)},
    };
    for (bool escaped : {false, true}) {
        SCOPED_TRACE(escaped ? "escaped-byte layout" : "length-prefixed layout");
        vntest::temp_dir dir;
        std::string path = dir.file("u.bin");
        // A file of this one byte, opened as OLD, selects the escaped layout.
        if (escaped) vntest::write_file(path, "\xFC");
        ASSERT_EQ(open_sequential(path, escaped ? "OLD" : "REPLACE"), 0);
        std::vector<std::string> values;
        std::string all;
        std::vector<uint32_t> sizes;
        for (const item &i : items) {
            values.push_back(i.bytes);
            all += i.bytes;
            sizes.push_back(uint32_t(i.bytes.size()));
        }
        ASSERT_EQ(write_unf(unit, values), 0);
        ASSERT_EQ(run_close(unit), 0);
        // One record holds the whole list in both layouts: the items are joined with nothing
        // between them, after the layout byte of the file.
        EXPECT_EQ(vntest::read_file(path), escaped ? "\xFC" + escaped_record(all) : "\xFD" + prefixed_record(all, true));
        ASSERT_EQ(open_sequential(path, "OLD"), 0);
        auto got = read_unf(unit, sizes);
        EXPECT_EQ(got.status, 0);
        // Walks the joined bytes item by item, so that a mismatch names its type.
        size_t at = 0;
        for (const item &i : items) {
            EXPECT_EQ(got.bytes.substr(at, i.bytes.size()), i.bytes) << i.type;
            at += i.bytes.size();
        }
        ASSERT_EQ(run_close(unit), 0);
    }
}

// The three records differ in length and hint, so that a READ which stops early has to find the
// next record by the lengths alone.
TEST(Unformatted, ShortAndLongReads) {
    vntest::temp_dir dir;
    std::string path = dir.file("u.bin");
    ASSERT_EQ(open_sequential(path, "REPLACE"), 0);
    ASSERT_EQ(write_unf(unit, {"abcdefgh"}), 0);
    ASSERT_EQ(write_unf(unit, {"12345678"}, false), 0);
    ASSERT_EQ(write_unf(unit, {"XYZ"}), 0);
    ASSERT_EQ(run_close(unit), 0);
    ASSERT_EQ(open_sequential(path, "OLD"), 0);
    // Fewer items than the record holds: the rest and its trailer are passed.
    auto a = read_unf(unit, {3});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.bytes, "abc");
    // An empty list still consumes a record, here the unhinted one; the next READ must therefore
    // meet XYZ, whose 3 bytes cannot fill 2 + 2.
    auto b = read_unf(unit, {});
    EXPECT_EQ(b.status, 0);
    // More than the record holds.
    EXPECT_EQ(read_unf(unit, {2, 2}).status, vn::st_record_too_short);
    ASSERT_EQ(run_close(unit), 0);

    ASSERT_EQ(open_sequential(path, "OLD"), 0);
    // Here a single item asks for too much, 9 bytes of 8, where above it was the second of two.
    EXPECT_EQ(read_unf(unit, {9}).status, vn::st_record_too_short);
    ASSERT_EQ(run_close(unit), 0);
}

// Bad input gives a status, and nothing else goes wrong.
TEST(Unformatted, BadInputIsAStatus) {
    // `sizes` are the items the READ asks for, and `status` is what the whole READ must end with.
    struct bad_case {
        const char *what;
        std::string file;
        std::vector<uint32_t> sizes;
        int32_t status;
    };
    // Prefix 01 announces a two-byte code with its second byte absent; 28 is 10 << 2, ten bytes
    // where two follow. After 08 (two bytes) the right trailer is 3 << 2 = 0C: 10 says 4, while 00
    // 0D says 3 but in two bytes, so the width must match as well as the value. C2 45 04 is
    // 0x445C2, which is 70000 << 2 | 2.
    const bad_case cases[] = {
        {"empty file after the layout byte", "\xFD", {4}, vn::st_end_of_file},
        {"prefix cut short", bytes({0xFD, 0x01}), {1}, vn::st_end_of_file},
        {"data cut short", bytes({0xFD, 0x28, 'a', 'b'}), {10}, vn::st_end_of_file},
        {"trailer missing", bytes({0xFD, 0x08, 'a', 'b'}), {2}, vn::st_end_of_file},
        {"trailer disagrees", bytes({0xFD, 0x08, 'a', 'b', 0x10}), {2}, vn::st_bad_record_layout},
        {"trailer of another width", bytes({0xFD, 0x08, 'a', 'b', 0x00, 0x0D}), {2}, vn::st_bad_record_layout},
        {"long record cut short, read past the buffer", bytes({0xFD, 0xC2, 0x45, 0x04}) + std::string(100, 'd'),
         {70000}, vn::st_end_of_file},
        {"escape byte at the end of the file", bytes({0xFC, 'a', 0xFC}), {2}, vn::st_end_of_file},
        {"escaped record without its end byte", bytes({0xFC, 'a', 'b'}), {2}, vn::st_end_of_file},
        {"escaped record shorter than the list", bytes({0xFC, 'a', 0xFE, 'b', 0xFE}), {2}, vn::st_record_too_short},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("u.bin");
        vntest::write_file(path, c.file);
        ASSERT_EQ(open_sequential(path, "OLD"), 0);
        EXPECT_EQ(read_unf(unit, c.sizes).status, c.status);
        // The failed READ must leave the unit fit for a normal CLOSE, and the file as it was.
        EXPECT_EQ(run_close(unit), 0);
        EXPECT_EQ(vntest::read_file(path), c.file);
    }
}

// A record the length code cannot describe is refused before it reaches
// the file: the file keeps its last record whole.
TEST(Unformatted, RecordsTooLongForTheLengthCode) {
    vntest::temp_dir dir;
    std::string path = dir.file("u.bin");
    // With a 7-byte buffer, the unhinted record below (4 prefix bytes and 20 data bytes) does not
    // fit in one buffer before it is refused.
    ASSERT_EQ(open_sequential(path, "REPLACE", 7), 0);
    ASSERT_EQ(write_unf(unit, {"first"}), 0);
    const std::string before = "\xFD" + prefixed_record("first", true);
    const uint32_t limit = (uint32_t(1) << 30) - 5;  // D + 4 must stay below 2^30
    // Hinted: refused at the start.
    EXPECT_EQ(_vn_ontzu(unit, limit + 1, nullptr), vn::st_record_too_long);
    // The end call repeats the status of the refused start, and the statement is over, so the next
    // one can begin on the same unit.
    EXPECT_EQ(_vn_otdnu(), vn::st_record_too_long);
    // Unhinted: refused at the item that would pass the limit; the bytes
    // before it go as well. (The item is never copied: a short buffer will do.)
    char small[16] = {};
    EXPECT_EQ(_vn_ontzu(unit, 0, nullptr), 0);
    std::string some = byte_pattern(20);
    EXPECT_EQ(_vn_nchot(some.data(), 20), 0);
    // 20 bytes are already in the record, so this item would make it limit + 1. The length alone
    // decides; `small` is far shorter than the length passed.
    EXPECT_EQ(_vn_nchot(small, limit - 19), vn::st_record_too_long);
    EXPECT_EQ(_vn_otdnu(), vn::st_record_too_long);
    // The next record follows the first.
    ASSERT_EQ(write_unf(unit, {"next"}, false), 0);
    ASSERT_EQ(run_close(unit), 0);
    // Neither refused record left a byte behind: the record "next" starts right where "first"
    // ends.
    EXPECT_EQ(vntest::read_file(path), before + prefixed_record("next", false));
}

// A start call that fails still has to be followed safely by the item and end calls, as a program
// with a status variable makes them.
TEST(Unformatted, StatementStatuses) {
    vntest::temp_dir dir;
    std::string text = dir.file("t.txt"), unf = dir.file("u.bin");
    ASSERT_EQ(run_open(11, {.file = text}), 0);
    ASSERT_EQ(open_sequential(unf, "REPLACE"), 0);
    int32_t rec = 1;
    // `rec` null means a statement without REC=.
    struct status_case {
        const char *what;
        int32_t unit;
        bool input;
        int32_t *rec;
        int32_t status;
    };
    const status_case cases[] = {
        {"READ, not connected", 12, true, nullptr, vn::st_no_unit},
        {"WRITE, not connected", 12, false, nullptr, vn::st_no_unit},
        {"READ, formatted unit", 11, true, nullptr, vn::st_unformatted_on_formatted},
        {"WRITE, formatted unit", 11, false, nullptr, vn::st_unformatted_on_formatted},
        {"READ, REC= on sequential", unit, true, &rec, vn::st_rec_sequential},
        {"WRITE, REC= on sequential", unit, false, &rec, vn::st_rec_sequential},
        {"READ, bad unit", -7, true, nullptr, vn::st_bad_unit},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The input and output calls share one table; the WRITE gives a hint of 4, the size of the
        // one item that follows.
        int32_t start = c.input ? _vn_intzu(c.unit, 0, c.rec) : _vn_ontzu(c.unit, 4, c.rec);
        EXPECT_EQ(start, c.status);
        int32_t x = 0;
        // After a failed start, the item call moves no data and gives the same status again, and
        // so does the end call.
        EXPECT_EQ(c.input ? _vn_nchin(&x, 4) : _vn_nchot(&x, 4), c.status);
        EXPECT_EQ(c.input ? _vn_indnu() : _vn_otdnu(), c.status);
        // No unit stays attached to the statement after its end call, even where the unit was
        // found but refused.
        EXPECT_EQ(vn::stmt.unit, nullptr);
    }
    // A statement inside another.
    EXPECT_EQ(_vn_ontzu(unit, 0, nullptr), 0);
    // The WRITE has had no end call, so it is still in progress and the READ is refused at its
    // start.
    EXPECT_EQ(_vn_intzu(unit, 0, nullptr), vn::st_in_progress);
}

// ---- escaped-byte layout ----

TEST(Unformatted, EscapedLayoutIsAppendedToInItsOwnLayout) {
    vntest::temp_dir dir;
    std::string path = dir.file("e.bin");
    vntest::write_file(path, "\xFC");
    // No data precedes the first record, only the layout byte, and the 3-byte buffer makes even
    // the short record span several buffers.
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .form = "UNFORMATTED", .blocksize = 3}), 0);
    // FC and FE are escaped by an FC before them and 41 is not, so three data bytes become five,
    // and a bare FE ends the record.
    ASSERT_EQ(write_unf(unit, {bytes({0xFC, 0x41, 0xFE})}), 0);
    // An empty record is the end byte alone; this layout has no length, so the missing hint
    // changes nothing.
    ASSERT_EQ(write_unf(unit, {""}, false), 0);
    const std::string long_data = byte_pattern(3000);
    ASSERT_EQ(write_unf(unit, {long_data}, false), 0);
    ASSERT_EQ(run_close(unit), 0);
    EXPECT_EQ(vntest::read_file(path),
              "\xFC" + bytes({0xFC, 0xFC, 0x41, 0xFC, 0xFE, 0xFE}) + "\xFE" + escaped_record(long_data));
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .form = "UNFORMATTED", .blocksize = 3}), 0);
    // The sizes count data bytes after unescaping: the first item takes the pair FC FC as one
    // byte.
    auto a = read_unf(unit, {1, 2});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.bytes, bytes({0xFC, 0x41, 0xFE}));
    EXPECT_EQ(read_unf(unit, {}).status, 0);
    auto c = read_unf(unit, {1000, 2000});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.bytes, long_data);
    // Even a READ without items reports the end of the file, since there is no record to pass.
    EXPECT_EQ(read_unf(unit, {}).status, vn::st_end_of_file);
    ASSERT_EQ(run_close(unit), 0);
}

// ---- direct access ----

TEST(Unformatted, DirectRecords) {
    vntest::temp_dir dir;
    std::string path = dir.file("d.bin");
    ASSERT_EQ(open_direct(path, 8), 0);
    // Writing record 3 first makes the file grow over records 1 and 2, which must then exist as
    // fill.
    int32_t rec = 3;
    ASSERT_EQ(write_unf(unit, {bytes({1, 2, 3, 4})}, true, &rec), 0);
    ASSERT_EQ(run_close(unit), 0);
    // The header is F7 and the record length 8 in two bytes, low byte first, filled with 5 zeros
    // to a full record. Then come 16 zero bytes for records 1 and 2, and record 3 at byte 24, its
    // 4 data bytes filled to 8.
    const std::string expected = bytes({0xF7, 8, 0}) + std::string(5 + 16, '\0') + bytes({1, 2, 3, 4, 0, 0, 0, 0});
    EXPECT_EQ(vntest::read_file(path), expected);

    ASSERT_EQ(open_direct(path, 8, "OLD"), 0);
    // In `rec`, 0 is taken for a missing REC= and -1 stands for REC=0, which the table could not
    // express otherwise.
    struct read_case {
        const char *what;
        int32_t rec;  // 0: no REC=
        uint32_t n;
        int32_t status;
        std::string bytes;
    };
    // The order matters: the rows without REC= read the record after the one before them. Past the
    // end, the status depends on how the record was asked for: end of file without REC=, past the
    // last record with it.
    const read_case cases[] = {
        {"record 3", 3, 4, 0, bytes({1, 2, 3, 4})},
        {"after record 3, no REC=", 0, 4, vn::st_end_of_file, ""},
        {"record 5", 5, 4, vn::st_past_last_record, ""},
        {"record 4: the file has three", 4, 4, vn::st_past_last_record, ""},
        {"record 0", -1, 4, vn::st_bad_record_number, ""},
        {"record 1, all fill", 1, 8, 0, std::string(8, '\0')},
        {"record 2 after 1, no REC=", 0, 2, 0, std::string(2, '\0')},
        {"more than the record", 2, 12, vn::st_record_too_short, ""},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t r = c.rec < 0 ? 0 : c.rec;
        auto got = read_unf(unit, {c.n}, c.rec ? &r : nullptr);
        EXPECT_EQ(got.status, c.status);
        if (c.status == 0) EXPECT_EQ(got.bytes, c.bytes);
    }
    // A write beyond the record, and record 0.
    rec = 2;
    // The 12 bytes exceed the record of 8. The status reports it, but the 8 that fit are stored,
    // as the comparison at the end shows.
    EXPECT_EQ(write_unf(unit, {std::string(12, 'x')}, true, &rec), vn::st_record_too_short);
    rec = 0;
    EXPECT_EQ(write_unf(unit, {"ab"}, true, &rec), vn::st_bad_record_number);
    ASSERT_EQ(run_close(unit), 0);
    // Bytes 16 to 23 are record 2, now all x. The header, record 1 and record 3 are unchanged, so
    // neither the overlong write nor the one to record 0 touched a neighbour.
    EXPECT_EQ(vntest::read_file(path), expected.substr(0, 16) + std::string(8, 'x') + expected.substr(24));
}

// Records read out of order are loaded alone, records read in order with
// their window; writes between them land in place, in both kinds of window.
TEST(Unformatted, DirectRecordsInAnyOrder) {
    for (const char *form : {"UNFORMATTED", "FORMATTED"}) {
        SCOPED_TRACE(form);
        vntest::temp_dir dir;
        std::string path = dir.file("d.bin");
        // 64 bytes of buffer hold 8 records of 8, so the 100 records need many windows, and jumps
        // in the order below leave the current one.
        ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .access = "DIRECT", .form = form, .recl = 8,
                                  .blocksize = 64}),
                  0);
        constexpr int32_t records = 100;
        const bool unf = std::string(form) == "UNFORMATTED";
        const auto a8 = vntest::compile("(A8)");
        // `r` is a copy, so its address can serve as REC= without the call reaching the caller's
        // variable.
        auto write_rec = [&](int32_t r, const std::string &text) {
            if (unf) return write_unf(unit, {text}, true, &r);
            _vn_ontzf(unit, a8.data(), 1, &r);
            _vn_otchr(text.data(), 8, 1);
            return _vn_otdnf();
        };
        // Null reads the next record in order. The formatted branch fills the text with '#' first,
        // so that characters the READ did not set show up.
        auto read_rec = [&](int32_t *r) -> vntest::read_outcome {
            if (unf) return read_unf(unit, {8}, r);
            std::string text(8, '#');
            _vn_intzf(unit, a8.data(), 1, r, 0, 0);
            _vn_inchr(text.data(), 8, 1);
            return {_vn_indnf(), text};
        };
        // Always 8 characters, the record length: generation 0 of record 1 is "A-1001--". The
        // letter tells a rewritten record from its first version, the number tells which record it
        // is.
        auto content = [](int32_t r, int gen) { return std::string(1, char('A' + gen)) + "-" + std::to_string(1000 + r) + "--"; };
        // Index 0 stays unused, so the index is the record number. It follows each write and holds
        // what the file should contain at that moment.
        std::vector<std::string> want(records + 1);
        for (int32_t r = 1; r <= records; ++r) {
            want[r] = content(r, 0);
            ASSERT_EQ(write_rec(r, want[r]), 0);
        }
        // A fixed scramble, with runs in order among the jumps.
        int32_t order[] = {57, 3, 98, 99, 100, 1, 2, 9, 64, 65, 17, 88, 8, 16, 24, 33, 41, 40, 39, 72};
        for (size_t i = 0; i < std::size(order); ++i) {
            int32_t r = order[i];
            auto got = read_rec(&r);
            EXPECT_EQ(got.status, 0) << r;
            EXPECT_EQ(got.bytes, want[r]) << r;
            // Rounds 1, 4, 7 and so on write as well. Odd rounds rewrite the record just read,
            // even ones the next, with 100 wrapping to 1: round 4 reads record 100 and writes
            // record 1, which round 5 reads at once and must find as "E-1001--".
            if (i % 3 == 1) {
                // Written right after a read: the record itself, or its neighbour.
                int32_t w = i % 2 ? r : (r % records) + 1;
                want[w] = content(w, int(i));
                ASSERT_EQ(write_rec(w, want[w]), 0);
            }
        }
        // Then the whole file in order, without REC= after the first.
        int32_t first = 1;
        for (int32_t r = 1; r <= records; ++r) {
            // This pass also meets the records rewritten above, so changes made in one window must
            // survive the loading of others.
            auto got = read_rec(r == 1 ? &first : nullptr);
            EXPECT_EQ(got.bytes, want[r]) << r;
        }
        // The two forms report the end differently when REC= is missing.
        EXPECT_EQ(read_rec(nullptr).status, unf ? vn::st_end_of_file : vn::st_past_last_record);
        ASSERT_EQ(run_close(unit), 0);
        std::string file = vntest::read_file(path);
        // The header takes the place of a record 0, giving 101 * 8 = 808 bytes, with record r at
        // byte 8 * r.
        ASSERT_EQ(file.size(), size_t(8 * (records + 1)));
        for (int32_t r = 1; r <= records; ++r) EXPECT_EQ(file.substr(size_t(8 * r), 8), want[r]) << r;
    }
}

// Without a header, record r starts at byte (r - 1) * recl, and nothing in the file tells the
// record length; both OPENs must give the same RECL.
TEST(Unformatted, HeaderlessDirectFile) {
    // Must come before the OPEN that creates the file, since that is where a header would be
    // written.
    vntest::set_options(1, 1024);
    vntest::temp_dir dir;
    std::string path = dir.file("d.bin");
    ASSERT_EQ(open_direct(path, 4), 0);
    // Without REC= on a fresh unit, the WRITE goes to record 1.
    ASSERT_EQ(write_unf(unit, {"abcd"}), 0);
    int32_t rec = 3;
    ASSERT_EQ(write_unf(unit, {"ef"}, true, &rec), 0);
    ASSERT_EQ(run_close(unit), 0);
    // Record 1 is at byte 0, record 2 is zero fill because it was skipped, and record 3 is filled
    // from 2 bytes to 4.
    EXPECT_EQ(vntest::read_file(path), "abcd" + std::string(4, '\0') + "ef" + std::string(2, '\0'));
    ASSERT_EQ(open_direct(path, 4, "OLD"), 0);
    rec = 1;
    auto got = read_unf(unit, {4}, &rec);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.bytes, "abcd");
    ASSERT_EQ(run_close(unit), 0);
}

// ---- transparent ----

TEST(Unformatted, TransparentBytes) {
    vntest::temp_dir dir;
    std::string path = dir.file("t.bin");
    vntest::write_file(path, std::string(20, '.'));
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .access = "TRANSPARENT"}), 0);
    // REC= counts bytes from 1 in a transparent file, so 11 is the byte at offset 10.
    int32_t rec = 11;
    ASSERT_EQ(write_unf(unit, {"abc"}, true, &rec), 0);
    // Continues right after "abc", at offset 13: without records there is no fill and no mark
    // between the two statements.
    ASSERT_EQ(write_unf(unit, {"de"}), 0);
    rec = 2;
    auto got = read_unf(unit, {3}, &rec);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.bytes, "...");
    // Goes on at byte 5, where the 3 bytes read from byte 2 ended.
    auto next = read_unf(unit, {2});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.bytes, "..");
    ASSERT_EQ(run_close(unit), 0);
    // The last five dots are still there: a write in the middle replaces bytes in place and does
    // not cut the file after them.
    EXPECT_EQ(vntest::read_file(path), std::string(10, '.') + "abcde" + std::string(5, '.'));
}

} // namespace
