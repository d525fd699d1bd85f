// REWIND, BACKSPACE and ENDFILE on every kind of unit: the record read
// after each, the file bytes after a WRITE that follows them, the cut of
// ENDFILE, and their statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/unformatted_util.h"
#include "support/write_util.h"
#include "vunowiod/positioning.h"
#include "vunowiod/read.h"
#include "vunowiod/unformatted.h"

namespace {

using vntest::byte_pattern;
using vntest::escaped_record;
using vntest::prefixed_record;
using vntest::read_unf;
using vntest::run_close;
using vntest::run_open;
using vntest::same_bytes;
using vntest::unit_fcb;
using vntest::write_unf;

constexpr int32_t unit = 10;

enum class layout { formatted, prefixed, escaped };

const char *name_of(layout l) {
    return l == layout::formatted ? "formatted" : l == layout::prefixed ? "length-prefixed" : "escaped-byte";
}

// Opens unit on path in the layout: an escaped-byte file must exist with
// its layout byte, since new files are length-prefixed.
int32_t open_layout(const std::string &path, layout l, int32_t blocksize, const std::string &status = "UNKNOWN") {
    if (l == layout::escaped && !vntest::file_exists(path)) vntest::write_file(path, "\xFC");
    return run_open(unit, {.file = path, .status = status, .form = l == layout::formatted ? "" : "UNFORMATTED",
                           .blocksize = blocksize});
}

// One formatted record of text, as WRITE(unit,'(A)') writes it.
int32_t write_line(const std::string &text) {
    const auto fmt = vntest::compile("(A)");
    _vn_ontzf(unit, fmt.data(), 1, nullptr);
    _vn_otchr(text.data(), uint32_t(text.size()), 1);
    return _vn_otdnf();
}

struct line {
    int32_t status;
    std::string text;
};

// READ(unit,'(A300)') of one record, its trailing blanks removed.
line read_line() {
    const auto fmt = vntest::compile("(A300)");
    std::string text(300, '#');
    _vn_intzf(unit, fmt.data(), 1, nullptr, 0, 0);
    _vn_inchr(text.data(), 300, 1);
    int32_t st = _vn_indnf();
    text.erase(text.find_last_not_of(' ') + 1);
    return {st, text};
}

int32_t write_any(layout l, const std::string &data) {
    return l == layout::formatted ? write_line(data) : write_unf(unit, {data}, data.size() % 2 == 0);
}

line read_any(layout l, size_t size) {
    if (l == layout::formatted) return read_line();
    auto r = read_unf(unit, {uint32_t(size)});
    return {r.status, r.bytes};
}

// The records of a file and what each layout holds them as.
std::vector<std::string> records_for(layout l) {
    if (l == layout::formatted) return {"first", "", "third record", std::string(250, 'x'), "e\nf"};
    return {"first", "",
            std::string("\xFE", 1),             // data ending in 0xFE: stored FC FE
            std::string("a\xFC", 2),            // data ending in 0xFC: FC FC, then the end byte
            std::string("\xFC\xFC\xFE", 3),     // escapes before a 0xFE
            byte_pattern(5000, 3),             // longer than the small buffers
            ""};
}

// After reading k records, BACKSPACE makes the next READ get record k
// again; the record count goes back with it, in every layout.
TEST(Positioning, BackspaceRereadsTheLastRecord) {
    for (layout l : {layout::formatted, layout::prefixed, layout::escaped}) {
        for (int32_t bs : {3, 7, 64, 65535}) {
            SCOPED_TRACE(std::string(name_of(l)) + ", BLOCKSIZE " + std::to_string(bs));
            vntest::temp_dir dir;
            std::string path = dir.file("p.bin");
            const auto records = records_for(l);
            ASSERT_EQ(open_layout(path, l, bs), 0);
            for (const auto &r : records) ASSERT_EQ(write_any(l, r), 0);
            ASSERT_EQ(run_close(unit), 0);
            for (size_t k = 1; k <= records.size(); ++k) {
                SCOPED_TRACE("after record " + std::to_string(k));
                ASSERT_EQ(open_layout(path, l, bs, "OLD"), 0);
                for (size_t i = 0; i < k; ++i) ASSERT_EQ(read_any(l, records[i].size()).status, 0);
                EXPECT_EQ(_vn_backsp(unit), 0);
                EXPECT_EQ(unit_fcb(unit)->record_number, int32_t(k - 1));
                line again = read_any(l, records[k - 1].size());
                EXPECT_EQ(again.status, 0);
                EXPECT_EQ(again.text, records[k - 1]);
                // Twice back: the record before.
                if (k >= 2) {
                    EXPECT_EQ(_vn_backsp(unit), 0);
                    EXPECT_EQ(_vn_backsp(unit), 0);
                    line before = read_any(l, records[k - 2].size());
                    EXPECT_EQ(before.status, 0);
                    EXPECT_EQ(before.text, records[k - 2]);
                }
                ASSERT_EQ(run_close(unit), 0);
            }
        }
    }
}

// At the first record, BACKSPACE stays there; at the end of the file it
// only clears the end-of-file condition, and a second one goes back.
TEST(Positioning, BackspaceAtTheEnds) {
    for (layout l : {layout::formatted, layout::prefixed, layout::escaped}) {
        SCOPED_TRACE(name_of(l));
        vntest::temp_dir dir;
        std::string path = dir.file("p.bin");
        ASSERT_EQ(open_layout(path, l, 16), 0);
        ASSERT_EQ(write_any(l, "one"), 0);
        ASSERT_EQ(write_any(l, "two"), 0);
        ASSERT_EQ(run_close(unit), 0);
        ASSERT_EQ(open_layout(path, l, 16, "OLD"), 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(read_any(l, 3).text, "one");
        EXPECT_EQ(read_any(l, 3).text, "two");
        EXPECT_EQ(read_any(l, 3).status, vn::st_end_of_file);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(read_any(l, 3).status, vn::st_end_of_file);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(read_any(l, 3).text, "two");
        ASSERT_EQ(run_close(unit), 0);
    }
    // An empty formatted file, and an unformatted one with its layout byte only.
    for (layout l : {layout::formatted, layout::prefixed, layout::escaped}) {
        SCOPED_TRACE(std::string("empty, ") + name_of(l));
        vntest::temp_dir dir;
        std::string path = dir.file("e.bin");
        ASSERT_EQ(open_layout(path, l, 16), 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(read_any(l, 1).status, vn::st_end_of_file);
        ASSERT_EQ(run_close(unit), 0);
    }
}

// The layout byte 0xFC is never taken for an escape: an empty first record
// and a record of one 0xFE behind it are told apart.
TEST(Positioning, EscapedWalkStopsAtTheLayoutByte) {
    vntest::temp_dir dir;
    std::string path = dir.file("e.bin");
    vntest::write_file(path, "\xFC");
    const std::vector<std::string> records = {"", "\xFE", ""};
    ASSERT_EQ(open_layout(path, layout::escaped, 2, "OLD"), 0);
    for (const auto &r : records) ASSERT_EQ(write_any(layout::escaped, r), 0);
    ASSERT_EQ(run_close(unit), 0);
    ASSERT_EQ(vntest::read_file(path), "\xFC\xFE\xFC\xFE\xFE\xFE");
    for (size_t k = 1; k <= records.size(); ++k) {
        SCOPED_TRACE("after record " + std::to_string(k));
        ASSERT_EQ(open_layout(path, layout::escaped, 2, "OLD"), 0);
        for (size_t i = 0; i < k; ++i) ASSERT_EQ(read_any(layout::escaped, records[i].size()).status, 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        line again = read_any(layout::escaped, 1);
        // A READ of one byte from an empty record meets its end byte.
        EXPECT_EQ(again.status, records[k - 1].empty() ? vn::st_record_too_short : 0);
        EXPECT_EQ(again.text, records[k - 1].empty() ? "\xFE" : records[k - 1]);
        ASSERT_EQ(run_close(unit), 0);
    }
}

// Records ended by lone LF characters are one record to BACKSPACE, as they
// are to READ.
TEST(Positioning, BackspaceOverLoneLineFeeds) {
    vntest::temp_dir dir;
    std::string path = dir.file("lf.txt");
    vntest::write_file(path, "A\r\nB\nC\nD\r\n");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .blocksize = 2}), 0);
    EXPECT_EQ(read_line().text, "A");
    EXPECT_EQ(read_line().text, "B\nC\nD");
    EXPECT_EQ(_vn_backsp(unit), 0);
    EXPECT_EQ(read_line().text, "B\nC\nD");
    ASSERT_EQ(run_close(unit), 0);
}

// In the middle of a record left by non-advancing input, BACKSPACE goes
// back to its start, and the record count stays.
TEST(Positioning, BackspaceWithinARecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("n.txt");
    vntest::write_file(path, "abcdef\r\nsecond\r\n");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .blocksize = 4}), 0);
    const auto a2 = vntest::compile("(A2)");
    char two[2];
    _vn_intzfa(unit, 0, "NO", 2, a2.data(), 1, nullptr, 0, 0);
    _vn_inchr(two, 2, 1);
    ASSERT_EQ(_vn_indnf(), 0);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(unit_fcb(unit)->record_number, 1);
    EXPECT_EQ(_vn_backsp(unit), 0);
    EXPECT_EQ(unit_fcb(unit)->record_number, 1);
    EXPECT_EQ(read_line().text, "abcdef");
    EXPECT_EQ(read_line().text, "second");
    ASSERT_EQ(run_close(unit), 0);
}

// A WRITE after BACKSPACE cuts the file there: the record written last is
// the file's last, in its layout.
TEST(Positioning, BackspaceThenWriteCutsTheFile) {
    for (layout l : {layout::formatted, layout::prefixed, layout::escaped}) {
        SCOPED_TRACE(name_of(l));
        vntest::temp_dir dir;
        std::string path = dir.file("w.bin");
        ASSERT_EQ(open_layout(path, l, 5), 0);
        for (const char *r : {"aaaa", "bbbbbbbbbb", "cc"}) ASSERT_EQ(write_any(l, r), 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        EXPECT_EQ(_vn_backsp(unit), 0);
        ASSERT_EQ(write_any(l, "dd"), 0);
        ASSERT_EQ(run_close(unit), 0);
        std::string want;
        for (const char *r : {"aaaa", "dd"}) {
            std::string d = r;
            want += l == layout::formatted ? d + "\r\n"
                    : l == layout::prefixed ? prefixed_record(d, d.size() % 2 == 0)
                                            : escaped_record(d);
        }
        if (l != layout::formatted) want = (l == layout::prefixed ? "\xFD" : "\xFC") + want;
        EXPECT_TRUE(same_bytes(vntest::read_file(path), want));
    }
}

// A trailer that claims a record reaching before the first is bad input.
TEST(Positioning, BackspaceOverABadTrailer) {
    vntest::temp_dir dir;
    std::string path = dir.file("b.bin");
    vntest::write_file(path, "\xFD\x08" "ab\x40");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .form = "UNFORMATTED"}), 0);
    EXPECT_EQ(read_unf(unit, {2}).status, vn::st_bad_record_layout);
    EXPECT_EQ(_vn_backsp(unit), vn::st_bad_record_layout);
    ASSERT_EQ(run_close(unit), 0);
}

TEST(Positioning, RewindReadsTheFirstRecordAgain) {
    for (layout l : {layout::formatted, layout::prefixed, layout::escaped}) {
        for (int32_t bs : {3, 65535}) {
            SCOPED_TRACE(std::string(name_of(l)) + ", BLOCKSIZE " + std::to_string(bs));
            vntest::temp_dir dir;
            std::string path = dir.file("r.bin");
            ASSERT_EQ(open_layout(path, l, bs), 0);
            for (const char *r : {"one", "two", "three"}) ASSERT_EQ(write_any(l, r), 0);
            EXPECT_EQ(_vn_rewind(unit), 0);
            EXPECT_EQ(unit_fcb(unit)->record_number, 0);
            EXPECT_EQ(unit_fcb(unit)->position, vn::position_rewind);
            EXPECT_EQ(read_any(l, 3).text, "one");
            EXPECT_EQ(read_any(l, 3).text, "two");
            EXPECT_EQ(_vn_rewind(unit), 0);
            // Written after REWIND: the file is the one record, in its own layout.
            ASSERT_EQ(write_any(l, "new"), 0);
            ASSERT_EQ(run_close(unit), 0);
            std::string want = l == layout::formatted ? "new\r\n"
                               : l == layout::prefixed ? "\xFD" + prefixed_record("new", false)
                                                       : "\xFC" + escaped_record("new");
            EXPECT_TRUE(same_bytes(vntest::read_file(path), want));
        }
    }
}

TEST(Positioning, DirectUnits) {
    vntest::temp_dir dir;
    std::string path = dir.file("d.bin");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .access = "DIRECT", .form = "UNFORMATTED", .recl = 4}), 0);
    for (int32_t r = 1; r <= 8; ++r) ASSERT_EQ(write_unf(unit, {std::string(4, char('0' + r))}, true, &r), 0);
    EXPECT_EQ(_vn_backsp(unit), vn::st_backspace_direct);
    EXPECT_EQ(_vn_rewind(unit), 0);
    EXPECT_EQ(read_unf(unit, {4}).bytes, "1111");
    int32_t rec = 4;
    ASSERT_EQ(write_unf(unit, {"four"}, true, &rec), 0);
    EXPECT_EQ(_vn_endfile(unit), 0);
    EXPECT_EQ(write_unf(unit, {"five"}), vn::st_write_after_endfile);
    ASSERT_EQ(run_close(unit), 0);
    std::string want = std::string("\xF7\x04\x00\x00", 4) + "111122223333four";
    EXPECT_TRUE(same_bytes(vntest::read_file(path), want));
}

TEST(Positioning, EndfileCutsTheFile) {
    vntest::temp_dir dir;
    std::string path = dir.file("f.txt");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "REPLACE", .blocksize = 4}), 0);
    for (const char *r : {"1", "22", "333"}) ASSERT_EQ(write_line(r), 0);
    EXPECT_EQ(_vn_endfile(unit), 0);
    EXPECT_EQ(write_line("4"), vn::st_write_after_endfile);
    EXPECT_EQ(read_line().status, vn::st_end_of_file);
    ASSERT_EQ(run_close(unit), 0);
    EXPECT_EQ(vntest::read_file(path), "1\r\n22\r\n333\r\n");

    vntest::write_file(path, "a\r\nb\r\nc\r\nd\r\ne\r\n");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .blocksize = 4}), 0);
    EXPECT_EQ(read_line().text, "a");
    EXPECT_EQ(_vn_endfile(unit), 0);
    // BACKSPACE clears the end of file; the next WRITE follows the first record.
    EXPECT_EQ(_vn_backsp(unit), 0);
    EXPECT_EQ(write_line("z"), 0);
    ASSERT_EQ(run_close(unit), 0);
    EXPECT_EQ(vntest::read_file(path), "a\r\nz\r\n");

    // Unformatted: cut after the first record, then written to.
    std::string upath = dir.file("u.bin");
    ASSERT_EQ(open_layout(upath, layout::prefixed, 3), 0);
    for (const char *r : {"aa", "bb", "cc"}) ASSERT_EQ(write_unf(unit, {r}), 0);
    EXPECT_EQ(_vn_rewind(unit), 0);
    EXPECT_EQ(read_unf(unit, {2}).bytes, "aa");
    EXPECT_EQ(_vn_endfile(unit), 0);
    EXPECT_EQ(write_unf(unit, {"dd"}), vn::st_write_after_endfile);
    ASSERT_EQ(run_close(unit), 0);
    EXPECT_TRUE(same_bytes(vntest::read_file(upath), "\xFD" + prefixed_record("aa", true)));
}

TEST(Positioning, Statuses) {
    vntest::temp_dir dir;
    std::string path = dir.file("s.txt");
    vntest::write_file(path, "x\r\n");
    ASSERT_EQ(run_open(unit, {.file = path, .status = "OLD", .action = "WRITE"}), 0);
    struct status_case {
        const char *what;
        int32_t (*call)(int32_t);
        int32_t unit;
        int32_t status;
    };
    const status_case cases[] = {
        {"BACKSPACE, ACTION='WRITE'", _vn_backsp, unit, vn::st_read_failed},
        {"REWIND, ACTION='WRITE'", _vn_rewind, unit, vn::st_read_failed},
        {"REWIND, not connected", _vn_rewind, 11, vn::st_no_unit},
        {"BACKSPACE, not connected", _vn_backsp, 11, vn::st_no_unit},
        {"ENDFILE, not connected", _vn_endfile, 11, vn::st_no_unit},
        {"REWIND, bad unit", _vn_rewind, 40000, vn::st_bad_unit},
        // Units 5 and 6 stand for the console units: devices.
        {"REWIND(6) before any output", _vn_rewind, 6, vn::st_position_device},
        {"BACKSPACE(5)", _vn_backsp, 5, vn::st_position_device},
        {"ENDFILE(6)", _vn_endfile, 6, 0},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(c.unit), c.status);
        EXPECT_EQ(vn::stmt.unit, nullptr);
    }
    ASSERT_EQ(run_close(unit), 0);
    EXPECT_EQ(vntest::read_file(path), "x\r\n");
}

} // namespace
