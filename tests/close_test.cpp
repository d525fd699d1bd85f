// CLOSE: keeping and deleting files, scratch files, device units, and the
// failures that still disconnect the unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/fd.h"
#endif

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "host/host.h"
#include "support/fcb_setup.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "vunowiod/connect.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace {

using vntest::run_close;
using vntest::run_open;
using vntest::unit_fcb;

// A failed CLOSE still disconnects: the FCB is kept, detached, for the report.
void expect_detached(int32_t unit) {
    EXPECT_EQ(unit_fcb(unit), nullptr);
    ASSERT_NE(vn::io.error_fcb, nullptr);
    EXPECT_EQ(vn::io.error_fcb->unit, vn::unit_detached);
    EXPECT_EQ(vn::io.error_fcb->line_length, unit);
}

// Characters put into the unit's record without ending it, as a
// non-advancing WRITE leaves them: only CLOSE writes them out.
int32_t put_unended(int32_t unit, const std::string &text) {
    if (vn::begin_unit_statement(vn::stmt, unit, false)) {
        _vn_set_write_mode();
        _vn_put_n_fmt_bytes(text.data(), uint32_t(text.size()));
    }
    _vn_release_fcb();
    return vn::stmt.status;
}

TEST(Close, UnitNeverOpened) {
    EXPECT_EQ(run_close(10), 0);
    EXPECT_EQ(run_close(10, "DELETE"), 0);
    EXPECT_EQ(vn::io.unit_list, nullptr);
}

TEST(Close, KeepOrDeleteANamedFile) {
    struct {
        const char *status;
        bool kept;
    } cases[] = {{"", true}, {"KEEP", true}, {"keep  ", true}, {"DELETE", false}, {"delete ", false}};
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        std::string path = dir.file("k.txt");
        ASSERT_EQ(run_open(10, {.file = path}), 0);
        ASSERT_EQ(vntest::write_record(10, "data"), 0);
        EXPECT_EQ(run_close(10, c.status), 0);
        EXPECT_EQ(unit_fcb(10), nullptr);
        EXPECT_EQ(vn::io.unit_list, nullptr);  // the FCB is gone, not detached
        EXPECT_EQ(vntest::file_exists(path), c.kept);
        if (c.kept) EXPECT_EQ(vntest::read_file(path), "data\r\n");
    }
}

TEST(Close, ScratchFilesAreDeleted) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    std::string named = dir.file("named.tmp");
    ASSERT_EQ(run_open(10), 0);
    ASSERT_EQ(run_open(11, {.file = named, .status = "SCRATCH"}), 0);
    std::string temporary(unit_fcb(10)->name);
    ASSERT_TRUE(vntest::file_exists(temporary));
    ASSERT_EQ(vntest::write_record(10, "x"), 0);
    EXPECT_EQ(run_close(10), 0);
    EXPECT_EQ(run_close(11), 0);
    EXPECT_FALSE(vntest::file_exists(temporary));
    EXPECT_FALSE(vntest::file_exists(named));
}

TEST(Close, StatusErrorsStillCloseInFull) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    // KEEP is refused for a scratch file, which is deleted all the same.
    ASSERT_EQ(run_open(10), 0);
    std::string temporary(unit_fcb(10)->name);
    ASSERT_EQ(vntest::write_record(10, "x"), 0);
    EXPECT_EQ(run_close(10, "KEEP"), vn::st_bad_open_status);
    expect_detached(10);
    EXPECT_FALSE(vntest::file_exists(temporary));
    // An unknown keyword keeps an ordinary file, with its buffered output.
    std::string path = dir.file("p.txt");
    ASSERT_EQ(run_open(10, {.file = path}), 0);
    ASSERT_EQ(vntest::write_record(10, "buffered"), 0);
    EXPECT_EQ(run_close(10, "PURGE"), vn::st_bad_open_status);
    expect_detached(10);
    EXPECT_EQ(vntest::read_file(path), "buffered\r\n");
    // The unit can be opened again at once.
    EXPECT_EQ(run_open(10, {.file = path, .status = "OLD"}), 0);
    EXPECT_EQ(unit_fcb(10)->file_records, 10);
}

TEST(Close, StatementInProgressAndUnitOutOfRange) {
    vntest::temp_dir dir;
    ASSERT_EQ(run_open(10, {.file = dir.file("a.txt")}), 0);
    ASSERT_EQ(run_open(11, {.file = dir.file("b.txt")}), 0);
    ASSERT_NE(vn::begin_unit_statement(vn::stmt, 10, false), nullptr);
    EXPECT_EQ(run_close(11), vn::st_in_progress);
    EXPECT_NE(unit_fcb(11), nullptr);
    EXPECT_EQ(run_close(-7), vn::st_bad_unit);
    EXPECT_EQ(run_close(40000), vn::st_bad_unit);
    EXPECT_NE(unit_fcb(10), nullptr);
}

TEST(Close, MissingOutputCallback) {
    ASSERT_EQ(run_open(10, {.status = "3RDPARTY"}), 0);
    ASSERT_EQ(put_unended(10, "lost"), 0);
    EXPECT_EQ(run_close(10), vn::st_callback_missing);
    expect_detached(10);
    EXPECT_EQ(vn::io.error_fcb->buffer, nullptr);  // released all the same
}

TEST(Close, ConsoleUnitComesBackOnItsNextUse) {
    ASSERT_EQ(run_open(-32762, {.recl = 100}), 0);
    vn_fcb *out = unit_fcb(vn::unit_console_out);
    ASSERT_NE(out, nullptr);
    vn::host::handle h = out->handle;
    EXPECT_EQ(run_close(-32762), 0);
    EXPECT_EQ(unit_fcb(vn::unit_console_out), nullptr);
    ASSERT_EQ(run_open(-32762, {}), 0);
    out = unit_fcb(vn::unit_console_out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->handle, h);  // the standard handle was not closed
    EXPECT_EQ(out->line_length, 80);
}

// Units without a host file of their own, each named after a file that
// DELETE must leave alone.
TEST(Close, DeleteRemovesOnlyTheUnitsOwnFile) {
    vntest::temp_dir dir;
    std::string path = dir.file("unrelated.txt");
    vn_chardesc name{path.data(), int32_t(path.size())};
    struct {
        const char *what;
        int32_t unit;
        std::function<int32_t()> connect;
    } cases[] = {
        {"callback unit", 10, [&] { return run_open(10, {.file = path, .status = "3RDPARTY"}); }},
        {"attached device", 20, [&] { return _vn_quillmark_open(20, &name, 0, 80); }},
        {"console output", -32762, [&] { return _vn_quillmark_open(-32762, &name, 0, 80); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::write_file(path, "precious");
        ASSERT_EQ(c.connect(), 0);
        EXPECT_EQ(run_close(c.unit, "DELETE"), 0);
        EXPECT_EQ(unit_fcb(c.unit), nullptr);
        EXPECT_EQ(vntest::read_file(path), "precious");
    }
}

TEST(Close, ScratchDeviceIsNotDeleted) {
    ASSERT_EQ(run_open(10, {.file = "NUL", .status = "SCRATCH"}), 0);
    EXPECT_EQ(run_close(10), 0);
    EXPECT_EQ(unit_fcb(10), nullptr);
#ifndef _WIN32
    // A device node opened by its path.
    vntest::temp_dir dir;
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int keep_open = open(fifo.c_str(), O_RDWR);  // so that the library's open does not wait
    ASSERT_GE(keep_open, 0);
    ASSERT_EQ(run_open(10, {.file = fifo, .status = "SCRATCH"}), 0);
    EXPECT_EQ(run_close(10), 0);
    EXPECT_TRUE(vntest::file_exists(fifo));
    close(keep_open);
#endif
}

// The host handle is taken away behind the library's back, so that the
// host refuses what the close asks of it.
void lose_handle(int32_t unit) { vn::host::close_file(unit_fcb(unit)->handle); }

TEST(Close, FailedSeekBeforeTheWriteOut) {
    vntest::temp_dir dir;
    ASSERT_EQ(run_open(10, {.file = dir.file("s.txt")}), 0);
    ASSERT_EQ(vntest::write_record(10, "unwritten"), 0);
    lose_handle(10);
    EXPECT_EQ(run_close(10), vn::st_seek_failed);  // the first failure wins over the host close's
    expect_detached(10);
}

TEST(Close, FailedHostClose) {
    vntest::temp_dir dir;
    std::string path = dir.file("c.txt");
    ASSERT_EQ(run_open(10, {.file = path}), 0);
    lose_handle(10);
    EXPECT_EQ(run_close(10, "DELETE"), vn::st_close_failed);
    expect_detached(10);
    EXPECT_FALSE(vntest::file_exists(path));  // the later steps still run
    EXPECT_EQ(run_open(10, {.file = path}), 0);
}

// The unit connected to the named file, as a lookup by FILE= (INQUIRE)
// finds it; null when none is.
vn_fcb *find_by_name(const std::string &name) {
    _vn_set_iostat(_vn_check_for_io());
    std::string copy = name;
    vn_chardesc d{copy.data(), int32_t(copy.size())};
    vn_fcb *f = _vn_fndname(&d);
    _vn_release_fcb();
    return f;
}

// The FCB that a failed CLOSE keeps for its report still holds the name,
// but the file is no longer connected: nothing answers to the name.
TEST(Close, DetachedUnitIsNotFoundByItsName) {
    struct {
        const char *what;
        const char *open_status;
        bool lose_handle;
        const char *close_status;
        int32_t status;
    } cases[] = {
        {"KEEP on a scratch file", "SCRATCH", false, "KEEP", vn::st_bad_open_status},
        {"an unknown keyword", "", false, "PURGE", vn::st_bad_open_status},
        {"a failed host close", "", true, "", vn::st_close_failed},
    };
    vntest::temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("named.txt");
        ASSERT_EQ(run_open(10, {.file = path, .status = c.open_status}), 0);
        vn_fcb *connected = find_by_name(path);
        ASSERT_NE(connected, nullptr);
        ASSERT_EQ(connected, unit_fcb(10));
        if (c.lose_handle) lose_handle(10);
        EXPECT_EQ(run_close(10, c.close_status), c.status);
        expect_detached(10);
        ASSERT_EQ(vn::io.error_fcb, connected);
        EXPECT_EQ(find_by_name(path), nullptr);
    }
}

// A device opened by its /dev/fd name, a device that is always full, and a
// file deleted while it is open are POSIX's own: Win32 has no such names,
// and it refuses to delete an open file.
#ifndef _WIN32
// A device opened by name has a handle of its own: CLOSE writes it out and
// closes it (left open it would leak, and a serial port would refuse the
// next OPEN). The console's standard handles belong to the process.
TEST(Close, DeviceIsWrittenOutAndItsOwnHandleClosed) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(run_open(10, {.file = "/dev/fd/" + std::to_string(p[1])}), 0);
    vn_fcb *f = unit_fcb(10);
    EXPECT_EQ(f->device, vn::device_char);
    int fd = vn::host::fd_of(f->handle);
    ASSERT_NE(fd, p[1]);
    ASSERT_EQ(vntest::write_record(10, "first"), 0);
    ASSERT_EQ(put_unended(10, "second"), 0);
    EXPECT_EQ(run_close(10), 0);
    EXPECT_EQ(unit_fcb(10), nullptr);
    char got[32] = {};
    ASSERT_EQ(read(p[0], got, sizeof got), 13);
    EXPECT_EQ(std::string(got, 13), "first\r\nsecond");
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // the unit's own handle is gone
    close(p[0]);
    close(p[1]);
}

TEST(Close, ConsoleUnitLeavesTheStandardHandleOpen) {
    ASSERT_EQ(vntest::write_record(6, " shown"), 0);
    EXPECT_EQ(run_close(6), 0);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST(Close, FailedWriteOut) {
    ASSERT_EQ(run_open(10, {.file = "/dev/full"}), 0);
    ASSERT_EQ(put_unended(10, "no room"), 0);
    EXPECT_EQ(run_close(10), vn::st_write_failed);
    expect_detached(10);
    EXPECT_EQ(vn::io.error_fcb->buffer, nullptr);
}

TEST(Close, FailedDelete) {
    vntest::temp_dir dir;
    std::string path = dir.file("gone.txt");
    ASSERT_EQ(run_open(10, {.file = path}), 0);
    std::filesystem::remove(path);
    EXPECT_EQ(run_close(10, "DELETE"), vn::st_delete_failed);
    expect_detached(10);
}
#endif

} // namespace
