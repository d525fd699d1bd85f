// Tracebacks: the module table, the calls before return addresses as the
// walk decodes them, and real walks in child processes over a chain of
// routines compiled with frame pointers (see CMakeLists), named from the
// test program's own symbols: the lines, the empty line of a library
// routine, the stop at "_vn_main", the nearest name of an error's site, and
// the line of a module without a file.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/status.h"
#include "errors/modules.h"
#include "host/host.h"
#include "support/report_util.h"
#include "vunowiod/checks.h"
#include "vunowiod/errors.h"
#include "vunowiod/floating.h"
#include "vunowiod/statement.h"
#include "vunowiod/traceback.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The program's routines, under the names its symbols carry on both hosts.
extern "C" {
int tb_inner(int mode) asm("TB_INNER");
int tb_library(int mode) asm("_vn_tb_library");
int tb_middle(int mode) asm("TB_MIDDLE");
int tb_main(int mode) asm("_vn_main");
}

namespace {

namespace mf = vn::msgfile;

enum walk_mode { located_error, unframed_error, frame_only_error, located_from_main };

// Reports from where it is called, as a program without frame pointers
// would: the site of the call, no frame.
[[gnu::noipa]] void report_unframed() {
    _vn_exception(vn::st_array_bounds, uintptr_t(__builtin_return_address(0)) - 5, 0);
}

} // namespace

extern "C" {

[[gnu::noipa]] int tb_inner(int mode) {
    switch (mode) {
    case located_error:
    case located_from_main: _vn_refbnda(12, const_cast<char *>("A.F90")); break;
    case unframed_error: report_unframed(); break;
    default: _vn_exception(vn::st_array_bounds, 0, uintptr_t(__builtin_frame_address(0))); break;
    }
    return mode + 1;
}
[[gnu::noipa]] int tb_library(int mode) { return tb_inner(mode) + 1; }
[[gnu::noipa]] int tb_middle(int mode) { return tb_library(mode) + 1; }
[[gnu::noipa]] int tb_main(int mode) { return (mode == located_from_main ? tb_inner(mode) : tb_middle(mode)) + 1; }

}

namespace {

// The test program as a module: its handle, and the base its symbols count
// from (the code section on Win32, the load address on POSIX).
vn::module_entry program_module() {
#ifdef _WIN32
    auto image = reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
    uint32_t pe = *reinterpret_cast<const uint32_t *>(image + 60);
    uint16_t optional_size = *reinterpret_cast<const uint16_t *>(image + pe + 20);
    uint32_t code = *reinterpret_cast<const uint32_t *>(image + pe + 24 + optional_size + 12);
    return {image, image + code};
#else
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&tb_inner), &info);
    auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    return {base, base};
#endif
}

// ---- child roles: args are the mode and how the module is announced

constexpr const char registered[] = "registered";
constexpr const char fileless[] = "fileless";

int walk_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    int32_t block[16] = {};
    block[9] = 1;
    _vn_setup_flg2rt(block);
    vn::module_entry m = program_module();
    if (args.at(1) == registered) _vn_newmodule(m.handle, m.base);
    // A handle that is no module's: its file cannot be found.
    if (args.at(1) == fileless) _vn_newmodule(1, m.base);
    // The parent cannot know where this process placed its code.
    vntest::write_file("routine_address", std::to_string(reinterpret_cast<uintptr_t>(&tb_inner)));
    _vn_init_fpu();
    return tb_main(std::atoi(args.at(0).c_str()));
}
const vntest::child_role walk("walk", walk_main);

// ---- the message file of these tests: short texts, visible fragments

const std::string bound_text = "Bound exceeded";
const std::string first_prefix = "  in ";
const std::string next_prefix = "  from ";
const std::string nearest_prefix = "near ";

vntest::message_image traceback_messages() {
    vntest::message_image m;
    m.text(vn::st_array_bounds & vn::status_message_mask, bound_text);
    auto fragment = [&](mf::fragment f, const std::string &t) { m.text(mf::fragment_records[f].record, t); };
    fragment(mf::frag_traceback_first, first_prefix);
    fragment(mf::frag_traceback_next, next_prefix);
    fragment(mf::frag_nearest, nearest_prefix);
    fragment(mf::frag_line, " at line ");
    fragment(mf::frag_line_of, " of ");
    return m;
}

struct walk_result {
    vntest::run_result run;
    uintptr_t routine_address;  // TB_INNER in the child
};

walk_result run_walk(walk_mode mode, const char *announce) {
    vntest::temp_dir dir;
    traceback_messages().write(dir.file("vuno.eer"));
    vntest::run_result r = vntest::run_in("walk", dir.path, vntest::no_path, {std::to_string(int(mode)), announce});
    return {r, uintptr_t(std::stoull(vntest::read_file(dir.file("routine_address"))))};
}

// The line of a module without names as the last line of a report: with
// the closing ".\r\n" it reaches 79 columns, and is cut at its last blank.
std::string map_file_last_line(const std::string &path, uintptr_t a) {
    char address[24];
    std::snprintf(address, sizeof address, "%08" PRIXPTR, a);
    std::string line = "Try locating a routine in the .MAP file for " + path + " which contains address " + address;
    line += ".\r\n";
    if (line.size() >= 79) line.insert(line.rfind(' ', 79 - 1), "\r\n");
    return line;
}

const std::string located_head = bound_text + ".\r\n at line 12 of A.F90";
const std::string chain_tail = "\r\n" + next_prefix + "TB_MIDDLE\r\n" + next_prefix + "_vn_main.\r\n";

// The expected output; in it, "@" stands for the child's TB_INNER address.
struct walk_case {
    const char *what;
    walk_mode mode;
    const char *announce;
    std::string expected;
};

constexpr const char child_address[] = "@";

TEST(Traceback, RealWalks) {
#ifdef _WIN32
    // Without an unwinder the walk ends with the routine of the site.
    const std::string unframed_tail = ".\r\n";
#else
    const std::string unframed_tail = "\r\n" + chain_tail;
#endif
    const walk_case cases[] = {
        {"a located error: names up to _vn_main, an empty line for the library routine", located_error,
         registered, located_head + "\r\n" + first_prefix + "TB_INNER\r\n" + chain_tail},
        {"called from _vn_main: two lines", located_from_main, registered,
         located_head + "\r\n" + first_prefix + "TB_INNER\r\n" + next_prefix + "_vn_main.\r\n"},
        {"no module registered: the closing line alone", located_error, "none", located_head + ".\r\n"},
        {"a site without a frame: the nearest name", unframed_error, registered,
         bound_text + "\r\n" + first_prefix + nearest_prefix + "TB_INNER" + unframed_tail},
        {"a module without a file: where to look the address up", frame_only_error, fileless,
         bound_text + "\r\n" + child_address},
        {"a module without a file and a line given: no line for it", located_error, fileless,
         located_head + ".\r\n"},
    };
    for (const walk_case &c : cases) {
        walk_result r = run_walk(c.mode, c.announce);
        std::string expected = c.expected;
        size_t at = expected.find(child_address);
        if (at != std::string::npos) expected.replace(at, 1, map_file_last_line("", r.routine_address));
        EXPECT_EQ(r.run.code, 4) << c.what;
        EXPECT_EQ(r.run.out, expected) << c.what;
    }
}

// ---- the module table

TEST(Traceback, ModuleOfAnAddress) {
    struct announced {
        uintptr_t handle, base;
    };
    const announced table[] = {{1, 0x1000}, {2, 0x5000}, {3, 0x3000}, {4, 0x5000}};
    for (const announced &a : table) _vn_newmodule(a.handle, a.base);
    const std::pair<uintptr_t, uintptr_t> cases[] = {
        {0x1001, 1}, {0x2FFF, 1}, {0x3000, 1}, {0x3001, 3}, {0x5001, 4}, {0x90000, 4}, {0x1000, 0}, {0, 0},
    };
    for (const auto &[address, handle] : cases) {
        vn::module_entry e{};
        EXPECT_EQ(vn::module_of(vn::modules, address, e), handle != 0) << address;
        if (handle) EXPECT_EQ(e.handle, handle) << address;
    }
}

TEST(Traceback, ModuleTableGrowsBy16) {
    for (uintptr_t i = 1; i <= 40; ++i) _vn_newmodule(i, i * 0x1000);
    EXPECT_EQ(vn::modules.count, 40u);
    EXPECT_EQ(vn::modules.capacity, 48u);
    vn::module_entry e{};
    ASSERT_TRUE(vn::module_of(vn::modules, 0x27001, e));
    EXPECT_EQ(e.handle, 39u);
    vn::free_modules(vn::modules);
    EXPECT_EQ(vn::modules.count, 0u);
    EXPECT_FALSE(vn::module_of(vn::modules, 0x27001, e));
}

// ---- the call before a return address

// Code and frame words laid out in one buffer: the call ends at `ret`.
struct code_image {
    alignas(16) uint8_t bytes[256] = {};
    uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(bytes) + offset; }
    void put(size_t offset, std::initializer_list<uint8_t> b) { std::memcpy(bytes + offset, b.begin(), b.size()); }
    void disp32(size_t offset, int32_t d) { std::memcpy(bytes + offset, &d, 4); }
    void word(size_t offset, uintptr_t w) { std::memcpy(bytes + offset, &w, sizeof w); }
};

constexpr size_t ret = 64;
constexpr size_t routine = 128;
constexpr size_t thunk = 160;
constexpr size_t slot = 192;
constexpr size_t frame = 224;

TEST(Traceback, CalledRoutine) {
    const uintptr_t routine_address = 0x12345670;
    struct decode_case {
        const char *what;
        void (*lay_out)(code_image &);
        bool with_frame;
        uintptr_t expected;  // 0, the routine in the buffer (1), or routine_address
    };
    const decode_case cases[] = {
        {"call rel32", [](code_image &c) { c.put(ret - 5, {0xE8}); c.disp32(ret - 4, int32_t(routine - ret)); }, false, 1},
        {"call rel32 to an import thunk",
         [](code_image &c) {
             c.put(ret - 5, {0xE8});
             c.disp32(ret - 4, int32_t(thunk - ret));
             c.put(thunk, {0xFF, 0x25});
#if defined(__x86_64__)
             c.disp32(thunk + 2, int32_t(slot - (thunk + 6)));
#else
             c.disp32(thunk + 2, int32_t(c.at(slot)));
#endif
             c.word(slot, routine_address);
         },
         false, routine_address},
        {"call [frame + disp32]",
         [](code_image &c) { c.put(ret - 6, {0xFF, 0x95}); c.disp32(ret - 4, -16); c.word(frame - 16, routine_address); },
         true, routine_address},
        {"call [frame + disp8]",
         [](code_image &c) { c.put(ret - 3, {0xFF, 0x55, 0xF8}); c.word(frame - 8, routine_address); }, true,
         routine_address},
        {"call [frame + disp32] without the caller's frame",
         [](code_image &c) { c.put(ret - 6, {0xFF, 0x95}); c.disp32(ret - 4, -16); c.word(frame - 16, routine_address); },
         false, 0},
        {"call register", [](code_image &c) { c.put(ret - 2, {0xFF, 0xD0}); }, true, 0},
    };
    for (const decode_case &c : cases) {
        code_image image;
        c.lay_out(image);
        uintptr_t expected = c.expected == 1 ? image.at(routine) : c.expected;
        EXPECT_EQ(vn::host::called_routine(image.at(ret), c.with_frame ? image.at(frame) : 0), expected) << c.what;
    }
    EXPECT_EQ(vn::host::called_routine(0, 0), 0u);
}

} // namespace
