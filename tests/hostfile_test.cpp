// Host file layer: opening by disposition, the host-error statuses, the
// write-protect retry, temporary files, devices, reading, writing,
// positioning, size, deletion, truncation and the device-name check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/hostfile.h"
#include "host/host.h"
#include "support/child_process.h"
#include "support/fcb_setup.h"
#include "support/test_util.h"

namespace {

using vntest::open_unit;

std::string fcb_name(const vn_fcb *f) { return std::string(f->name); }

// A unit without a sharing code holds its file alone, as Win32 keeps it:
// tests that read the file while its unit is open connect it with DENYNONE.
using vntest::shared_read_write;

// The working directory of one test, restored after it.
struct scoped_cwd {
    std::string old = std::filesystem::current_path().string();
    explicit scoped_cwd(const std::string &dir) { std::filesystem::current_path(dir); }
    ~scoped_cwd() { std::filesystem::current_path(old); }
};

// Closes and deletes the current unit's temporary file.
void remove_temporary() {
    EXPECT_EQ(_vn___close(), 0);
    EXPECT_EQ(_vn__unlink(), 0);
}

TEST(HostFile, MissingFileThatMustExist) {
    vntest::temp_dir dir;
    vn_fcb *f = open_unit({.name = dir.file("absent.txt"), .old_file = 1});
    EXPECT_EQ(vn::stmt.status, vn::st_file_not_found);
    EXPECT_EQ(f->name_length, 0);  // the report does not name it
    EXPECT_EQ(f->handle, 0);
    EXPECT_FALSE(vntest::file_exists(dir.file("absent.txt")));
}

// A missing directory is no missing file to an open that would create one:
// that failure keeps the name for the report.
TEST(HostFile, MissingDirectory) {
    vntest::temp_dir dir;
    const std::string name = dir.file("absent") + char(std::filesystem::path::preferred_separator) + "f.txt";
    for (uint8_t new_file : {0, 1}) {  // open or create; must not exist
        vn_fcb *f = open_unit({.name = name, .new_file = new_file});
        EXPECT_EQ(vn::stmt.status, vn::st_open_failed) << int(new_file);
        EXPECT_EQ(f->handle, 0);
        EXPECT_EQ(f->name_length, name.size()) << int(new_file);
        vntest::drop_unit();
    }
}

TEST(HostFile, ExistingFileThatMustNotExist) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("there.txt"), "keep");
    vn_fcb *f = open_unit({.name = dir.file("there.txt"), .new_file = 1});
    EXPECT_EQ(vn::stmt.status, vn::st_file_exists);
    EXPECT_EQ(f->handle, 0);
    EXPECT_EQ(vntest::read_file(dir.file("there.txt")), "keep");
}

TEST(HostFile, DispositionsThatSucceed) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("old.txt"), "data");
    struct {
        std::string name;
        uint8_t old_file, new_file;
        std::string after;  // the file's bytes after the open
    } cases[] = {
        {"old.txt", 1, 0, "data"},   // must exist: opened, not emptied
        {"old.txt", 0, 0, "data"},   // open or create: opened, not emptied
        {"fresh.txt", 0, 0, ""},     // open or create: created
        {"new.txt", 0, 1, ""},       // must not exist: created
    };
    for (const auto &c : cases) {
        vn_fcb *f = open_unit({.name = dir.file(c.name), .old_file = c.old_file, .new_file = c.new_file});
        EXPECT_EQ(vn::stmt.status, 0) << c.name;
        EXPECT_NE(f->handle, 0) << c.name;
        EXPECT_EQ(f->device, 0) << c.name;
        EXPECT_EQ(f->scratch, 0) << c.name;
        vntest::drop_unit();
        EXPECT_EQ(vntest::read_file(dir.file(c.name)), c.after) << c.name;
    }
}

TEST(HostFile, DirectoryIsNoFile) {
    vntest::temp_dir dir;
    vn_fcb *f = open_unit({.name = dir.path, .action = vn::action_read, .old_file = 1});
    EXPECT_EQ(vn::stmt.status, vn::st_open_failed);
    EXPECT_EQ(f->handle, 0);
}

TEST(HostFile, ReadOnlyActionOpensForReadingOnly) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("r.txt"), "abc");
    vn_fcb *f = open_unit({.name = dir.file("r.txt"), .action = vn::action_read, .buffer_size = 8});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(_vn_7_read(), 3);
    std::memcpy(f->buffer, "xyz", 3);
    EXPECT_EQ(_vn_7_write(3), -1);
    vntest::drop_unit();
    EXPECT_EQ(vntest::read_file(dir.file("r.txt")), "abc");
}

TEST(HostFile, TemporaryFileInTheTemporaryDirectory) {
    vn_fcb *f = open_unit({.buffer_size = 16});
    ASSERT_EQ(vn::stmt.status, 0);
    ASSERT_NE(f->handle, 0);
    EXPECT_EQ(f->scratch, 1);
    std::filesystem::path name = fcb_name(f);
    EXPECT_EQ(f->name_length, name.string().size());
    EXPECT_EQ(name.filename().string().rfind("tmp", 0), 0u) << name;
    // Win32 names the directory with a trailing separator, which equivalent() does not take.
    std::filesystem::path tmp = (std::filesystem::temp_directory_path() / "x").parent_path();
    EXPECT_TRUE(std::filesystem::equivalent(name.parent_path(), tmp)) << name;
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    std::memcpy(f->buffer, "scratch", 7);
    EXPECT_EQ(_vn_7_write(7), 0);
    EXPECT_EQ(vntest::read_file(name.string()), "scratch");
    remove_temporary();
    EXPECT_FALSE(vntest::file_exists(name.string()));
    EXPECT_NE(_vn__unlink(), 0);
}

TEST(HostFile, TemporaryFilesAreDistinct) {
    vn_fcb *first = open_unit({.unit = 1});
    ASSERT_EQ(vn::stmt.status, 0);
    vn_fcb *second = open_unit({.unit = 2});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_NE(fcb_name(first), fcb_name(second));
    EXPECT_TRUE(vntest::file_exists(fcb_name(first)));
    EXPECT_TRUE(vntest::file_exists(fcb_name(second)));
    remove_temporary();
    vn::stmt.unit = first;
    remove_temporary();
}

TEST(HostFile, NoNameWithOldIsNoTemporaryFile) {
    vn_fcb *f = open_unit({.old_file = 1});
    EXPECT_EQ(vn::stmt.status, vn::st_file_not_found);
    EXPECT_EQ(f->scratch, 0);
    EXPECT_EQ(f->handle, 0);
}

TEST(HostFile, TextEndsAtFirstEofCharacter) {
    vntest::temp_dir dir;
    const std::string bytes = std::string("AB\x1A") + "CD";
    vntest::write_file(dir.file("t.txt"), bytes);
    struct {
        uint8_t sequential, formatted, unformatted, direct;
        std::string seen;
    } cases[] = {
        {1, vn::fmt_formatted, 0, 0, "AB"},   // formatted sequential: cut
        {1, 0, 2, 0, bytes},                  // unformatted sequential: whole
        {0, vn::fmt_formatted, 0, 1, bytes},  // formatted direct: whole
    };
    for (const auto &c : cases) {
        vn_fcb *f = open_unit({.name = dir.file("t.txt"), .sequential = c.sequential, .formatted = c.formatted,
                               .unformatted = c.unformatted, .direct = c.direct, .buffer_size = 16});
        ASSERT_EQ(vn::stmt.status, 0);
        int32_t n = _vn_7_read();
        ASSERT_GE(n, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), size_t(n)), c.seen);
        vntest::drop_unit();
    }
}

TEST(HostFile, ReadsWholeWindowsThenNothing) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("ten.bin"), "0123456789");
    vn_fcb *f = open_unit({.name = dir.file("ten.bin"), .buffer_size = 4});
    ASSERT_EQ(vn::stmt.status, 0);
    const char *windows[] = {"0123", "4567", "89", ""};
    for (const char *w : windows) {
        int32_t n = _vn_7_read();
        EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), size_t(n)), w);
    }
}

TEST(HostFile, WriteNeverPassesTheBuffer) {
    vntest::temp_dir dir;
    vn_fcb *f = open_unit({.name = dir.file("w.bin"), .action = shared_read_write, .buffer_size = 4});
    ASSERT_EQ(vn::stmt.status, 0);
    std::memcpy(f->buffer, "abcd", 4);
    EXPECT_EQ(_vn_7_write(5), -1);
    EXPECT_EQ(vntest::read_file(dir.file("w.bin")), "");
    EXPECT_EQ(_vn_7_write(4), 0);
    EXPECT_EQ(_vn_7_write(0), 0);
    EXPECT_EQ(vntest::read_file(dir.file("w.bin")), "abcd");
}

TEST(HostFile, SeekStoresPositionInBufferFilePos) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("s.bin"), "0123456789");
    vn_fcb *f = open_unit({.name = dir.file("s.bin"), .buffer_size = 2});
    ASSERT_EQ(vn::stmt.status, 0);
    struct {
        int32_t offset;
        uint32_t origin;
        int32_t result;
        const char *next;  // the two bytes read from there, for a success
    } cases[] = {
        {3, 0, 3, "34"}, {1, 1, 6, "67"}, {-4, 2, 6, "67"}, {0, 2, 10, ""},
        {-1, 0, -1, nullptr}, {0, 3, -1, nullptr},
    };
    for (const auto &c : cases) {
        f->buffer_file_pos = 99;
        EXPECT_EQ(_vn__lseek(c.offset, c.origin), c.result) << c.offset << "," << c.origin;
        if (!c.next) {
            EXPECT_EQ(f->buffer_file_pos, 99);
            continue;
        }
        EXPECT_EQ(f->buffer_file_pos, c.result);
        int32_t n = _vn_7_read();
        EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), size_t(n)), c.next);
    }
}

TEST(HostFile, PositioningADeviceDoesNothing) {
    vn_fcb *f = open_unit({.name = "NUL", .buffer_size = 4});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(f->device & vn::device_char, vn::device_char);
    f->buffer_file_pos = 7;
    EXPECT_EQ(_vn__lseek(100, 0), 0);
    EXPECT_EQ(f->buffer_file_pos, 7);
    EXPECT_EQ(_vn__lsize(), 0u);
}

TEST(HostFile, SizeOfFile) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("z.bin"), std::string(1000, 'z'));
    open_unit({.name = dir.file("z.bin")});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(_vn__lsize(), 1000u);
    vn::stmt.unit->handle = 0;  // no handle: size unknown
    EXPECT_EQ(_vn__lsize(), 0u);
}

TEST(HostFile, ChopfilMakesTheFileExactlyThatLong) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("c.bin"), "0123456789");
    vn_fcb *f = open_unit({.name = dir.file("c.bin"), .action = shared_read_write});
    ASSERT_EQ(vn::stmt.status, 0);
    f->buffer_file_pos = 2;
    _vn_chopfil(4);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(vntest::read_file(dir.file("c.bin")), "0123");
    EXPECT_EQ(f->buffer_file_pos, 2);
    _vn_chopfil(6);
    EXPECT_EQ(vntest::read_file(dir.file("c.bin")), std::string("0123\0\0", 6));
    _vn_chopfil(-1);
    EXPECT_EQ(vn::stmt.status, vn::st_truncate_failed);
}

TEST(HostFile, ChopfilOfReadOnlyUnitFails) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("c.bin"), "0123456789");
    open_unit({.name = dir.file("c.bin"), .action = vn::action_read});
    ASSERT_EQ(vn::stmt.status, 0);
    _vn_chopfil(4);
    EXPECT_EQ(vn::stmt.status, vn::st_truncate_failed);
    vntest::drop_unit();
    EXPECT_EQ(vntest::read_file(dir.file("c.bin")), "0123456789");
}

TEST(HostFile, SevenOpenOpensExistingFilesOnly) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("e.txt"), "e");
    vn_fcb *f = vntest::make_unit({.name = dir.file("e.txt")});
    EXPECT_EQ(_vn_7_open(0), 0);
    EXPECT_NE(f->handle, 0);
    EXPECT_EQ(_vn__lsize(), 1u);
    EXPECT_EQ(_vn___close(), 0);
    EXPECT_EQ(f->handle, 0);
    EXPECT_EQ(_vn_7_open(1), 0);
    EXPECT_EQ(_vn___close(), 0);

    f = vntest::make_unit({.unit = 2, .name = dir.file("none.txt")});
    EXPECT_EQ(_vn_7_open(1), 1);
    EXPECT_EQ(f->handle, 0);
    EXPECT_FALSE(vntest::file_exists(dir.file("none.txt")));
}

TEST(HostFile, NulIsTheNullDevice) {
    vntest::temp_dir dir;
    scoped_cwd cwd(dir.path);
    vn_fcb *f = open_unit({.name = "nul", .buffer_size = 4});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(f->carriage_control, 0);  // not a device name to the check
    EXPECT_EQ(f->device & vn::device_char, vn::device_char);
    std::memcpy(f->buffer, "gone", 4);
    EXPECT_EQ(_vn_7_write(4), 0);
    EXPECT_FALSE(vntest::file_exists(dir.file("nul")));
}

// The host's own dispositions: emptying a file waits for its sharing.
TEST(HostFile, CreateAnewEmptiesOnlyWhatItMayOpen) {
    using namespace vn::host;
    vntest::temp_dir dir;
    std::string name = dir.file("anew.txt");
    vntest::write_file(name, "precious");
    open_result holder = open_file(name.c_str(), file_access::read, file_share::read, file_disposition::must_exist, false);
    ASSERT_NE(holder.h, 0);
    open_result refused = open_file(name.c_str(), file_access::read_write, file_share::read_write,
                                    file_disposition::create_anew, false);
    EXPECT_EQ(refused.h, 0);
    EXPECT_EQ(refused.error, err_sharing_violation);
    EXPECT_EQ(vntest::read_file(name), "precious");
    EXPECT_TRUE(close_file(holder.h));
    open_result anew = open_file(name.c_str(), file_access::read_write, file_share::none,
                                 file_disposition::create_anew, false);
    ASSERT_NE(anew.h, 0);
    EXPECT_EQ(vntest::read_file(name), "");
    EXPECT_TRUE(close_file(anew.h));
}

struct device_case {
    const char *name;
    uint8_t unformatted, direct, transparent;
    uint8_t carriage_control;
    int32_t status;
    const char *host_name;  // the name as the host open sees it
};

TEST(HostFile, DeviceNameCheck) {
    const device_case cases[] = {
        {"CON", 0, 0, 0, 1, 0, "CON"},
        {"con", 0, 0, 0, 1, 0, "con"},
        {"lpt1:", 0, 0, 0, 1, 0, "lpt1"},
        {"C:CON", 0, 0, 0, 1, 0, "C:CON"},
        {"c:aux:", 0, 0, 0, 1, 0, "c:aux"},
        {"LPT2", 0, 0, 0, 1, 0, "LPT2"},
        {"LPT3", 0, 0, 0, 1, 0, "LPT3"},
        {"COM1", 0, 0, 0, 1, 0, "COM1"},
        {"PRN", 2, 0, 0, 1, vn::st_device_unformatted, "PRN"},
        {"PRN", 1, 0, 0, 1, vn::st_device_unformatted, "PRN"},
        {"COM2", 1, 1, 0, 1, vn::st_device_direct, "COM2"},       // ACCESS='DIRECT'
        {"COM2", 0, 1, 0, 1, vn::st_device_direct, "COM2"},       // ACCESS='DIRECT', FORM='FORMATTED'
        {"COM2", 0, 1, 1, 1, 0, "COM2"},                          // ACCESS='TRANSPARENT'
        {"NUL", 2, 1, 0, 0, 0, "NUL"},
        {"CONX", 0, 0, 0, 0, 0, "CONX"},
        {"CO", 0, 0, 0, 0, 0, "CO"},
        {"LPT4", 0, 0, 0, 0, 0, "LPT4"},
        {"data.txt", 2, 0, 0, 0, 0, "data.txt"},
        {"C:data:", 0, 0, 0, 0, 0, "C:data"},
        {"dir/CON", 0, 0, 0, 0, 0, "dir/CON"},
    };
    for (const auto &c : cases) {
        vn_fcb *f = vntest::make_unit({.name = c.name, .unformatted = c.unformatted, .direct = c.direct,
                                       .transparent = c.transparent});
        _vncheck_device_names();
        EXPECT_EQ(vn::stmt.status, c.status) << c.name;
        EXPECT_EQ(f->carriage_control, c.carriage_control) << c.name;
        EXPECT_STREQ(f->name, c.host_name) << c.name;
        EXPECT_EQ(f->name_length, std::strlen(c.name)) << c.name;
        vntest::drop_unit();
    }
}

TEST(HostFile, DeviceNameCheckStopsTheOpen) {
    vntest::temp_dir dir;
    scoped_cwd cwd(dir.path);
    vn_fcb *f = open_unit({.name = "PRN", .formatted = 0, .unformatted = 2});
    EXPECT_EQ(vn::stmt.status, vn::st_device_unformatted);
    EXPECT_EQ(f->handle, 0);
    EXPECT_FALSE(vntest::file_exists(dir.file("PRN")));
}

TEST(HostFile, NothingHappensOnceAStatusIsSet) {
    vntest::temp_dir dir;
    vn_fcb *f = vntest::make_unit({.name = dir.file("never.txt")});
    vn::stmt.status = 104;
    vn_open_flags flags{};
    _vnsure_the_file(&flags);
    EXPECT_EQ(vn::stmt.status, 104);
    EXPECT_EQ(f->handle, 0);
    EXPECT_FALSE(vntest::file_exists(dir.file("never.txt")));
}

// What follows is the POSIX host's own: its resource limits, terminals,
// /dev devices, descriptor numbers, TMPDIR and read-only /proc files have
// no Win32 counterpart to test the same way.
#ifndef _WIN32

// The second process: "open CONDITION NAME": with CONDITION "no-descriptors"
// it may open no more files, with "no-terminal" it has no controlling
// terminal; then it opens NAME (a temporary file when empty) and writes the
// status. With "reading" it opens NAME for reading only (ACTION='READ') and
// writes the status and what a first read gives. An open that waits for
// ever is ended by an alarm: then no status comes.
int open_main(const std::vector<std::string> &args) {
    if (args.size() < 2) return 2;
    alarm(10);
    rlimit normal{};
    if (getrlimit(RLIMIT_NOFILE, &normal) != 0) return 3;
    rlimit none{0, normal.rlim_max};
    if (args[0] == "no-descriptors" && setrlimit(RLIMIT_NOFILE, &none) != 0) return 3;
    if (args[0] == "no-terminal" && setsid() < 0) return 3;
    const bool reading = args[0] == "reading";
    open_unit({.name = args[1], .action = reading ? vn::action_read : uint8_t(vn::action_read | vn::action_write),
               .buffer_size = 16});
    // The sanitizers need descriptors of their own to report.
    setrlimit(RLIMIT_NOFILE, &normal);
    std::cout << vn::stmt.status << std::endl;
    if (reading) std::cout << _vn_7_read() << std::endl;
    return 0;
}
const vntest::child_role open_role("open", open_main);

int32_t status_of_child_open(const char *limit, const std::string &name) {
    vntest::child_process child("open", {limit, name});
    return vntest::status_from(child.receive());
}

TEST(HostFile, TooManyOpenFiles) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("a.txt"), "x");
    EXPECT_EQ(status_of_child_open("no-descriptors", dir.file("a.txt")), vn::st_no_file_handles);
    // A temporary file that cannot be created is 16520, whatever the reason.
    EXPECT_EQ(status_of_child_open("no-descriptors", ""), vn::st_open_failed);
}

TEST(HostFile, ConWithoutTerminalFails) {
    vntest::temp_dir dir;
    scoped_cwd cwd(dir.path);
    EXPECT_EQ(status_of_child_open("no-terminal", "CON"), vn::st_open_failed);
    EXPECT_FALSE(vntest::file_exists(dir.file("CON")));
}

// A pipe that no one writes into yet is opened at once for reading, as a
// device is; reading it finds the end of the file, as nothing was written.
TEST(HostFile, PipeWithoutWriterOpensForReading) {
    vntest::temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    vntest::child_process child("open", {"reading", dir.file("pipe")});
    EXPECT_EQ(vntest::status_from(child.receive()), 0);
    EXPECT_EQ(vntest::status_from(child.receive()), 0);
    EXPECT_EQ(child.wait(), 0);
}

// Root writes through permission bits, but not into this file: procfs
// refuses to open it for writing.
constexpr const char *read_only_file = "/proc/sys/kernel/ostype";

TEST(HostFile, WriteProtectedFileIsRetriedForReading) {
    if (access(read_only_file, R_OK) != 0) GTEST_SKIP() << read_only_file << " not readable";
    vn_fcb *f = open_unit({.name = read_only_file, .action = 0, .buffer_size = 64});
    EXPECT_EQ(vn::stmt.status, 0);
    ASSERT_NE(f->handle, 0);
    EXPECT_EQ(f->action, vn::action_read);
    int32_t n = _vn_7_read();
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), size_t(n)), vntest::read_file(read_only_file));
    EXPECT_EQ(_vn_7_write(uint32_t(n)), -1);
}

TEST(HostFile, WriteProtectedFileIsNotRetriedWhenWritingWasAsked) {
    if (access(read_only_file, R_OK) != 0) GTEST_SKIP() << read_only_file << " not readable";
    const uint8_t actions[] = {vn::action_read | vn::action_write, vn::action_write,
                               vn::action_read | vn::action_write | vn::share_deny_none};
    for (uint8_t action : actions) {
        vn_fcb *f = open_unit({.name = read_only_file, .action = action});
        EXPECT_EQ(vn::stmt.status, vn::st_open_failed) << int(action);
        EXPECT_EQ(f->handle, 0);
        EXPECT_EQ(f->action, action);
        vntest::drop_unit();
    }
}

// TMPDIR decides where, when it is a usable directory; the file is its
// creator's alone.
TEST(HostFile, TemporaryFileDirectory) {
    vntest::temp_dir dir;
    struct {
        std::string tmpdir;
        std::string prefix;
    } cases[] = {
        {dir.path, dir.path + "/tmp"},
        {"/nonexistent/vn-tmpdir", "/tmp/tmp"},
        {"/proc/self/status", "/tmp/tmp"},  // not a directory
        {"", "/tmp/tmp"},
    };
    for (const auto &c : cases) {
        vntest::scoped_tmpdir tmpdir(c.tmpdir.c_str());
        vn_fcb *f = open_unit({});
        ASSERT_EQ(vn::stmt.status, 0) << c.tmpdir;
        std::string name = fcb_name(f);
        EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << c.tmpdir << " gave " << name;
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
        remove_temporary();
        vntest::drop_unit();
    }
}

TEST(HostFile, CloseLetsGoOfTheHandle) {
    vntest::temp_dir dir;
    vn_fcb *f = open_unit({.name = dir.file("h.txt")});
    ASSERT_EQ(vn::stmt.status, 0);
    int fd = int(f->handle - 1);
    EXPECT_EQ(_vn___close(), 0);
    EXPECT_EQ(f->handle, 0);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    // A descriptor opened since must survive a second close of the unit.
    int other = open(dir.file("h.txt").c_str(), O_RDONLY);
    ASSERT_EQ(other, fd);
    EXPECT_EQ(_vn___close(), 0);
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
}

TEST(HostFile, DevicesAreNeverClosed) {
    vn_fcb *f = vntest::make_unit({.name = "STDOUT"});
    f->handle = vn::host::std_handle(vn::host::std_stream::output);
    ASSERT_NE(f->handle, 0);
    f->device = vn::device_char;
    EXPECT_EQ(_vn___close(), 0);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST(HostFile, MissingDeviceIsNeverCreatedAsFile) {
    vntest::temp_dir dir;
    scoped_cwd cwd(dir.path);
    // The devices these names stand for on this host.
    struct {
        const char *name;
        const char *device;
    } cases[] = {
        {"LPT3", "/dev/lp2"}, {"lpt3:", "/dev/lp2"}, {"C:LPT3", "/dev/lp2"}, {"PRN", "/dev/lp0"},
        {"LPT1", "/dev/lp0"}, {"LPT2", "/dev/lp1"}, {"COM2", "/dev/ttyS1"},
    };
    for (const auto &c : cases) {
        if (access(c.device, F_OK) == 0) continue;
        vn_fcb *f = open_unit({.name = c.name, .new_file = 1});
        EXPECT_EQ(vn::stmt.status, vn::st_open_failed) << c.name;
        EXPECT_EQ(f->handle, 0) << c.name;
        EXPECT_NE(f->name_length, 0) << c.name;
        vntest::drop_unit();
    }
    struct stat st;
    for (const auto &c : cases) EXPECT_NE(lstat(dir.file(c.name).c_str(), &st), 0) << c.name;
    EXPECT_NE(lstat(dir.file("lpt3").c_str(), &st), 0);
}

// A pipe opened by name cannot be positioned: it is a device to the unit.
TEST(HostFile, NamedPipeIsADevice) {
    vntest::temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    vn_fcb *f = open_unit({.name = dir.file("pipe"), .buffer_size = 8});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(f->device & vn::device_char, vn::device_char);
    EXPECT_EQ(_vn__lseek(5, 0), 0);
    std::memcpy(f->buffer, "A\x1A" "B", 3);
    EXPECT_EQ(_vn_7_write(3), 0);
    std::memset(f->buffer, 0, 8);
    ASSERT_EQ(_vn_7_read(), 3);  // what the pipe holds, and no text cut on a device
    EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), 3), "A\x1A" "B");
}

// A terminal opened by name (FILE='CON' is one) hands its lines over as the
// console does, ending in CR LF: the record layer ends a record only at a CR.
TEST(HostFile, TerminalLinesEndWithCrLf) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    vn_fcb *f = open_unit({.name = ptsname(master), .buffer_size = 16});
    ASSERT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(f->device & vn::device_char, vn::device_char);
    ASSERT_EQ(write(master, "abc\n", 4), 4);
    int32_t n = _vn_7_read();
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(f->buffer), size_t(n)), "abc\r\n");
    vntest::drop_unit();
    close(master);
}

TEST(HostFile, UnlinkNeverDeletesADeviceName) {
    vntest::temp_dir dir;
    scoped_cwd cwd(dir.path);
    vntest::write_file(dir.file("CON"), "plain");
    vntest::make_unit({.name = "CON"});
    EXPECT_NE(_vn__unlink(), 0);
    EXPECT_TRUE(vntest::file_exists(dir.file("CON")));
}

#endif

} // namespace
