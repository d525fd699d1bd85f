// The Win32 host layer as Windows sees it (CreateFileA's sharing, dispositions
// and attributes, temporary names, pipes, processes) and the DLL's entry.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/hostfile.h"
#include "host/host.h"
#include "support/child_process.h"
#include "support/fcb_setup.h"
#include "support/test_util.h"
#include "vunowiod/messages.h"

namespace {

using namespace vn::host;

// Another opener, straight through Win32, sharing everything: whether it
// may read and whether it may write while the library holds the file.
struct probe {
    // True when an opening with that access succeeded.
    bool read, write;
};

// Each access is tried with an opening of its own, closed before the next, so the two tries cannot
// disturb each other. As the probe shares everything, a refusal comes from the sharing mode of the
// handle already open.
probe probe_file(const std::string &name) {
    auto can = [&](DWORD access) {
        HANDLE h = CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A sharing violation is the one refusal that counts as an answer. A missing file, for
            // example, would also give false, but it fails the test here instead of passing for a
            // locked file.
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << name;
            return false;
        }
        CloseHandle(h);
        return true;
    };
    return {can(GENERIC_READ), can(GENERIC_WRITE)};
}

// wine keeps a file's attributes in the Unix file system, which has no
// place for the temporary attribute: it is asked for and never shown.
bool under_wine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// A failed ASSERT leaves only this function, and the calling test goes on. Under wine the check is
// reduced to the file's existence.
void expect_temporary_attribute(const std::string &name, bool temporary) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without this check a missing file would
    // look temporary.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    if (under_wine()) return;
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_TEMPORARY) != 0, temporary) << name;
}

TEST(Win32Host, SharingModesReachCreateFile) {
    vntest::temp_dir dir;
    std::string name = dir.file("shared.dat");
    vntest::write_file(name, "x");
    struct {
        file_share share;
        probe others;
    } cases[] = {
        {file_share::none, {false, false}},
        {file_share::read, {true, false}},
        {file_share::write, {false, true}},
        {file_share::read_write, {true, true}},
    };
    // The handle is closed at the end of each pass, because one left open with file_share::none
    // would make the next opening fail. With file_share::read, for example, a second reader gets
    // in and a writer does not.
    for (const auto &c : cases) {
        open_result r = open_file(name.c_str(), file_access::read, c.share, file_disposition::must_exist, false);
        // The host layer reports a failed opening as handle 0, not as INVALID_HANDLE_VALUE.
        ASSERT_NE(r.h, 0) << int(c.share);
        probe p = probe_file(name);
        EXPECT_EQ(p.read, c.others.read) << int(c.share);
        EXPECT_EQ(p.write, c.others.write) << int(c.share);
        EXPECT_TRUE(close_file(r.h));
    }
}

TEST(Win32Host, HostErrorsArePassedUpUnchanged) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("there.txt"), "keep");
    // The third case shows that open_or_create makes a missing file but not its directory, and
    // that Windows tells the two apart by ERROR_PATH_NOT_FOUND and ERROR_FILE_NOT_FOUND.
    struct {
        std::string name;
        file_disposition disposition;
        uint32_t error;
    } cases[] = {
        {dir.file("absent.txt"), file_disposition::must_exist, ERROR_FILE_NOT_FOUND},
        {dir.file("there.txt"), file_disposition::must_not_exist, ERROR_FILE_EXISTS},
        {dir.file("no-dir") + "\\f.txt", file_disposition::open_or_create, ERROR_PATH_NOT_FOUND},
        {dir.path, file_disposition::must_exist, ERROR_ACCESS_DENIED},  // a directory
    };
    for (const auto &c : cases) {
        open_result r = open_file(c.name.c_str(), file_access::read_write, file_share::none, c.disposition, false);
        EXPECT_EQ(r.h, 0) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // The refused must_not_exist opening must not have emptied the file.
    EXPECT_EQ(vntest::read_file(dir.file("there.txt")), "keep");
    // A missing directory is no missing file: 16520, and the name is kept.
    vn_fcb *f = vntest::open_unit({.name = dir.file("no-dir") + "\\f.txt", .old_file = 1});
    EXPECT_EQ(vn::stmt.status, vn::st_open_failed);
    EXPECT_NE(f->name_length, 0);
}

TEST(Win32Host, CreateAlwaysEmptiesAndOpenAlwaysKeeps) {
    vntest::temp_dir dir;
    std::string name = dir.file("d.txt");
    struct {
        file_disposition disposition;
        const char *after;
    } cases[] = {
        {file_disposition::open_or_create, "data"},
        {file_disposition::must_exist, "data"},
        {file_disposition::create_anew, ""},
    };
    for (const auto &c : cases) {
        // Written again for each case, since create_anew empties the file. Nothing is written
        // through the handle, so what is read back is the work of the disposition alone.
        vntest::write_file(name, "data");
        open_result r = open_file(name.c_str(), file_access::read_write, file_share::none, c.disposition, false);
        ASSERT_NE(r.h, 0);
        EXPECT_TRUE(close_file(r.h));
        EXPECT_EQ(vntest::read_file(name), c.after);
    }
}

TEST(Win32Host, ScratchUnitIsATemporaryFileInTmp) {
    vntest::temp_dir dir;
    // Makes dir the temporary directory, so that the scratch name can be checked against a known
    // prefix. Declared after dir, it is destroyed before the directory is.
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    vn_fcb *f = vntest::open_unit({.unit = 1, .buffer_size = 8});
    ASSERT_EQ(vn::stmt.status, 0);
    // Copied because the name is needed after the close and the unlink, when the FCB need not hold
    // it any more.
    std::string name = f->name;
    // GetTempFileNameA's form: the directory, "tmp", up to four hex digits, ".tmp".
    std::string prefix = dir.path + "\\tmp";
    // A search limited to position 0 is a test for the prefix.
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    std::string unique = name.substr(prefix.size());
    // One to four digits and the four characters of the extension make 5 to 8; "1A.tmp", for
    // example, has 6.
    ASSERT_GE(unique.size(), 5u) << name;
    ASSERT_LE(unique.size(), 8u) << name;
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, unique.c_str() + unique.size() - 4, 4, ".tmp", 4),
              CSTR_EQUAL) << name;
    // The first character that is no hex digit must be the dot. In "1A2B.tmp" that is index 4,
    // which is 8 - 4.
    EXPECT_EQ(unique.find_first_not_of("0123456789abcdefABCDEF"), unique.size() - 4) << name;
    expect_temporary_attribute(name, true);
    probe p = probe_file(name);
    EXPECT_TRUE(p.read);    // others may read
    EXPECT_FALSE(p.write);  // and no more
    // The seven characters fit the buffer of 8 and are then sent to the file by _vn_7_write.
    std::memcpy(f->buffer, "scratch", 7);
    EXPECT_EQ(_vn_7_write(7), 0);
    EXPECT_EQ(_vn___close(), 0);
    // Closing keeps the scratch file and its data; only the unlink that follows removes it.
    EXPECT_EQ(vntest::read_file(name), "scratch");
    EXPECT_EQ(_vn__unlink(), 0);
    EXPECT_FALSE(vntest::file_exists(name));
}

TEST(Win32Host, TemporaryAttributeOnlyWhenAsked) {
    vntest::temp_dir dir;
    for (bool temporary : {false, true}) {
        std::string name = dir.file(temporary ? "t.dat" : "n.dat");
        // must_not_exist succeeds on both passes because each has a file name of its own.
        open_result r = open_file(name.c_str(), file_access::read_write, file_share::none,
                                  file_disposition::must_not_exist, temporary);
        ASSERT_NE(r.h, 0);
        expect_temporary_attribute(name, temporary);
        EXPECT_TRUE(close_file(r.h));
    }
}

TEST(Win32Host, TemporaryNameThatDoesNotFitLeavesNoFile) {
    vntest::temp_dir dir;
    vntest::scoped_tmpdir tmp(dir.path.c_str());
    // Too small for any result: a backslash, "tmp", one digit and ".tmp" already take 9
    // characters, before the directory and the final NUL.
    char path[8];
    open_result r = create_temp_file("tmp", file_share::read, path, sizeof path);
    EXPECT_EQ(r.h, 0);
    EXPECT_EQ(r.error, err_name_too_long);
    EXPECT_STREQ(path, "");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir.path + "\\*.tmp").c_str(), &found);
    // Any match is a temporary file left behind by the failed call. The message reads found only
    // when this check fails, which is when FindFirstFileA has filled it in.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(Win32Host, PositionsBeyondFourGigabytes) {
    vntest::temp_dir dir;
    open_result r = open_file(dir.file("big.dat").c_str(), file_access::read_write, file_share::none,
                              file_disposition::create_anew, false);
    ASSERT_NE(r.h, 0);
    // 5 * 2^30 + 12345 = 5368721465 needs more than 32 bits. Cut to 32 bits it would be
    // 1073754169, so a lost upper half shows in the results below.
    constexpr int64_t beyond = (int64_t(5) << 30) + 12345;
    EXPECT_EQ(seek(r.h, beyond, seek_origin::begin), beyond);
    EXPECT_EQ(seek(r.h, 0, seek_origin::current), beyond);
    // The move back by the same distance checks that a large negative offset keeps its upper half
    // too.
    EXPECT_EQ(seek(r.h, -beyond, seek_origin::current), 0);
    EXPECT_EQ(seek(r.h, -1, seek_origin::begin), -1);
    EXPECT_EQ(seek(r.h, 0, seek_origin::current), 0);  // a failed move leaves the position
    // Moving past the end does not lengthen a file, so the size is still 0 after the seeks.
    EXPECT_EQ(file_size(r.h), 0);
    EXPECT_TRUE(close_file(r.h));
}

TEST(Win32Host, PipesAreDevicesReadToTheirEnd) {
    vntest::host_pipe p;
    EXPECT_TRUE(is_char_device(p.read_end));
    EXPECT_EQ(file_size(p.read_end), 0);
    EXPECT_EQ(vn::host::write(p.write_end, "abcdef", 6), 6);
    // While a write end is open, a read on the empty pipe waits for more data. It has to be closed
    // before the reads below can return 0.
    p.close_write();
    char buf[16];
    // Takes "abcd" and leaves "ef" in the pipe for the next call, which stores it at buf + 4 and
    // returns 2 although 12 bytes were asked for.
    EXPECT_EQ(read_file(p.read_end, buf, 4), 4);  // what the pipe has, up to the request
    EXPECT_EQ(console_read(p.read_end, buf + 4, sizeof buf - 4), 2);  // no console: read as a file
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(read_file(p.read_end, buf, sizeof buf), 0);  // the writer has gone
    EXPECT_EQ(console_read(p.read_end, buf, sizeof buf), 0);
}

TEST(Win32Host, WritesArriveWholeOrFail) {
    vntest::host_pipe p;
    // More than the pipe holds: the write goes on while a reader drains it.
    const std::string big(200000, 'p');
    std::string got;
    // The reader must be running before the write starts, because the write cannot finish until
    // something drains the pipe.
    std::thread reader([&] {
        char chunk[4096];
        // The loop ends at 0, once the pipe is empty and its write end closed, and also on a
        // negative result.
        for (int32_t n; (n = read_file(p.read_end, chunk, sizeof chunk)) > 0;) got.append(chunk, size_t(n));
    });
    EXPECT_TRUE(p.put(big));
    // Closed before the join: the reader stops at the end of the pipe, so joining first would wait
    // forever.
    p.close_write();
    reader.join();
    EXPECT_EQ(got, big);
    // The read end cannot be written: the console write reports it.
    vn::io.console_mode = 1;
    vn::io.std_out = p.read_end;
    EXPECT_EQ(_vn_MessageBox(nullptr, "lost", nullptr, 0), -1);
}

TEST(Win32Host, DiskFilesAreNoDevices) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("f.txt"), "12345");
    open_result f = open_file(dir.file("f.txt").c_str(), file_access::read, file_share::read,
                              file_disposition::must_exist, false);
    ASSERT_NE(f.h, 0);
    EXPECT_FALSE(is_char_device(f.h));
    EXPECT_EQ(file_size(f.h), 5);
    EXPECT_TRUE(close_file(f.h));
    // NUL opens by name as a file does, yet it must be classed as a device and have size 0.
    open_result nul = open_file("NUL", file_access::read_write, file_share::read_write,
                                file_disposition::open_or_create, false);
    ASSERT_NE(nul.h, 0);
    EXPECT_TRUE(is_char_device(nul.h));
    EXPECT_EQ(file_size(nul.h), 0);
    EXPECT_TRUE(close_file(nul.h));
}

TEST(Win32Host, EnvironmentLookupSizes) {
    vntest::set_env("VN_W32_VALUE", "abcdef");
    vntest::unset_env("VN_W32_ABSENT");
    char buf[16];
    EXPECT_EQ(get_env("VN_W32_VALUE", buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "abcdef");
    // The result has two meanings. When the value fits, it is the length without the NUL, 6 here;
    // when it does not, it is the room needed, 6 + 1 = 7. A result below the buffer size therefore
    // means that the value was stored.
    EXPECT_EQ(get_env("VN_W32_VALUE", buf, 4), 7u);  // the size it needs, NUL included
    EXPECT_EQ(get_env("VN_W32_ABSENT", buf, sizeof buf), 0u);
}

TEST(Win32Host, MissingStandardHandleIsZero) {
    // The standard handle belongs to the whole process, so it is saved here and put back at the
    // end. The checks between are EXPECTs, so a failure among them does not skip the restoring.
    HANDLE old = GetStdHandle(STD_INPUT_HANDLE);
    // Windows can show a missing handle as INVALID_HANDLE_VALUE or as null, and both must come out
    // as 0.
    SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std_handle(std_stream::input), 0);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    EXPECT_EQ(std_handle(std_stream::input), 0);
    SetStdHandle(STD_INPUT_HANDLE, old);
}

TEST(Win32Host, VersionIsTheHostsWord) {
    EXPECT_EQ(version(), GetVersion());
    EXPECT_EQ(version() & 0x80000000u, 0u);  // NT-based
}

// Runs in the child process, with the exit code as its first argument. exit_process ends the
// process, so there is no value to return.
int exit_with(const std::vector<std::string> &args) { exit_process(int32_t(std::stol(args.at(0)))); }
// Registers the role during static initialization under "exit", the name by which the test below
// starts its children.
const vntest::child_role exiter("exit", exit_with);

TEST(Win32Host, ProcessEndsWithItsCode) {
    // 1000 does not fit in 8 bits: cut to a byte it would come back as 232.
    for (int code : {0, 4, 255, 1000}) {
        vntest::child_process child("exit", {std::to_string(code)});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(), code);
    }
}

// The DLL as a program loads it: DllMain records the instance handle, and
// the exports are plain cdecl functions.
TEST(Win32Dll, AttachRecordsTheInstanceHandle) {
    HMODULE lib = LoadLibraryA(VN_SHARED_LIB);
    ASSERT_NE(lib, nullptr) << GetLastError();
    // _vn_instance is a variable, so GetProcAddress gives its address and the handle is read
    // through the pointer.
    auto *instance = reinterpret_cast<uintptr_t *>(GetProcAddress(lib, "_vn_instance"));
    ASSERT_NE(instance, nullptr);
    // A module's handle is its load address, the same value that DllMain receives as the instance.
    EXPECT_EQ(*instance, reinterpret_cast<uintptr_t>(lib));
    auto console_main = GetProcAddress(lib, "main");
    EXPECT_NE(console_main, nullptr);
    // Both export names must lead to the same function.
    EXPECT_EQ(console_main, GetProcAddress(lib, "_vn_console_main"));
    // The convention is spelled out because a mismatch with the export would upset the stack on a
    // 32-bit build.
    auto shutdown = reinterpret_cast<int32_t(__cdecl *)(int32_t)>(GetProcAddress(lib, "_vn_c_shutdown"));
    ASSERT_NE(shutdown, nullptr);
    EXPECT_EQ(shutdown(123456), 123456);
    // Comes last because the pointers obtained from the library may not be used once it is
    // unloaded.
    EXPECT_TRUE(FreeLibrary(lib));
}

} // namespace
