// INQUIRE with all 41 specifiers: the answers for connected units of every
// kind, for unconnected units and files (their headers sniffed), the file
// size with buffered output, and the statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/unformatted_util.h"
#include "support/write_util.h"
#include "vunowiod/inquire.h"
#include "vunowiod/positioning.h"
#include "vunowiod/read.h"
#include "vunowiod/unformatted.h"

namespace {

using vntest::run_close;
using vntest::run_open;
using vntest::write_unf;

// The loop tests and the positional expected answers rely on this number: NUMBER is expected as
// "10", so changing it means changing those strings too. Its address is also passed straight to
// _vn_inquire.
constexpr int32_t unit = 10;
// Must differ from every number an answer can hold. -1 would not do, since NUMBER is expected to
// be -1 for the console output unit.
constexpr int32_t untouched = -999;
constexpr char filler = '#';

// Every answer variable of one INQUIRE, filled beforehand with what no
// answer holds. Text answers are read back without their blank fill;
// "-" stands for a variable the call left alone.
struct inquiry {
    // Longer than the longest keyword answer, the 11 letters of UNFORMATTED or TRANSPARENT, so
    // each one must be followed by blank fill that text() can check and strip.
    static constexpr int text_len = 16;
    // The maps keep their keys sorted, and all() takes its order from that. answers::all() spells
    // out the same alphabetical order by hand, texts first and then numbers.
    std::map<std::string, std::string> texts;
    std::map<std::string, int32_t> numbers;
    int32_t status = 0;

    // Each key named here must match the one used in run(): operator[] there would silently add a
    // misspelt key with an empty text or a 0.
    inquiry() {
        for (const char *k : {"ACCESS", "FORM", "BLANK", "SEQUENTIAL", "DIRECT", "FORMATTED", "UNFORMATTED",
                              "READ", "WRITE", "READWRITE", "POSITION", "PAD", "DELIM", "ACTION"})
            texts[k] = std::string(text_len, filler);
        // A path in the temporary directory can be far longer than a keyword, so NAME gets its own
        // larger buffer.
        texts["NAME"] = std::string(300, filler);
        for (const char *k : {"NUMBER", "RECL", "NAMED", "OPENED", "NEXTREC", "EXIST", "SIZE", "BLOCKSIZE"})
            numbers[k] = untouched;
    }

    // Asks by unit when u is set and file is empty, or by file when u is null. The callee writes
    // straight into the map values, whose addresses stay put while the call runs.
    void run(const int32_t *u, const std::string &file) {
        auto t = [&](const char *k) { return texts[k].data(); };
        auto l = [&](const char *k) { return int32_t(texts[k].size()); };
        auto n = [&](const char *k) { return &numbers[k]; };
        // The argument order is that of the runtime entry point, not of the maps; each text
        // variable is followed by its length.
        status = _vn_inquire(u, file.data(), int32_t(file.size()), n("NUMBER"), t("ACCESS"), l("ACCESS"), t("FORM"),
                             l("FORM"), n("RECL"), t("BLANK"), l("BLANK"), n("NAMED"), n("OPENED"), t("NAME"),
                             l("NAME"), t("SEQUENTIAL"), l("SEQUENTIAL"), t("DIRECT"), l("DIRECT"), t("FORMATTED"),
                             l("FORMATTED"), t("UNFORMATTED"), l("UNFORMATTED"), t("READ"), l("READ"), t("WRITE"),
                             l("WRITE"), t("READWRITE"), l("READWRITE"), n("NEXTREC"), n("EXIST"), n("SIZE"),
                             t("POSITION"), l("POSITION"), t("PAD"), l("PAD"), t("DELIM"), l("DELIM"), t("ACTION"),
                             l("ACTION"), n("BLOCKSIZE"));
    }

    // Tells three outcomes apart: "-" for a variable left alone, "" for one set to blanks,
    // otherwise the answer. Filler behind an answer is not stripped, so "YES" without its blank
    // fill would read "YES#############" and fail the comparison.
    std::string text(const std::string &k) const {
        const std::string &v = texts.at(k);
        if (v.find_first_not_of(filler) == std::string::npos) return "-";
        size_t end = v.find_last_not_of(' ');
        return end == std::string::npos ? "" : v.substr(0, end + 1);
    }
    std::string number(const std::string &k) const {
        int32_t v = numbers.at(k);
        return v == untouched ? "-" : std::to_string(v);
    }
    // All answers, specifier=value, in a fixed order.
    std::string all() const {
        // Every pair ends in a blank, the last one included; answers::all() has to end the same
        // way.
        std::string s;
        for (const auto &[k, v] : texts) {
            std::string t = text(k);
            // NAME only says whether there is one.
            if (k == "NAME" && t != "-" && !t.empty()) t = "*";
            s += k + "=" + t + " ";
        }
        for (const auto &[k, v] : numbers) s += k + "=" + number(k) + " ";
        return s;
    }
};

// The empty name is passed with length 0, which leaves the unit number as the only key. Each call
// starts from a freshly filled inquiry, so no answer carries over.
inquiry by_unit(int32_t u) {
    inquiry q;
    q.run(&u, "");
    return q;
}

// The null unit pointer selects the inquiry by file. The name goes through as given, blanks
// included, so callers can test how it is trimmed.
inquiry by_file(const std::string &file) {
    inquiry q;
    q.run(nullptr, file);
    return q;
}

// The expected answers, as all() lists them; NAME only says whether there is one.
struct answers {
    // The tests fill this struct by position, so the declaration order is part of every expected
    // row. All 23 fields are strings: two swapped values still compile and show up only as a
    // failed comparison.
    std::string access, action, blank, delim, direct, form, formatted, name, pad, position, read, readwrite,
        sequential, unformatted, write;
    std::string blocksize, exist, named, nextrec, number, opened, recl, size;
    std::string all() const {
        return "ACCESS=" + access + " ACTION=" + action + " BLANK=" + blank + " DELIM=" + delim + " DIRECT=" + direct +
               " FORM=" + form + " FORMATTED=" + formatted + " NAME=" + name + " PAD=" + pad + " POSITION=" + position +
               " READ=" + read + " READWRITE=" + readwrite + " SEQUENTIAL=" + sequential + " UNFORMATTED=" +
               unformatted + " WRITE=" + write + " BLOCKSIZE=" + blocksize + " EXIST=" + exist + " NAMED=" + named +
               " NEXTREC=" + nextrec + " NUMBER=" + number + " OPENED=" + opened + " RECL=" + recl + " SIZE=" + size +
               " ";
    }
};

TEST(Inquire, ConnectedUnits) {
    // One OPEN and the answers expected right after it, before any transfer; NEXTREC is therefore
    // 1 in every row.
    struct connected_case {
        const char *what;
        vntest::open_args open;
        std::string existing;  // the file's bytes before OPEN; empty: none
        answers want;
    };
    // SIZE is not always 0 for a new file: the unformatted sequential one already counts 1 byte,
    // and the direct ones count one record length, 300 or 20. RECL is 80 where a formatted
    // sequential OPEN gives none, and "-" for the unformatted sequential unit, which leaves the
    // variable alone.
    const connected_case cases[] = {
        {"formatted sequential",
         {.status = "REPLACE", .blocksize = 512},
         "",
         {"SEQUENTIAL", "READWRITE", "NULL", "NONE", "NO", "FORMATTED", "YES", "*", "YES", "ASIS", "YES", "YES",
          "YES", "NO", "YES", "512", "1", "1", "1", "10", "1", "80", "0"}},
        {"formatted, every keyword",
         {.status = "REPLACE", .recl = 132, .blank = "ZERO", .position = "REWIND", .pad = "NO", .delim = "QUOTE",
          .action = "READ", .blocksize = 100},
         "",
         {"SEQUENTIAL", "READ", "ZERO", "QUOTE", "NO", "FORMATTED", "YES", "*", "NO", "REWIND", "YES", "NO", "YES",
          "NO", "NO", "100", "1", "1", "1", "10", "1", "132", "0"}},
        {"DELIM='APOSTROPHE', POSITION='APPEND', ACTION='WRITE'",
         {.status = "OLD", .position = "APPEND", .delim = "APOSTROPHE", .action = "WRITE", .blocksize = 64},
         "abc\r\n",
         {"SEQUENTIAL", "WRITE", "NULL", "APOSTROPHE", "NO", "FORMATTED", "YES", "*", "YES", "APPEND", "NO", "NO",
          "YES", "NO", "YES", "64", "1", "1", "1", "10", "1", "80", "5"}},
        {"unformatted sequential",
         {.status = "REPLACE", .form = "UNFORMATTED", .blocksize = 256},
         "",
         {"SEQUENTIAL", "READWRITE", "NULL", "UNDEFINED", "NO", "UNFORMATTED", "NO", "*", "YES", "UNDEFINED", "YES",
          "YES", "YES", "YES", "YES", "256", "1", "1", "1", "10", "1", "-", "1"}},
        {"unformatted direct",
         {.status = "REPLACE", .access = "DIRECT", .recl = 300},
         "",
         {"DIRECT", "READWRITE", "NULL", "UNDEFINED", "YES", "UNFORMATTED", "NO", "*", "YES", "UNDEFINED", "YES",
          "YES", "NO", "YES", "YES", "300", "1", "1", "1", "10", "1", "300", "300"}},
        {"formatted direct",
         {.status = "REPLACE", .access = "DIRECT", .form = "FORMATTED", .recl = 20, .pad = "NO"},
         "",
         {"DIRECT", "READWRITE", "NULL", "NONE", "YES", "FORMATTED", "YES", "*", "NO", "UNDEFINED", "YES", "YES",
          "NO", "NO", "YES", "-", "1", "1", "1", "10", "1", "20", "20"}},
        {"transparent",
         {.status = "OLD", .access = "TRANSPARENT", .blocksize = 1000},
         "12345",
         {"TRANSPARENT", "READWRITE", "NULL", "UNDEFINED", "YES", "UNFORMATTED", "NO", "*", "YES", "UNDEFINED", "YES",
          "YES", "NO", "YES", "YES", "1000", "1", "1", "1", "10", "1", "1", "5"}},
    };
    for (const connected_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("data.txt");
        // The rows with STATUS='OLD' need a file to open, so they supply bytes; their SIZE answer
        // is the length of those bytes, 5 in both.
        if (!c.existing.empty()) vntest::write_file(path, c.existing);
        // The table is const and the path exists only once the directory does, so the file name is
        // added to a copy.
        vntest::open_args a = c.open;
        a.file = path;
        ASSERT_EQ(run_open(unit, a), 0);
        answers want = c.want;
        // In this table a "-" for BLOCKSIZE means "whatever buffer the unit got", unlike the "-"
        // for RECL, which means no answer. The formatted direct row uses it.
        if (want.blocksize == "-") want.blocksize = std::to_string(vntest::unit_fcb(unit)->buffer_size);
        inquiry q = by_unit(unit);
        EXPECT_EQ(q.status, 0);
        EXPECT_EQ(q.all(), want.all());
        // all() reduces the name to "*", so the actual path needs its own check.
        EXPECT_EQ(q.text("NAME"), path);
        // By file: the same answers, found by another spelling of the name.
        std::string upper = "  " + path + "   ";
        // Two blanks before the name and three after it must not prevent the match with the
        // connected unit.
        inquiry f = by_file(upper);
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.all(), want.all());
        // The next row opens the same unit again on another file, so this connection has to end
        // first.
        ASSERT_EQ(run_close(unit), 0);
    }
}

TEST(Inquire, NameMatchIgnoresCase) {
    vntest::temp_dir dir;
    std::string path = dir.file("data.txt");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE"}), 0);
    std::string shouted = path;
    // Only the last 8 characters change, exactly the length of "data.txt"; the directory part
    // keeps its case.
    for (size_t i = shouted.size() - 8; i < shouted.size(); ++i) shouted[i] = char(std::toupper(shouted[i]));
    inquiry q = by_file(shouted + "  ");
    EXPECT_EQ(q.number("NUMBER"), "10");
    EXPECT_EQ(q.number("OPENED"), "1");
    ASSERT_EQ(run_close(unit), 0);
}

// Unit 12 is a valid number without a connection, so the status is 0. Some variables get UNDEFINED
// or UNKNOWN, while BLANK, NAME, READ, WRITE, READWRITE and most numbers stay untouched; EXIST,
// NAMED and OPENED are set to 0.
TEST(Inquire, UnconnectedUnit) {
    inquiry q = by_unit(12);
    EXPECT_EQ(q.status, 0);
    answers want{"UNDEFINED", "UNDEFINED", "-", "UNDEFINED", "UNKNOWN", "UNDEFINED", "UNKNOWN", "-", "YES",
                 "UNDEFINED", "-", "-", "UNKNOWN", "UNKNOWN", "-", "-", "0", "0", "-", "-", "0", "-", "-"};
    EXPECT_EQ(q.all(), want.all());
}

// The unit counts as open without any OPEN statement here. It answers to 6 but reports NUMBER as
// -1, and ACTION and READ stay undetermined although the form and record length are known.
TEST(Inquire, ConsoleOutputUnitBeforeAnyOutput) {
    inquiry q = by_unit(6);
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.number("OPENED"), "1");
    EXPECT_EQ(q.number("NUMBER"), "-1");
    EXPECT_EQ(q.text("NAME"), "STDOUT");
    EXPECT_EQ(q.text("ACCESS"), "SEQUENTIAL");
    EXPECT_EQ(q.text("FORM"), "FORMATTED");
    EXPECT_EQ(q.number("RECL"), "80");
    EXPECT_EQ(q.text("ACTION"), "UNDEFINED");
    EXPECT_EQ(q.text("READ"), "UNKNOWN");
}

// A scratch unit reports NAMED as 0 yet still returns the name held in its control block. The
// check against "" keeps the comparison from passing on two empty names.
TEST(Inquire, UnnamedConnection) {
    ASSERT_EQ(run_open(unit, {.status = "SCRATCH"}), 0);
    inquiry q = by_unit(unit);
    EXPECT_EQ(q.number("NAMED"), "0");
    EXPECT_EQ(q.text("NAME"), std::string(vntest::unit_fcb(unit)->name));
    EXPECT_NE(q.text("NAME"), "");
    ASSERT_EQ(run_close(unit), 0);
}

// Files no unit is connected to: their first bytes tell their kind.
TEST(Inquire, UnconnectedFiles) {
    // Here an empty string means a file of 0 bytes, which is a case of its own, so a missing file
    // needs the separate mark "!".
    struct file_case {
        const char *what;
        std::string bytes;  // "!" : no file at all
        std::string access, form, sequential, direct, formatted, unformatted, recl, exist, size;
    };
    // The first row passes a length of 7 because its bytes contain zeros that would end a plain
    // literal. In the RECL=300 row the bytes 2C 01 are read low byte first: 44 + 1 * 256 = 300.
    // With the second byte cut off, the expected RECL is 3, not 44.
    const file_case cases[] = {
        {"length-prefixed", std::string("\xFD\x10\x01\x00\x00\x00\x14", 7), "SEQUENTIAL", "UNFORMATTED", "YES", "NO", "NO", "YES", "-",
         "1", "7"},
        {"escaped-byte", "\xFC\xFE", "SEQUENTIAL", "UNFORMATTED", "YES", "NO", "NO", "YES", "-", "1", "2"},
        {"unformatted direct, RECL=300", "\xF7\x2C\x01", "DIRECT", "UNFORMATTED", "NO", "YES", "NO", "YES", "300", "1",
         "3"},
        {"formatted direct, RECL=2", "\xFA  ", "DIRECT", "FORMATTED", "NO", "YES", "YES", "NO", "2", "1", "3"},
        {"direct header cut short", "\xF7\x2C", "DIRECT", "UNFORMATTED", "NO", "YES", "NO", "YES", "3", "1", "2"},
        {"text", "hello\r\n", "SEQUENTIAL", "FORMATTED", "YES", "NO", "YES", "NO", "-", "1", "7"},
        {"empty", "", "-", "-", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "-", "1", "0"},
        {"missing", "!", "-", "-", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "-", "0", "-"},
    };
    for (const file_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("f.bin");
        if (c.bytes != "!") vntest::write_file(path, c.bytes);
        inquiry q = by_file(" " + path);
        EXPECT_EQ(q.status, 0);
        // The answers that do not depend on the bytes are written out here. NEXTREC is 1 even for
        // a missing file, whereas NAMED is set only if the file exists.
        answers want{c.access, "UNDEFINED", "-", "UNDEFINED", c.direct, c.form, c.formatted, "*", "YES", "UNDEFINED",
                     "UNKNOWN", "UNKNOWN", c.sequential, c.unformatted, "UNKNOWN", "-", c.exist,
                     c.exist == "1" ? "1" : "-", "1", "-", "0", c.recl, c.size};
        EXPECT_EQ(q.all(), want.all());
        EXPECT_EQ(q.text("NAME"), path);
        // Nothing is left connected.
        EXPECT_EQ(vn::io.unit_list == nullptr || vn::io.unit_list->unit != vn::unit_detached, true);
    }
}

TEST(Inquire, ShortVariablesGetTruncatedAnswers) {
    vntest::temp_dir dir;
    ASSERT_EQ(run_open(unit, {.file = dir.file("d.bin"), .status = "REPLACE", .access = "DIRECT", .recl = 8}), 0);
    // No room for a terminator, so the result is compared by length: DIRECT is cut to its first
    // three letters.
    char access[3] = {'#', '#', '#'};
    char form[20];
    // Every specifier not asked for is passed as null, with length 0 for texts, as is the file
    // name. The 20-character variable takes the 11 letters of UNFORMATTED and 9 blanks.
    _vn_inquire(&unit, nullptr, 0, nullptr, access, 3, form, 20, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0,
                nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr,
                nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(std::string(access, 3), "DIR");
    EXPECT_EQ(std::string(form, 20), "UNFORMATTED         ");
    ASSERT_EQ(run_close(unit), 0);
}

// The size answer includes what the unit still holds, and output after
// the INQUIRE lands after it.
TEST(Inquire, SizeIncludesBufferedOutput) {
    vntest::temp_dir dir;
    std::string path = dir.file("s.bin");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .form = "UNFORMATTED", .blocksize = 1000}), 0);
    ASSERT_EQ(write_unf(unit, {"abcdef"}), 0);
    // The start byte, six data bytes and two more for the record make 9. The block of 1000 is far
    // from full, so this also counts bytes still in the buffer.
    EXPECT_EQ(by_unit(unit).number("SIZE"), "9");
    ASSERT_EQ(write_unf(unit, {"gh"}, false), 0);
    // The record "gh", written with the flag false, adds 7 bytes to the 9 before.
    EXPECT_EQ(by_unit(unit).number("SIZE"), "16");
    ASSERT_EQ(write_unf(unit, {"ij"}), 0);
    ASSERT_EQ(run_close(unit), 0);
    // Read only after CLOSE, when the buffer has reached the file. The three records must follow
    // each other without gap or repeat, although two INQUIREs came between the writes.
    EXPECT_TRUE(vntest::same_bytes(vntest::read_file(path), "\xFD" + vntest::prefixed_record("abcdef", true) +
                                                                 vntest::prefixed_record("gh", false) +
                                                                 vntest::prefixed_record("ij", true)));
    // A direct unit keeps its window: the record written next is in place.
    ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .access = "DIRECT", .recl = 4}), 0);
    // Record 2 goes out before record 1. SIZE is then 12: a header filling one record of 4 bytes,
    // plus two records of 4, the first of them not yet written.
    int32_t rec = 2;
    ASSERT_EQ(write_unf(unit, {"bbbb"}, true, &rec), 0);
    EXPECT_EQ(by_unit(unit).number("SIZE"), "12");
    rec = 1;
    ASSERT_EQ(write_unf(unit, {"aaaa"}, true, &rec), 0);
    EXPECT_EQ(by_unit(unit).number("NEXTREC"), "2");
    ASSERT_EQ(run_close(unit), 0);
    // The header holds F7 and the record length 4, low byte first, filled up to 4 bytes; the
    // explicit length keeps its zero bytes in the string.
    EXPECT_EQ(vntest::read_file(path), std::string("\xF7\x04\x00\x00", 4) + "aaaabbbb");
}

TEST(Inquire, NextrecAfterDirectRecord7) {
    vntest::temp_dir dir;
    ASSERT_EQ(run_open(unit, {.file = dir.file("d.bin"), .status = "REPLACE", .access = "DIRECT", .recl = 8}), 0);
    // The first write to the new file goes straight to record 7, so the answer 8 comes from the
    // record number and not from a count of writes.
    int32_t rec = 7;
    ASSERT_EQ(write_unf(unit, {"x"}, true, &rec), 0);
    EXPECT_EQ(by_unit(unit).number("NEXTREC"), "8");
    ASSERT_EQ(run_close(unit), 0);
}

// NEXTREC follows BACKSPACE alike in the three sequential layouts.
TEST(Inquire, NextrecAfterBackspace) {
    for (const char *form : {"FORMATTED", "UNFORMATTED"}) {
        SCOPED_TRACE(form);
        vntest::temp_dir dir;
        ASSERT_EQ(run_open(unit, {.file = dir.file("n.bin"), .status = "REPLACE", .form = form}), 0);
        for (int i = 0; i < 3; ++i) {
            if (std::string(form) == "FORMATTED") {
                const auto fmt = vntest::compile("(A)");
                // A formatted WRITE takes three calls in this order: begin with the compiled
                // format, hand over the one-character item, then end. The status checked is the
                // one from the end call.
                _vn_ontzf(unit, fmt.data(), 1, nullptr);
                _vn_otchr("r", 1, 1);
                ASSERT_EQ(_vn_otdnf(), 0);
            } else {
                ASSERT_EQ(write_unf(unit, {"r"}), 0);
            }
        }
        // Three records written make 4 the next one; one BACKSPACE takes it back to 3.
        EXPECT_EQ(by_unit(unit).number("NEXTREC"), "4");
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(by_unit(unit).number("NEXTREC"), "3");
        ASSERT_EQ(run_close(unit), 0);
    }
}

// POSITION follows the last transfer: a formatted WRITE leaves the unit
// "ASIS"; a READ or an unformatted WRITE leaves it undefined.
TEST(Inquire, PositionAfterTransfers) {
    vntest::temp_dir dir;
    const auto fmt = vntest::compile("(A)");
    // Writes one record "line" and returns the status of the ending call, so that the same WRITE
    // can be run before and after the READ.
    const auto formatted_write = [&] {
        _vn_ontzf(unit, fmt.data(), 1, nullptr);
        _vn_otchr("line", 4, 1);
        return _vn_otdnf();
    };
    ASSERT_EQ(run_open(unit, {.file = dir.file("p.txt"), .status = "REPLACE"}), 0);
    ASSERT_EQ(formatted_write(), 0);
    EXPECT_EQ(by_unit(unit).text("POSITION"), "ASIS");
    // Besides giving the answer REWIND, this puts the unit back before its only record, which the
    // READ below needs.
    ASSERT_EQ(_vn_rewind(unit), 0);
    EXPECT_EQ(by_unit(unit).text("POSITION"), "REWIND");
    // Just the four characters of "line", without a terminator; the test looks at the position,
    // not at the text.
    char got[4];
    _vn_intzf(unit, fmt.data(), 1, nullptr, 0, 0);
    _vn_inchr(got, 4, 1);
    ASSERT_EQ(_vn_indnf(), 0);
    EXPECT_EQ(by_unit(unit).text("POSITION"), "UNDEFINED");
    // A WRITE directly after the READ shows that UNDEFINED does not stick: the answer follows the
    // latest transfer.
    ASSERT_EQ(formatted_write(), 0);
    EXPECT_EQ(by_unit(unit).text("POSITION"), "ASIS");
    ASSERT_EQ(run_close(unit), 0);

    ASSERT_EQ(run_open(unit, {.file = dir.file("p.bin"), .status = "REPLACE", .form = "UNFORMATTED"}), 0);
    ASSERT_EQ(write_unf(unit, {"r"}), 0);
    EXPECT_EQ(by_unit(unit).text("POSITION"), "UNDEFINED");
    ASSERT_EQ(run_close(unit), 0);
}

// A name of blanks only and unit numbers out of range, -5 and 40000, give an error status; compare
// unit 12 above, which is merely unconnected and gives 0.
TEST(Inquire, Statuses) {
    EXPECT_EQ(by_file("    ").status, vn::st_blank_name);
    EXPECT_EQ(by_unit(-5).status, vn::st_bad_unit);
    EXPECT_EQ(by_unit(40000).status, vn::st_bad_unit);
    inquiry q = by_file("   ");
    // On an error even EXIST is left alone, and the statement state must not keep pointing to a
    // unit.
    EXPECT_EQ(q.number("EXIST"), "-");
    EXPECT_EQ(vn::stmt.unit, nullptr);
}

} // namespace
