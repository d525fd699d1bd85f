// OPEN: the statuses of refused specifier combinations, the properties of
// each kind of connection, direct-access headers and buffers, appending,
// replacing, reconnecting, the console units and the device attach.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "support/fcb_setup.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/connect.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace {

using vntest::open_args;
using vntest::run_close;
using vntest::run_open;
using vntest::unit_fcb;

// The concatenation yields exactly 40 bytes: 0xFB, the record length 40 as 0x28 and 0x00 (low byte
// first), then 37 blanks. The zero byte is added as its own string because a plain literal would
// end there and the length byte would lose its partner.
const std::string header40 = "\xFB\x28" + std::string(1, '\0') + std::string(37, ' ');

// A failed OPEN leaves the unit not connected, its FCB detached for the
// report, without the name.
void expect_detached(int32_t unit) {
    // The lookup by the old number fails because the detached FCB carries unit_detached as its
    // unit; the number the program used survives only in line_length, which is why that field is
    // compared with the unit below.
    EXPECT_EQ(unit_fcb(unit), nullptr);
    // ASSERT leaves only this helper, not the test that called it. It is needed because the lines
    // below dereference the pointer.
    ASSERT_NE(vn::io.error_fcb, nullptr);
    EXPECT_EQ(vn::io.error_fcb->unit, vn::unit_detached);
    EXPECT_EQ(vn::io.error_fcb->line_length, unit);
    EXPECT_EQ(vn::io.error_fcb->name_length, 0);
}

// ---- refused combinations ----

struct refused_case {
    const char *what;
    // An empty string stands for the test directory itself, and a leading '!' passes the rest
    // unchanged, so "!lpt1:" opens "lpt1:" and "!   " opens three blanks.
    std::string file;      // relative to the test directory unless it starts with '!'
    std::string existing;  // the file's bytes before the OPEN; empty: no file
    open_args args;
    int32_t status;
    // False means that the OPEN stopped before an FCB existed, so the test expects no error FCB
    // instead of a detached one.
    bool fcb_made;         // an FCB was created before the failure
};

// Designated initializers leave the other specifiers at their defaults, so a row shows just what
// provokes the refusal. Numeric rows sit at the limits where that matters: BLOCKSIZE=65536 is one
// above the largest 16-bit value, and header40 records length 40 while its mismatch row asks for
// 80. The two rows without an FCB come first, before any row has left a detached one that their
// null check could see.
std::vector<refused_case> refused_cases() {
    return {
        {"BLOCKSIZE=0", "a.txt", "", {.blocksize = 0}, vn::st_bad_block_size, false},
        {"BLOCKSIZE=65536", "a.txt", "", {.blocksize = 65536}, vn::st_bad_block_size, false},
        {"blank name", "!   ", "", {}, vn::st_blank_name, true},
        {"FORM=", "a.txt", "", {.form = "FORM"}, vn::st_bad_form, true},
        {"ACCESS=", "a.txt", "", {.access = "RANDOM"}, vn::st_bad_access, true},
        {"STATUS= with a leading blank", "a.txt", "x", {.status = " OLD"}, vn::st_bad_open_status, true},
        {"PAD=", "a.txt", "", {.pad = "MAYBE"}, vn::st_bad_pad, true},
        {"PAD= unformatted by DIRECT", "a.txt", "", {.access = "DIRECT", .recl = 10, .pad = "NO"},
         vn::st_bad_pad, true},
        {"DELIM=", "a.txt", "", {.delim = "SLASH"}, vn::st_bad_delim, true},
        {"DELIM= unformatted", "a.txt", "", {.form = "UNFORMATTED", .delim = "QUOTE"}, vn::st_bad_delim, true},
        {"POSITION=", "a.txt", "", {.position = "END"}, vn::st_bad_position, true},
        {"ACTION= with a semicolon", "a.txt", "", {.action = "READ;WRITE"}, vn::st_bad_action, true},
        {"ACTION= empty item", "a.txt", "", {.action = "READ,,WRITE"}, vn::st_bad_action, true},
        {"BLANK=", "a.txt", "", {.blank = "ONE"}, vn::st_bad_blank, true},
        {"BLANK= unformatted", "a.txt", "", {.form = "UNFORMATTED", .blank = "ZERO"}, vn::st_bad_blank, true},
        {"CARRIAGECONTROL=", "a.txt", "", {.carriage_control = "ASA"}, vn::st_bad_carriage_control, true},
        {"CARRIAGECONTROL= unformatted", "a.txt", "", {.form = "UNFORMATTED", .carriage_control = "LIST"},
         vn::st_bad_carriage_control, true},
        {"device unformatted", "!lpt1:", "", {.form = "UNFORMATTED"}, vn::st_device_unformatted, true},
        {"device direct", "!C:PRN", "", {.access = "DIRECT", .recl = 10}, vn::st_device_direct, true},
        {"NEW exists", "a.txt", "there", {.status = "NEW"}, vn::st_file_exists, true},
        {"OLD missing", "a.txt", "", {.status = "OLD"}, vn::st_file_not_found, true},
        {"a directory", "", "", {}, vn::st_open_failed, true},
        {"APPEND on DIRECT", "a.txt", "", {.access = "DIRECT", .recl = 10, .position = "APPEND"},
         vn::st_append_direct, true},
        {"DIRECT without RECL", "a.txt", "", {.access = "DIRECT"}, vn::st_bad_recl, true},
        {"DIRECT with RECL=0", "a.txt", "", {.access = "DIRECT", .recl = 0}, vn::st_bad_recl, true},
        {"unformatted sequential with RECL", "a.txt", "", {.form = "UNFORMATTED", .recl = 10},
         vn::st_bad_recl, true},
        {"formatted sequential with RECL=0", "a.txt", "", {.recl = 0}, vn::st_bad_recl, true},
        {"TRANSPARENT with RECL=4", "a.txt", "", {.access = "TRANSPARENT", .recl = 4}, vn::st_recl_mismatch, true},
        {"RECL against the header", "a.txt", header40, {.access = "DIRECT", .form = "FORMATTED", .recl = 80},
         vn::st_recl_mismatch, true},
        {"RECL above 32767", "a.txt", "", {.access = "DIRECT", .recl = 40000}, vn::st_recl_too_large, true},
        {"header of a write-only connection", "a.txt", header40,
         {.access = "DIRECT", .form = "FORMATTED", .recl = 40, .action = "WRITE"}, vn::st_read_failed, true},
        {"header of a read-only new file", "a.txt", "", {.access = "DIRECT", .recl = 10, .action = "READ"},
         vn::st_write_failed, true},
        {"formatted header, unformatted connection", "a.txt", header40, {.access = "DIRECT"},
         vn::st_bad_header, true},
        {"header without record length", "a.txt", "\xF8", {.access = "DIRECT", .form = "FORMATTED"},
         vn::st_bad_header, true},
        {"not an unformatted sequential file", "a.txt", "ABC", {.form = "UNFORMATTED"}, vn::st_bad_header, true},
        {"APPEND that cannot cut the 0x1A", "a.txt", "A\r\n\x1A", {.access = "APPEND", .action = "READ"},
         vn::st_truncate_failed, true},
    };
}

TEST(Open, RefusedCombinationsLeaveTheUnitNotConnected) {
    int i = 0;
    for (const auto &c : refused_cases()) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each row keeps a file made by one refused OPEN from changing the
        // outcome of the next, for instance where STATUS='OLD' must find nothing.
        vntest::temp_dir dir;
        // The counter is prefixed only to relative names, giving "0a.txt", "1a.txt" and so on;
        // directory and '!' rows do not advance it.
        std::string path = c.file.empty() ? dir.path
                           : c.file[0] == '!' ? c.file.substr(1)
                                              : dir.file(std::to_string(i++) + c.file);
        // Because an empty string means that no file is made, a row cannot ask for an existing
        // file of zero bytes.
        if (!c.existing.empty()) vntest::write_file(path, c.existing);
        open_args a = c.args;
        a.file = path;
        EXPECT_EQ(run_open(10, a), c.status);
        EXPECT_EQ(unit_fcb(10), nullptr);
        if (c.fcb_made) expect_detached(10);
        else EXPECT_EQ(vn::io.error_fcb, nullptr);
        // A refusal must leave the contents as they were, including a header that was read and
        // rejected and a trailing 0x1A that could not be cut.
        if (!c.existing.empty()) EXPECT_EQ(vntest::read_file(path), c.existing);
    }
}

// A file larger than the 2^31 - 1 bytes a unit reaches is connected (a
// sparse one here); only positioning at its end is refused.
TEST(Open, FileBeyondTheUnitsReach) {
    vntest::temp_dir dir;
    const std::string path = dir.file("big.txt");
    vntest::write_file(path, "first\r\n");
    // The cast comes before the addition because INT32_MAX + 100 would overflow a 32-bit int. The
    // resulting size is 2147483747 bytes.
    std::filesystem::resize_file(path, uint64_t(INT32_MAX) + 100);
    open_args a;
    a.file = path;
    ASSERT_EQ(run_open(10, a), 0);
    // For a sequential formatted file this field counts bytes, and here it is held at INT32_MAX
    // instead of wrapping to a negative number.
    EXPECT_EQ(unit_fcb(10)->file_records, INT32_MAX);
    const vntest::bytes fmt = vntest::compile("(A)");
    char first[5] = {};
    // The three calls form one READ and depend on their order: begin with the format, transfer the
    // item, end the statement. The end call also releases the unit for the CLOSE that follows.
    EXPECT_EQ(_vn_intzf(10, fmt.data(), 1, nullptr, 0, 0), 0);
    EXPECT_EQ(_vn_inchr(first, 5, 1), 0);
    EXPECT_EQ(_vn_indnf(), 0);
    // The array has no terminating zero, so the length is given explicitly.
    EXPECT_EQ(std::string(first, 5), "first");
    // The CLOSE makes the next OPEN a new connection. On a unit still connected to the same file,
    // POSITION='APPEND' would be accepted without positioning anything, and the refusal would not
    // show.
    EXPECT_EQ(run_close(10), 0);
    a.position = "APPEND";
    EXPECT_EQ(run_open(10, a), vn::st_open_failed);
    EXPECT_EQ(unit_fcb(10), nullptr);
    // The refused APPEND must not shorten the file to the length the unit can reach.
    EXPECT_EQ(std::filesystem::file_size(path), uint64_t(INT32_MAX) + 100);
}

// Reading such a file stops at the end of reach: the bytes before it are
// read, and a record that goes on past it is refused.
TEST(Open, ReadStopsAtTheEndOfReach) {
    vntest::temp_dir dir;
    const std::string path = dir.file("big.txt");
    vntest::write_file(path, "");
    std::filesystem::resize_file(path, uint64_t(INT32_MAX) + 100);
    {
        // Opening for both input and output keeps the existing length, whereas output alone would
        // truncate the file. The enclosing block closes the stream, so its bytes are written out
        // before the unit opens the file.
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        // The seven bytes straddle the limit: "xyz" takes offsets 2147483644 to 2147483646, the
        // last three within reach, and "more" starts at INT32_MAX.
        out.seekp(std::streamoff(INT32_MAX) - 3);
        out.write("xyzmore", 7);
    }
    ASSERT_EQ(run_open(10, {.file = path}), 0);
    // The window placed just before the end of reach, as a long read would leave it.
    vn_fcb *f = unit_fcb(10);
    f->buffer_file_pos = INT32_MAX - 3;
    // An empty buffer forces the next read to fetch from buffer_file_pos; otherwise bytes buffered
    // from the start of the file could satisfy it.
    f->buffer_count = f->buffer_pos = 0;
    // A5 wants five characters while only three lie before the limit, so the record has to
    // continue past it.
    const vntest::bytes fmt = vntest::compile("(A5)");
    char got[5] = {'#', '#', '#', '#', '#'};
    EXPECT_EQ(_vn_intzf(10, fmt.data(), 1, nullptr, 0, 0), 0);
    EXPECT_EQ(_vn_inchr(got, 5, 1), vn::st_read_failed);
    // The failure of the item stays with the statement, so ending it reports the same status
    // instead of 0.
    EXPECT_EQ(_vn_indnf(), vn::st_read_failed);
    // The position stops exactly at the limit, three bytes on from where the window was placed, so
    // "xyz" was consumed and nothing beyond it.
    EXPECT_EQ(f->buffer_file_pos, INT32_MAX);
    // A failed read does not disconnect the unit, unlike a failed OPEN, so the CLOSE still has a
    // connection to end.
    EXPECT_EQ(run_close(10), 0);
}

// One statement is active at a time for the whole library, not per unit: an OPEN on unit 11 is
// refused while unit 10 is in use. The refusal comes before the host file is created and leaves
// unit 10 connected.
TEST(Open, StatementInProgress) {
    vntest::temp_dir dir;
    ASSERT_EQ(run_open(10, {.file = dir.file("a.txt")}), 0);
    // The statement is begun and deliberately not released, which is the state a program is in
    // when it runs an OPEN from within another I/O statement.
    ASSERT_NE(vn::begin_unit_statement(vn::stmt, 10, false), nullptr);
    EXPECT_EQ(run_open(11, {.file = dir.file("b.txt")}), vn::st_in_progress);
    EXPECT_EQ(unit_fcb(11), nullptr);
    EXPECT_FALSE(vntest::file_exists(dir.file("b.txt")));
    EXPECT_NE(unit_fcb(10), nullptr);
}

TEST(Open, UnitOutOfRange) {
    // Small negative numbers are refused although -32762 and -32763 are accepted further down as
    // console units, so a plain sign check would not be enough.
    for (int32_t unit : {-5, 32768, 40000, -1}) {
        EXPECT_EQ(run_open(unit, {.file = "never.txt"}), vn::st_bad_unit) << unit;
        // An empty list shows that the number is checked before an FCB is created; there is not
        // even a detached one.
        EXPECT_EQ(vn::io.unit_list, nullptr);
    }
}

TEST(Open, FcbForTheNameTooLargeOrOutOfMemory) {
    // The name is never read: the FCB for it cannot be made.
    char name[] = "n";
    // With this length the name and the fixed part add up to exactly INT32_MAX, the smallest total
    // this test expects to be refused as too large. One byte less passes that check and reaches
    // the allocation.
    const int32_t too_large = INT32_MAX - int32_t(vn::fcb_fixed_size);
    // _vn_open is called directly because the claimed length has no string behind it: the array
    // holds two bytes while the length is close to 2^31.
    EXPECT_EQ(_vn_open(10, name, too_large, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
              vn::st_fcb_too_large);
    EXPECT_EQ(vn::io.unit_list, nullptr);
    const int32_t no_memory = too_large - 1;
    // The second half needs a request so large that the heap refuses it. If the rounded size falls
    // below INT32_MAX - 32, the allocation might succeed and the name would then be read far past
    // its array, so the test stops here with its first half already checked.
    if (vn::fcb_alloc_bytes(uint32_t(no_memory) + vn::fcb_fixed_size) < size_t(INT32_MAX - 32))
        GTEST_SKIP() << "the FCB's fixed part is too small here for a request the heap refuses";
    EXPECT_EQ(_vn_open(10, name, no_memory, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
              vn::st_no_memory);
    EXPECT_EQ(vn::io.unit_list, nullptr);
}

// With the third option set to 1, an OPEN without FILE= is refused unless its status is SCRATCH.
// The same unit is retried after each failure, which also shows that a detached FCB does not block
// its number.
TEST(Open, FileRequiredByTheOptionBlock) {
    vntest::temp_dir dir;
    // Scratch files go to the host's temporary directory, so it is pointed at the test's own one.
    // The object is declared after dir and is therefore destroyed before it.
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    vntest::set_options(0, 1024, 1);
    EXPECT_EQ(run_open(10), vn::st_file_required);
    expect_detached(10);
    // Spelling out UNKNOWN makes no difference; only the keyword SCRATCH, in either case, lifts
    // the requirement for a name.
    EXPECT_EQ(run_open(10, {.status = "UNKNOWN"}), vn::st_file_required);
    EXPECT_EQ(run_open(10, {.status = "scratch"}), 0);
    EXPECT_EQ(run_open(11, {.file = dir.file("named.txt")}), 0);
}

TEST(Open, WithoutTheOptionEveryUnitMayBeUnnamed) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    vntest::set_options(0, 1024, 0);
    ASSERT_EQ(run_open(10), 0);
    vn_fcb *f = unit_fcb(10);
    // An unnamed OPEN without STATUS= gets both marks: unnamed, since the program gave no name,
    // and scratch, so that the file is deleted when the unit is closed.
    EXPECT_EQ(f->unnamed, 1);
    EXPECT_EQ(f->scratch, 1);
    std::string name(f->name, f->name_length);
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 when the
    // name begins with "tmp", npos otherwise.
    EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("tmp", 0), 0u) << name;
    EXPECT_TRUE(vntest::file_exists(name));
    EXPECT_EQ(name.rfind(dir.file(""), 0), 0u) << name;  // TMPDIR (TMP) is the host's temporary directory
}

#ifndef _WIN32
TEST(Open, NoMoreFileHandles) {
    vntest::temp_dir dir;
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free descriptor, which is the number the next host open would get. If
    // it is 3, a limit of 3 still allows 0 to 2 and refuses that open.
    int next = dup(0);
    ASSERT_GE(next, 0);
    close(next);
    struct rlimit tight = old;
    tight.rlim_cur = rlim_t(next);  // the next descriptor is one too many
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    int32_t status = run_open(10, {.file = dir.file("a.txt")});
    // The old limit is restored before anything is checked, since the limit applies to the whole
    // process and the checks and the directory's removal should run without it.
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(status, vn::st_no_file_handles);
    expect_detached(10);
}
#endif

// ---- ACTION= ----

TEST(Open, ActionItems) {
    // The low two bits hold the access, 1 for READ and 2 for WRITE, and both are set when no
    // access item is given. The high digit is the sharing code: 1 DENYBOTH, 2 DENYWRITE, 3
    // DENYREAD, 4 DENYNONE, 0 when absent. "READ,DENYWRITE" is thus 0x21 and "DENYNONE" alone
    // 0x43.
    struct {
        const char *action;
        uint8_t bits;
    } cases[] = {
        {"", 0x03},
        {"READ,DENYWRITE", 0x21},
        {"READ, DENYNONE", 0x41},
        {"DENYNONE", 0x43},
        {"write", 0x02},
        {"READWRITE,DENYBOTH", 0x13},
        {"DENYBOTH,DENYREAD", 0x33},  // one sharing code: the last one given
        {"read , write", 0x03},
    };
    vntest::temp_dir dir;
    vntest::write_file(dir.file("a.txt"), "");
    for (const auto &c : cases) {
        ASSERT_EQ(run_open(10, {.file = dir.file("a.txt"), .action = c.action}), 0) << c.action;
        EXPECT_EQ(unit_fcb(10)->action, c.bits) << c.action;
        // Without this CLOSE the next round would merely reconnect the same file, and a reconnect
        // leaves the action bits as they are.
        ASSERT_EQ(run_close(10), 0);
    }
}

// The conflict arises between units of one program, so sharing has to be enforced within the
// process as well as against others.
TEST(Open, SharingCodesReachTheHost) {
    vntest::temp_dir dir;
    std::string path = dir.file("shared.txt");
    vntest::write_file(path, "data\r\n");
    ASSERT_EQ(run_open(10, {.file = path, .action = "READ,DENYWRITE"}), 0);
    // Unit 10 reads and denies writing only, so a second reader that denies nothing fits beside
    // it. The writer that follows asks for exactly what unit 10 denies.
    EXPECT_EQ(run_open(11, {.file = path, .action = "READ,DENYNONE"}), 0);
    EXPECT_EQ(run_open(12, {.file = path, .action = "WRITE,DENYNONE"}), vn::st_sharing_violation);
    expect_detached(12);
    // No ACTION= denies both to others.
    EXPECT_EQ(run_open(13, {.file = path}), vn::st_sharing_violation);
}

// ---- the properties of a connection ----

TEST(Open, ConnectionProperties) {
    // In formatted, 1 marks the form, 2 PAD='NO', 4 DELIM='APOSTROPHE' and 8 DELIM='QUOTE';
    // PAD='YES' and DELIM='NONE' add nothing. In unformatted, DIRECT without FORM= gives 1 and an
    // explicit UNFORMATTED gives 2. TRANSPARENT counts as direct and sets neither form, even when
    // FORM='FORMATTED' is given.
    struct {
        const char *what;
        open_args args;
        uint8_t sequential, direct, transparent, formatted, unformatted;
    } cases[] = {
        {"defaults", {}, 1, 0, 0, 1, 0},
        {"FORM=UNFORMATTED", {.form = "UNFORMATTED"}, 1, 0, 0, 0, 2},
        {"ACCESS=DIRECT", {.access = "DIRECT", .recl = 8}, 0, 1, 0, 0, 1},
        {"DIRECT, FORMATTED", {.access = "direct", .form = "formatted", .recl = 8}, 0, 1, 0, 1, 0},
        {"DIRECT, UNFORMATTED", {.access = "DIRECT", .form = "UNFORMATTED", .recl = 8}, 0, 1, 0, 0, 2},
        {"TRANSPARENT", {.access = "TRANSPARENT"}, 0, 1, 1, 0, 0},
        {"TRANSPARENT, FORMATTED", {.access = "TRANSPARENT", .form = "FORMATTED", .recl = 1}, 0, 1, 1, 0, 0},
        {"APPEND", {.access = "Append  "}, 1, 0, 0, 1, 0},
        {"PAD, DELIM", {.pad = "NO", .delim = "QUOTE"}, 1, 0, 0, 1 | 2 | 8, 0},
        {"DELIM=APOSTROPHE", {.delim = "apostrophe"}, 1, 0, 0, 1 | 4, 0},
        {"PAD=YES, DELIM=NONE", {.pad = "YES", .delim = "NONE"}, 1, 0, 0, 1, 0},
    };
    vntest::temp_dir dir;
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open_args a = c.args;
        // Each row gets a file of its own because the OPEN of a direct or unformatted file writes
        // a header, which the next row would find and might reject.
        a.file = dir.file(std::to_string(i++));
        ASSERT_EQ(run_open(10, a), 0);
        vn_fcb *f = unit_fcb(10);
        EXPECT_EQ(f->sequential, c.sequential);
        EXPECT_EQ(f->direct, c.direct);
        EXPECT_EQ(f->transparent, c.transparent);
        EXPECT_EQ(f->formatted, c.formatted);
        EXPECT_EQ(f->unformatted, c.unformatted);
        EXPECT_EQ(f->unnamed, 0);
        // The buffer exists as soon as the OPEN returns, before any data is transferred.
        EXPECT_NE(f->buffer, nullptr);
        ASSERT_EQ(run_close(10), 0);
    }
}

TEST(Open, FormattedSequentialSettings) {
    // In position, bit 1 is set in all rows; 8 means that no POSITION= was given, 2 REWIND and 4
    // APPEND, while ASIS adds no bit. A plain 9 is therefore 1 | 8, the default. RECL= becomes the
    // line length, 80 if absent, and is held at 65535 when it exceeds 16 bits: 70000 would
    // otherwise wrap to 4464.
    struct {
        const char *what;
        open_args args;
        uint8_t position, blank_zero, carriage_control;
        uint16_t line_length;
    } cases[] = {
        {"defaults", {}, 1 | 8, 0, 0, 80},
        {"POSITION=REWIND", {.position = "REWIND"}, 1 | 2, 0, 0, 80},
        {"POSITION=ASIS", {.position = "asis"}, 1, 0, 0, 80},
        {"POSITION=APPEND", {.position = "APPEND"}, 1 | 4, 0, 0, 80},
        {"BLANK=ZERO", {.blank = "ZERO"}, 9, 1, 0, 80},
        {"BLANK=NULL", {.blank = "NULL"}, 9, 0, 0, 80},
        {"CARRIAGECONTROL=FORTRAN", {.carriage_control = "FORTRAN"}, 9, 0, 1, 80},
        {"RECL=132", {.recl = 132}, 9, 0, 0, 132},
        {"RECL beyond 16 bits", {.recl = 70000}, 9, 0, 0, 65535},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open_args a = c.args;
        // One name serves all rows because nothing is written to it, so the file stays empty and
        // no row can influence the next.
        a.file = dir.file("f.txt");
        ASSERT_EQ(run_open(10, a), 0);
        vn_fcb *f = unit_fcb(10);
        EXPECT_EQ(f->position, c.position);
        EXPECT_EQ(f->blank_zero, c.blank_zero);
        EXPECT_EQ(f->carriage_control, c.carriage_control);
        EXPECT_EQ(f->line_length, c.line_length);
        ASSERT_EQ(run_close(10), 0);
    }
}

// Trailing blanks are ignored because Fortran pads character values with them. Leading blanks are
// not: " OLD" is among the refused statuses.
TEST(Open, KeywordsIgnoreCaseAndTrailingBlanks) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    for (const char *s : {"scratch", "Scratch  ", "SCRATCH"}) {
        ASSERT_EQ(run_open(10, {.status = s}), 0) << s;
        EXPECT_EQ(unit_fcb(10)->scratch, 1);
        ASSERT_EQ(run_close(10), 0);
    }
}

TEST(Open, NameIsStoredWithoutSurroundingBlanks) {
    vntest::temp_dir dir;
    std::string path = dir.file("data.txt");
    ASSERT_EQ(run_open(10, {.file = "  " + path + "  "}), 0);
    // Building the string without a length relies on the stored name ending in a zero byte, so the
    // comparison checks that as well as the trimming.
    EXPECT_EQ(std::string(unit_fcb(10)->name), path);
    EXPECT_TRUE(vntest::file_exists(path));
}

// BLOCKSIZE= replaces the library-wide block size while one OPEN runs, and the old value has to
// return on every way out: success, a failure after the size was taken, and refusal of the size
// itself. A value left behind would change the buffers of later units.
TEST(Open, BlockSizeHoldsForOneOpenOnly) {
    vntest::temp_dir dir;
    vntest::set_options(0, 2048);
    ASSERT_EQ(run_open(10, {.file = dir.file("a.txt"), .blocksize = 512}), 0);
    EXPECT_EQ(unit_fcb(10)->buffer_size, 512);
    EXPECT_EQ(vn::options.block_size, 2048);
    ASSERT_EQ(run_open(11, {.file = dir.file("b.txt")}), 0);
    EXPECT_EQ(unit_fcb(11)->buffer_size, 2048);
    // Here the block size is valid and the status is not, so the failure comes after 512 was
    // accepted, and the restoration must happen on that path too.
    EXPECT_EQ(run_open(12, {.file = dir.file("c.txt"), .status = "BAD", .blocksize = 512}),
              vn::st_bad_open_status);
    EXPECT_EQ(vn::options.block_size, 2048);
    EXPECT_EQ(run_open(12, {.file = dir.file("c.txt"), .blocksize = 70000}), vn::st_bad_block_size);
    EXPECT_EQ(vn::options.block_size, 2048);
}

TEST(Open, WorkingBlockSizeOutOfRange) {
    vntest::temp_dir dir;
    // The range check covers the value in force, not just the specifier: 100000 from the options
    // is refused at the OPEN, and a valid BLOCKSIZE= replaces it for the second attempt.
    vntest::set_options(0, 100000);
    EXPECT_EQ(run_open(10, {.file = dir.file("a.txt")}), vn::st_bad_block_size);
    EXPECT_EQ(run_open(10, {.file = dir.file("a.txt"), .blocksize = 4096}), 0);
    EXPECT_EQ(unit_fcb(10)->buffer_size, 4096);
}

TEST(Open, RefusedBlockSizeDisconnectsAConnectedUnit) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    // A named file keeps its buffered record; a scratch file is deleted, as
    // CLOSE would leave them.
    std::string path = dir.file("a.txt");
    ASSERT_EQ(run_open(10, {.file = path}), 0);
    // The record may still sit in the buffer at this point, so finding it in the file later proves
    // that the refused OPEN flushed before it disconnected the unit.
    ASSERT_EQ(vntest::write_record(10, "kept"), 0);
    EXPECT_EQ(run_open(10, {.file = path, .blocksize = 0}), vn::st_bad_block_size);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(path), "kept\r\n");
    ASSERT_EQ(run_open(11), 0);
    // The name is copied now because the failing OPEN detaches the FCB and clears its name length.
    std::string temporary(unit_fcb(11)->name);
    EXPECT_EQ(run_open(11, {.blocksize = 65536}), vn::st_bad_block_size);
    expect_detached(11);
    EXPECT_FALSE(vntest::file_exists(temporary));
}

// ---- direct access ----

TEST(Open, DirectHeaderOfANewFile) {
    // From length 3 upwards, bytes two and three hold the record length with the low byte first:
    // 300 is 0x012C, stored as 2C 01, and 32767 is stored as FF 7F. Records of one or two bytes
    // have no room for it and start with other bytes. The rest is filled with blanks when
    // formatted and zeros when unformatted. Literals containing zero bytes need an explicit
    // length, or they would be cut short.
    struct {
        const char *form;
        int32_t recl;
        std::string first_record;
    } cases[] = {
        {"FORMATTED", 40, header40},
        {"UNFORMATTED", 2, std::string("\xF6\x00", 2)},
        {"FORMATTED", 1, "\xF9"},
        {"", 3, std::string("\xF7\x03\x00", 3)},
        {"UNFORMATTED", 8, std::string("\xF7\x08\x00\x00\x00\x00\x00\x00", 8)},
        {"FORMATTED", 300, "\xFB\x2C\x01" + std::string(297, ' ')},
        {"FORMATTED", 32767, "\xFB\xFF\x7F" + std::string(32764, ' ')},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recl);
        std::string path = dir.file("d" + std::to_string(c.recl));
        ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = c.form, .recl = c.recl}), 0);
        EXPECT_EQ(unit_fcb(10)->record_length, c.recl);
        // A new file already counts one record, the header, which occupies a full record so that
        // data record n starts at n times the record length.
        EXPECT_EQ(unit_fcb(10)->file_records, 1);
        ASSERT_EQ(run_close(10), 0);
        EXPECT_EQ(vntest::read_file(path), c.first_record);
    }
}

TEST(Open, ReopeningADirectFileChecksItsHeader) {
    vntest::temp_dir dir;
    // The block size is fixed because the buffer size expected below depends on it.
    vntest::set_options(0, 1024);
    std::string path = dir.file("d.dat");
    ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 40}), 0);
    // Writing record 3 of an empty file fills the gap: records 1 and 2 become blanks, and the file
    // is 4 x 40 = 160 bytes with the header.
    ASSERT_EQ(vntest::write_direct(10, 3, "third"), 0);
    ASSERT_EQ(run_close(10), 0);
    std::string blank(40, ' ');
    ASSERT_EQ(vntest::read_file(path), header40 + blank + blank + "third" + std::string(35, ' '));

    ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 40}), 0);
    EXPECT_EQ(unit_fcb(10)->file_records, 4);  // the header record counts
    ASSERT_EQ(run_close(10), 0);

    // Without RECL= the length comes from the header, so an existing file can be opened without
    // knowing its record size.
    ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED"}), 0);
    vn_fcb *f = unit_fcb(10);
    EXPECT_EQ(f->record_length, 40);
    EXPECT_EQ(f->file_records, 4);
    // 25 records of 40 bytes make 1000, the most that fits in a block of 1024 without splitting a
    // record.
    EXPECT_EQ(f->buffer_size, 1000);
    // Rewriting record 1 in the middle of the file shows that the other records in the same buffer
    // are preserved when it is written back.
    ASSERT_EQ(vntest::write_direct(10, 1, "first"), 0);
    ASSERT_EQ(run_close(10), 0);
    EXPECT_EQ(vntest::read_file(path),
              header40 + "first" + std::string(35, ' ') + blank + "third" + std::string(35, ' '));

    EXPECT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 80}),
              vn::st_recl_mismatch);
    expect_detached(10);
    // The mismatch is detected by reading only; the 160 bytes are still there.
    EXPECT_EQ(vntest::read_file(path).size(), 160u);
}

TEST(Open, DirectBufferHoldsWholeRecords) {
    // Records of up to 128 bytes share a buffer holding as many whole ones as fit the block: 1024
    // / 100 gives 10, hence 1000. Longer ones get a buffer of a single record, so 200 yields 200
    // and not 1000, and 129 yields 129. The buffer never falls below one record, whatever the
    // block size.
    struct {
        int32_t block_size, recl;
        uint16_t buffer_size;
    } cases[] = {
        {1024, 100, 1000}, {1024, 200, 200}, {1024, 128, 1024}, {1024, 1, 1024}, {1024, 129, 129},
        {64, 100, 100},  // the block size is smaller than one record: one record
        {50, 128, 128},  {1024, 32767, 32767},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recl);
        std::string path = dir.file("d" + std::to_string(c.block_size) + "_" + std::to_string(c.recl));
        ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .recl = c.recl, .blocksize = c.block_size}), 0);
        EXPECT_EQ(unit_fcb(10)->buffer_size, c.buffer_size);
        // Writing record 2 makes the file three records long: the header, the skipped record 1 and
        // record 2. With the larger lengths this also moves the one-record buffer through the
        // file.
        ASSERT_EQ(vntest::write_direct(10, 2, "x"), 0);
        ASSERT_EQ(run_close(10), 0);
        EXPECT_EQ(vntest::read_file(path).size(), size_t(3 * c.recl));
    }
}

TEST(Open, HeaderlessDirectFiles) {
    vntest::temp_dir dir;
    // The first option set to 1 turns headers off, so record 1 starts at offset 0 and the file
    // holds data only.
    vntest::set_options(1, 1024);
    std::string path = dir.file("h.dat");
    ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 4}), 0);
    EXPECT_EQ(unit_fcb(10)->direct, vn::direct_access | vn::direct_headerless);
    EXPECT_EQ(unit_fcb(10)->file_records, 0);
    ASSERT_EQ(vntest::write_direct(10, 1, "ABCD"), 0);
    ASSERT_EQ(vntest::write_direct(10, 2, "EF"), 0);
    ASSERT_EQ(run_close(10), 0);
    // The second record is shorter than its four bytes and is padded with blanks.
    EXPECT_EQ(vntest::read_file(path), "ABCDEF  ");

    ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 4}), 0);
    // Without a header the count is simply the size divided by the record length, 8 / 4 = 2.
    EXPECT_EQ(unit_fcb(10)->file_records, 2);
    ASSERT_EQ(run_close(10), 0);
    // RECL= becomes mandatory even for an existing file, because there is no header to take the
    // length from.
    EXPECT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED"}), vn::st_bad_recl);

    ASSERT_EQ(run_open(11, {.file = dir.file("t.dat"), .access = "TRANSPARENT"}), 0);
    EXPECT_EQ(unit_fcb(11)->direct, vn::direct_access | vn::direct_headerless);
}

// ---- sequential files ----

TEST(Open, NewUnformattedSequentialFileGetsItsLayoutByte) {
    vntest::temp_dir dir;
    std::string path = dir.file("u.dat");
    ASSERT_EQ(run_open(10, {.file = path, .form = "UNFORMATTED"}), 0);
    EXPECT_EQ(unit_fcb(10)->unformatted, 2);
    ASSERT_EQ(run_close(10), 0);
    // The single byte is written although the program transferred no data, so that a later OPEN
    // can recognise the file; "ABC", which lacks such a byte, is refused in the table above.
    EXPECT_EQ(vntest::read_file(path), "\xFD");
}

// A byte written on the unit as a WRITE after the OPEN would put it.
int32_t put_raw_byte(int32_t unit, uint8_t c) {
    // A null result means that the statement could not begin and no unit is current, so the byte
    // calls are skipped and the status tells why.
    if (vn::begin_unit_statement(vn::stmt, unit, false)) {
        _vn_set_write_mode();
        _vn_put_byte(c);
    }
    // The release runs on both paths because an unfinished statement would make the following OPEN
    // or CLOSE fail as in progress. The status is still readable after it.
    _vn_release_fcb();
    return vn::stmt.status;
}

TEST(Open, ExistingUnformattedSequentialFileKeepsItsLayout) {
    vntest::temp_dir dir;
    // The literals are split because a hexadecimal escape takes as many hex digits as follow:
    // "\xFCA" would be read as one overlong escape instead of 0xFC and the letter A.
    const std::string escaped = "\xFC" "A" "\xFC\xFE" "\xFE";
    const std::string large = "\xFD" + std::string(100, 'x');  // larger than the buffer
    // An existing file decides its own layout by its first byte: 0xFC gives 1 and 0xFD gives 2,
    // although FORM='UNFORMATTED' on a new file gives 2. Without APPEND the first write drops the
    // old records but keeps that first byte, so the escaped file ends as 0xFC followed by Z.
    struct {
        std::string bytes;
        std::string position;
        int32_t blocksize;
        uint8_t unformatted;
        std::string after;
    } cases[] = {
        {escaped, "APPEND", 1024, 1, escaped + "Z"},
        {escaped, "", 1024, 1, "\xFCZ"},  // writing after the OPEN replaces the records
        {large, "APPEND", 16, 2, large + "Z"},
        {"\xFD", "APPEND", 1024, 2, "\xFDZ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position + std::to_string(c.blocksize));
        std::string path = dir.file("u.dat");
        // The file is rewritten for each row, since the previous one appended to it or replaced
        // its records.
        vntest::write_file(path, c.bytes);
        ASSERT_EQ(run_open(10, {.file = path, .form = "UNFORMATTED", .position = c.position,
                                .blocksize = c.blocksize}),
                  0);
        EXPECT_EQ(unit_fcb(10)->unformatted, c.unformatted);
        ASSERT_EQ(put_raw_byte(10, 'Z'), 0);
        ASSERT_EQ(run_close(10), 0);
        EXPECT_EQ(vntest::read_file(path), c.after);
    }
}

TEST(Open, AppendStepsOverTrailingEndOfFileCharacters) {
    // Only the unbroken run of 0x1A at the very end is cut, and it is cut during the OPEN itself.
    // One followed by other text stays, a run of 300 needs the search to go back in several steps,
    // and a file of nothing else becomes empty.
    struct {
        const char *what;
        std::string before;
        std::string access, position;
        std::string after_open;
    } cases[] = {
        {"two 0x1A", "ABC\r\n\x1A\x1A", "APPEND", "", "ABC\r\n"},
        {"none", "X\r\n", "", "APPEND", "X\r\n"},
        {"inside only", "A\x1A" "B\r\n", "APPEND", "", "A\x1A" "B\r\n"},
        {"more than a chunk", "Q\r\n" + std::string(300, '\x1A'), "SEQUENTIAL", "APPEND", "Q\r\n"},
        {"nothing else", std::string(5, '\x1A'), "APPEND", "", ""},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("t.txt");
        vntest::write_file(path, c.before);
        // DENYNONE: the file is read while the unit holds it.
        ASSERT_EQ(run_open(10, {.file = path, .access = c.access, .position = c.position, .action = "DENYNONE"}), 0);
        EXPECT_EQ(vntest::read_file(path), c.after_open);
        // The count is taken after the cut, in bytes: "ABC\r\n" gives 5, not the 7 bytes found on
        // disk.
        EXPECT_EQ(unit_fcb(10)->file_records, int32_t(c.after_open.size()));
        // ACCESS='APPEND' and POSITION='APPEND' lead to the same position bits.
        EXPECT_EQ(unit_fcb(10)->position, 1 | 4);
        ASSERT_EQ(vntest::write_record(10, "DEF"), 0);
        ASSERT_EQ(run_close(10), 0);
        EXPECT_EQ(vntest::read_file(path), c.after_open + "DEF\r\n");
    }
}

TEST(Open, AppendOnANewFile) {
    vntest::temp_dir dir;
    std::string path = dir.file("new.txt");
    ASSERT_EQ(run_open(10, {.file = path, .access = "APPEND"}), 0);
    // APPEND is stored as sequential access with a position, not as a kind of access of its own.
    EXPECT_EQ(unit_fcb(10)->sequential, 1);
    ASSERT_EQ(vntest::write_record(10, "L1"), 0);
    ASSERT_EQ(run_close(10), 0);
    EXPECT_EQ(vntest::read_file(path), "L1\r\n");
}

TEST(Open, ReplaceStartsTheFileAfresh) {
    vntest::temp_dir dir;
    std::string path = dir.file("r.txt");
    vntest::write_file(path, "old contents\r\n");
    ASSERT_EQ(run_open(10, {.file = path, .status = "REPLACE"}), 0);
    EXPECT_EQ(unit_fcb(10)->file_records, 0);
    EXPECT_EQ(vntest::read_file(path), "");
    ASSERT_EQ(vntest::write_record(10, "new"), 0);
    ASSERT_EQ(run_close(10), 0);
    EXPECT_EQ(vntest::read_file(path), "new\r\n");
    // A file deleted by REPLACE stays deleted when a later step fails.
    vntest::write_file(path, "again");
    // The missing RECL= is noticed only after the old file has been dealt with, so this failure,
    // unlike the refusals in the table above, loses the contents.
    EXPECT_EQ(run_open(10, {.file = path, .status = "REPLACE", .access = "DIRECT"}), vn::st_bad_recl);
    EXPECT_EQ(vntest::read_file(path), "");
}

#ifndef _WIN32
// Only a regular file is deleted and created anew: a pipe or a device the
// program names is opened as it is, as STATUS='OLD' opens it, and stays.
TEST(Open, ReplaceKeepsPipesAndDevices) {
    struct node_case {
        const char *what;
        mode_t type;
        dev_t device;
    };
    // Skipping ends the whole test and not just the row, so the entry that needs no privilege has
    // to stay in front or it would go unchecked wherever devices cannot be made.
    const node_case cases[] = {
        {"pipe", S_IFIFO, 0},
        {"null device", S_IFCHR, makedev(1, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        const std::string path = dir.file("node");
        // Devices need the privilege to make them and a file system that
        // lets them be opened; a pipe needs neither and comes first.
        int fd = mknod(path.c_str(), c.type | 0666, c.device) == 0 ? open(path.c_str(), O_RDWR) : -1;
        if (fd < 0) GTEST_SKIP() << "no " << c.what << " can be made here";
        close(fd);
        ASSERT_EQ(run_open(10, {.file = path, .status = "REPLACE"}), 0);
        // A pipe is classed as a character device as well, so both rows expect the same bit.
        EXPECT_EQ(unit_fcb(10)->device & vn::device_char, vn::device_char);
        EXPECT_EQ(vntest::write_record(10, "kept"), 0);
        EXPECT_EQ(run_close(10), 0);
        struct stat st;
        // lstat looks at the node itself. A regular file put in its place would show a different
        // type, and a newly made device would need the same device number to pass.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(st.st_rdev, c.device);
    }
}
#endif

TEST(Open, NameWithANulInsideIsRefused) {
    vntest::temp_dir dir;
    std::string path = dir.file("a.txt");
    vntest::write_file(path, "precious");
    // The length of 5 keeps the zero byte inside the string. Passed on as a C string, the name
    // would end before ".new" and denote the existing file, which REPLACE would then delete.
    EXPECT_EQ(run_open(10, {.file = path + std::string("\0.new", 5), .status = "REPLACE"}), vn::st_open_failed);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(path), "precious");
}

TEST(Open, OldAndNew) {
    vntest::temp_dir dir;
    std::string path = dir.file("o.txt");
    ASSERT_EQ(run_open(10, {.file = path, .status = "NEW"}), 0);
    ASSERT_EQ(vntest::write_record(10, "n"), 0);
    ASSERT_EQ(run_close(10), 0);
    ASSERT_EQ(run_open(10, {.file = path, .status = "OLD"}), 0);
    // The count is in bytes: the letter plus carriage return and line feed make 3.
    EXPECT_EQ(unit_fcb(10)->file_records, 3);
    ASSERT_EQ(run_close(10), 0);
    EXPECT_EQ(vntest::read_file(path), "n\r\n");
}

TEST(Open, TransparentAppendWritesAfterTheLastByte) {
    const std::string small(10, 's'), large(40, 'L');
    // The sizes cover the positions the end can have relative to the buffer: inside the first
    // block (10 of 1024), inside a later one (40 is two and a half blocks of 16), exactly on a
    // boundary (16 of 16), and an empty file.
    struct {
        std::string before;
        int32_t blocksize;
    } cases[] = {{small, 1024}, {large, 16}, {std::string(16, 'e'), 16}, {"", 16}};
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.size());
        std::string path = dir.file("t.bin");
        vntest::write_file(path, c.before);
        ASSERT_EQ(run_open(10, {.file = path, .access = "TRANSPARENT", .position = "APPEND",
                                .blocksize = c.blocksize}),
                  0);
        vn_fcb *f = unit_fcb(10);
        EXPECT_EQ(f->record_length, 1);
        // With records of one byte, the record number is also the byte offset, so after APPEND it
        // equals the old size.
        EXPECT_EQ(f->record_number, int32_t(c.before.size()));
        EXPECT_EQ(f->position, 1 | 4);
        // With 0 as the record number the bytes go to the position the OPEN left, directly after
        // the old contents.
        ASSERT_EQ(vntest::write_direct(10, 0, "XY"), 0);
        ASSERT_EQ(run_close(10), 0);
        EXPECT_EQ(vntest::read_file(path), c.before + "XY");
    }
}

// STATUS='3RDPARTY' connects the unit without opening a host file: the handle stays 0 and the name
// creates nothing. The unit still gets a line length and a buffer, like an ordinary sequential
// formatted one.
TEST(Open, CallbackUnit) {
    vntest::temp_dir dir;
    std::string path = dir.file("cb.txt");
    ASSERT_EQ(run_open(10, {.file = path, .status = "3RDPARTY", .recl = 132}), 0);
    vn_fcb *f = unit_fcb(10);
    EXPECT_EQ(f->sequential, 1);
    EXPECT_EQ(f->formatted, 1);
    EXPECT_EQ(f->line_length, 132);
    EXPECT_EQ(f->buffer_size, 1024);
    EXPECT_NE(f->buffer, nullptr);
    EXPECT_EQ(f->handle, 0);
    EXPECT_EQ(f->device & vn::device_callback, vn::device_callback);
    EXPECT_FALSE(vntest::file_exists(path));
}

TEST(Open, DeviceNames) {
    vntest::temp_dir dir;
    // NUL is no device name to the library, but the host's null device is
    // a character device all the same.
    ASSERT_EQ(run_open(10, {.file = "NUL"}), 0);
    EXPECT_EQ(unit_fcb(10)->device, vn::device_char);
    EXPECT_EQ(unit_fcb(10)->carriage_control, 0);
    EXPECT_EQ(unit_fcb(10)->buffer_size, 256);
    ASSERT_EQ(vntest::write_record(10, "gone"), 0);
    EXPECT_EQ(run_close(10), 0);
    // TRANSPARENT is what a device may be connected for, apart from sequential.
    int32_t status = run_open(11, {.file = "COM2", .access = "TRANSPARENT"});
    EXPECT_NE(status, vn::st_device_direct);
    EXPECT_NE(status, vn::st_device_unformatted);
}

// ---- unit already connected ----

TEST(Open, ReconnectChangesOnlyWhatItNames) {
    vntest::temp_dir dir;
    std::string path = dir.file("re.txt");
    ASSERT_EQ(run_open(10, {.file = path, .pad = "NO"}), 0);
    vn_fcb *f = unit_fcb(10);
    vn::host::handle h = f->handle;
    ASSERT_EQ(vntest::write_record(10, "one"), 0);

    // The name is compared after trimming, so this counts as the file already connected.
    // STATUS='NEW' is then not held against the existing file, and DELIM= adds bit 8 to the bits 1
    // and 2 set by the first OPEN.
    ASSERT_EQ(run_open(10, {.file = "  " + path + "  ", .status = "NEW", .delim = "QUOTE"}), 0);
    EXPECT_EQ(unit_fcb(10), f);
    EXPECT_EQ(f->handle, h);
    EXPECT_EQ(f->formatted, 1 | 2 | 8);

    // Without FILE= the OPEN refers to the connected file. RECL= and BLANK= take effect, while
    // ACTION='READ' is accepted but leaves the access bits at 0x03, which is why the write below
    // still succeeds.
    ASSERT_EQ(run_open(10, {.access = "SEQUENTIAL", .form = "FORMATTED", .recl = 100, .blank = "ZERO",
                            .position = "APPEND", .action = "READ"}),
              0);
    EXPECT_EQ(f->formatted, 1 | 2 | 8);
    EXPECT_EQ(f->line_length, 100);
    EXPECT_EQ(f->blank_zero, 1);
    EXPECT_EQ(f->action, 0x03);
    ASSERT_EQ(vntest::write_record(10, "two"), 0);

    // A different form cannot be applied to an open connection, so the unit is disconnected. Both
    // records reach the file first, as the contents below show.
    EXPECT_EQ(run_open(10, {.form = "UNFORMATTED"}), vn::st_form_access_conflict);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(path), "one\r\ntwo\r\n");
}

TEST(Open, ReconnectOfADirectUnit) {
    // Repeating the existing properties is accepted. A different length gives st_bad_recl, not the
    // st_recl_mismatch that a new connection reports against a header, and a valid keyword that
    // differs from the connection gives a conflict, while an unknown one is reported as a bad
    // keyword.
    struct {
        open_args args;
        int32_t status;
    } cases[] = {
        {{.recl = 40}, 0},
        {{.access = "DIRECT", .form = "FORMATTED"}, 0},
        {{.recl = 41}, vn::st_bad_recl},
        {{.access = "SEQUENTIAL"}, vn::st_form_access_conflict},
        {{.access = "TRANSPARENT"}, vn::st_form_access_conflict},
        {{.access = "NONSENSE"}, vn::st_bad_access},
        {{.form = "NONSENSE"}, vn::st_bad_form},
        {{.form = "UNFORMATTED"}, vn::st_form_access_conflict},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        std::string path = dir.file("d.dat");
        // Later rounds find the file of the first one, whose header matches these specifiers, so
        // the starting state is the same for each row.
        ASSERT_EQ(run_open(10, {.file = path, .access = "DIRECT", .form = "FORMATTED", .recl = 40}), 0);
        open_args a = c.args;
        EXPECT_EQ(run_open(10, a), c.status) << c.status;
        if (c.status) {
            expect_detached(10);
        } else {
            EXPECT_EQ(unit_fcb(10)->record_length, 40);
            EXPECT_EQ(unit_fcb(10)->transparent, 0);
            ASSERT_EQ(run_close(10), 0);
        }
        EXPECT_EQ(vntest::read_file(path), header40);
    }
}

TEST(Open, ReconnectKeepsTheEscapedByteLayout) {
    vntest::temp_dir dir;
    std::string path = dir.file("e.dat");
    vntest::write_file(path, "\xFC" "A" "\xFE");
    ASSERT_EQ(run_open(10, {.file = path, .form = "UNFORMATTED", .position = "APPEND"}), 0);
    ASSERT_EQ(run_open(10, {.access = "SEQUENTIAL", .form = "UNFORMATTED"}), 0);
    // On a new file FORM='UNFORMATTED' sets 2; here the value 1 taken from the file must survive,
    // or later records would be written in the wrong layout.
    EXPECT_EQ(unit_fcb(10)->unformatted, 1);
    EXPECT_EQ(run_open(10, {.recl = 10}), vn::st_bad_recl);
    EXPECT_EQ(vntest::read_file(path), "\xFC" "A" "\xFE");
}

TEST(Open, AnotherFileClosesTheOldConnectionFirst) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    ASSERT_EQ(run_open(10), 0);
    // The name is copied because the FCB it belongs to goes away when the unit is connected to
    // another file.
    std::string scratch(unit_fcb(10)->name);
    ASSERT_EQ(vntest::write_record(10, "temp"), 0);
    std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    ASSERT_EQ(run_open(10, {.file = a}), 0);
    EXPECT_FALSE(vntest::file_exists(scratch));
    EXPECT_EQ(unit_fcb(10)->unnamed, 0);
    ASSERT_EQ(vntest::write_record(10, "in a"), 0);
    ASSERT_EQ(run_open(10, {.file = b}), 0);
    EXPECT_EQ(vntest::read_file(a), "in a\r\n");
    EXPECT_EQ(std::string(unit_fcb(10)->name), b);
    // A failing OPEN on a third file still leaves the second one closed in full.
    ASSERT_EQ(vntest::write_record(10, "in b"), 0);
    // The old connection is closed before the new file is looked for, so the unit does not fall
    // back to b.txt when c.txt is missing.
    EXPECT_EQ(run_open(10, {.file = dir.file("c.txt"), .status = "OLD"}), vn::st_file_not_found);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(b), "in b\r\n");
    int count = 0;
    // Walking the list shows that the FCBs of the scratch file and of the two named files were
    // removed and did not pile up as the unit changed files.
    for (vn_fcb *f = vn::io.unit_list; f; f = f->next) ++count;
    EXPECT_EQ(count, 1);  // only the detached FCB of the failure
}

TEST(Open, FailedScratchOpenDeletesOnlyItsTemporaryFile) {
    vntest::temp_dir dir;
    std::string path = dir.file("keep.txt");
    vntest::write_file(path, "keep me");
    // The deletion that goes with SCRATCH must not reach a file the program named when the OPEN
    // itself fails, however far it got.
    EXPECT_EQ(run_open(10, {.file = path, .status = "SCRATCH", .pad = "MAYBE"}), vn::st_bad_pad);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(path), "keep me");
    // Nor when the failure comes after the host open.
    EXPECT_EQ(run_open(10, {.file = path, .status = "SCRATCH", .form = "UNFORMATTED"}), vn::st_bad_header);
    EXPECT_EQ(vntest::read_file(path), "keep me");
    // An unnamed scratch file made for a failed OPEN goes with it.
    vntest::temp_dir tmp_dir;
    vntest::scoped_tmpdir tmp(tmp_dir.path.c_str());
    EXPECT_EQ(run_open(10, {.access = "DIRECT"}), vn::st_bad_recl);
    std::string temporary(vn::io.error_fcb->name);  // kept behind the cleared length
    EXPECT_FALSE(temporary.empty());
    EXPECT_FALSE(vntest::file_exists(temporary));
    EXPECT_TRUE(std::filesystem::is_empty(tmp_dir.path));
}

// ---- console units ----

TEST(Open, ConsoleUnitsTakeTheirSpecifiers) {
    vntest::temp_dir dir;
    std::string path = dir.file("ignored.txt");
    // For a console unit FILE=, STATUS= and ACCESS= have no effect: OLD does not fail on the
    // missing file, and the unit stays sequential despite DIRECT. RECL= and CARRIAGECONTROL= are
    // applied.
    ASSERT_EQ(run_open(-32762, {.file = path, .status = "OLD", .access = "DIRECT", .recl = 132,
                                .carriage_control = "LIST"}),
              0);
    vn_fcb *out = unit_fcb(vn::unit_console_out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->line_length, 132);
    EXPECT_EQ(out->carriage_control, 0);
    EXPECT_EQ(out->sequential, 1);
    EXPECT_FALSE(vntest::file_exists(path));
    ASSERT_EQ(run_open(-32763, {.blank = "ZERO", .pad = "NO", .delim = "APOSTROPHE"}), 0);
    vn_fcb *in = unit_fcb(vn::unit_console_in);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->blank_zero, 1);
    EXPECT_EQ(in->formatted, 1 | 2 | 4);
    // Input and output have separate FCBs, so BLANK= given for one does not show in the other.
    EXPECT_EQ(out->blank_zero, 0);
    EXPECT_EQ(run_open(-32762, {.carriage_control = "BOTH"}), vn::st_bad_carriage_control);
    EXPECT_EQ(unit_fcb(vn::unit_console_out), out);  // the console stays
    // A null pointer here means that the list holds just the two console FCBs; the failed OPEN
    // neither detached one nor added another.
    EXPECT_EQ(vn::io.unit_list->next->next, nullptr);
}

// ---- device attach ----

TEST(Open, AttachADevice) {
    char name[] = "PANEL";
    vn_chardesc d{name, 5};
    vntest::set_options(0, 512);
    // The third argument works inversely on carriage control: 0 sets it to 1, and the 1 passed
    // further down sets it to 0. The last argument becomes the line length.
    EXPECT_EQ(_vn_quillmark_open(20, &d, 0, 72), 0);
    vn_fcb *f = unit_fcb(20);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->device, vn::device_char | vn::device_attached);
    EXPECT_EQ(f->carriage_control, 1);
    EXPECT_EQ(f->line_length, 72);
    EXPECT_EQ(f->buffer_size, 512);
    EXPECT_EQ(std::string(f->name), "PANEL");
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(_vn_quillmark_open(20, &d, 1, 72), 0);  // again: a device unit may be attached anew
    EXPECT_EQ(unit_fcb(20)->carriage_control, 0);
    // Detaching clears only the attached mark and leaves the unit connected as a character device.
    // Unit 21 was not connected, and the same call returns -1 for it.
    EXPECT_EQ(_vn_quillmark_close(20), 0);
    EXPECT_EQ(unit_fcb(20)->device, vn::device_char);
    EXPECT_EQ(_vn_quillmark_close(21), -1);
}

TEST(Open, AttachRefusals) {
    vntest::temp_dir dir;
    char name[] = "PANEL";
    vn_chardesc d{name, 5};
    ASSERT_EQ(run_open(10, {.file = dir.file("disk.txt")}), 0);
    vn_fcb *f = unit_fcb(10);
    // The refusal must leave the disk file's connection as it was, with the same FCB and no device
    // bits, and it is told through the return value while the library's status stays 0.
    EXPECT_EQ(_vn_quillmark_open(10, &d, 0, 72), vn::st_attach_not_device);
    EXPECT_EQ(unit_fcb(10), f);
    EXPECT_EQ(f->device, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    // Numbers of no user or console unit would make the FCB of the internal
    // file or a detached one.
    for (int32_t unit : {32768, 65535, -1}) EXPECT_EQ(_vn_quillmark_open(unit, &d, 0, 72), vn::st_bad_unit);
    char blanks[] = "   ";
    vn_chardesc b{blanks, 3};
    EXPECT_EQ(_vn_quillmark_open(21, &b, 0, 72), vn::st_blank_name);
    EXPECT_EQ(unit_fcb(21), nullptr);  // a unit that cannot work is not left connected
    // A creation that fails reports its own status; the library's is 0 afterwards.
    vn_chardesc huge{name, INT32_MAX - int32_t(vn::fcb_fixed_size)};
    EXPECT_EQ(_vn_quillmark_open(22, &huge, 0, 72), vn::st_fcb_too_large);
    EXPECT_EQ(unit_fcb(22), nullptr);
    EXPECT_EQ(vn::stmt.status, 0);
}

TEST(Open, AttachKeepsTheConsoleBuffer) {
    vntest::set_options(0, 128);
    char name[] = "CONSOLE";
    vn_chardesc d{name, 7};
    ASSERT_EQ(run_open(-32762, {}), 0);
    vn_fcb *out = unit_fcb(vn::unit_console_out);
    uint8_t *buffer = out->buffer;
    // A block size given here must not replace the buffer; the size of 128 fixed at the first OPEN
    // is what the attach has to find.
    ASSERT_EQ(run_open(-32762, {.blocksize = 4096}), 0);  // the console already has its buffer
    EXPECT_EQ(_vn_quillmark_open(-32762, &d, 1, 80), 0);
    // The FCB is looked up again instead of reusing the old pointer, so the check does not depend
    // on the attach keeping it in place. The buffer is compared by address, which also rules out a
    // copy of equal size.
    out = unit_fcb(vn::unit_console_out);
    EXPECT_EQ(out->buffer, buffer);
    EXPECT_EQ(out->buffer_size, 128);
    EXPECT_EQ(out->device & vn::device_attached, vn::device_attached);
}

TEST(Open, DetachAfterAFailedStatement) {
    char name[] = "PANEL";
    vn_chardesc d{name, 5};
    ASSERT_EQ(_vn_quillmark_open(20, &d, 0, 72), 0);
    EXPECT_EQ(run_open(-5, {}), vn::st_bad_unit);  // handled by IOSTAT=: the status stays
    // The status left by the failed OPEN must not be mistaken for a failure of the detach, which
    // returns 0, clears the attached mark and sets the status back to 0.
    EXPECT_EQ(_vn_quillmark_close(20), 0);
    EXPECT_EQ(unit_fcb(20)->device & vn::device_attached, 0);
    EXPECT_EQ(vn::stmt.status, 0);
}

} // namespace
