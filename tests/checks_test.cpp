// The check entries, the intrinsic errors and the status hand-over in real
// child processes (the report and exit code 4 each), and the allocation
// that ends the program on failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/report_util.h"
#include "vunowiod/allocate.h"
#include "vunowiod/checks.h"
#include "vunowiod/errors.h"
#include "vunowiod/heap.h"

namespace {

using vntest::run_in;
namespace mf = vn::msgfile;

// A writable array, since the located entries take a plain char pointer that a string literal
// cannot convert to.
char a_f90[] = "A.F90";

// Each row sets exactly one of the two function pointers and leaves the other null; check_main and
// the expected text both branch on located. The name serves only to label a failed expectation,
// which matters where several entries share a message, such as 39.
struct check_entry {
    const char *name;
    void (*located)(int32_t, char *);
    void (*unlocated)();
    int32_t message;
};

// The parent passes a row's index as text and the child looks it up in this same table, so rows
// may be added or reordered freely.
const check_entry entries[] = {
    {"_vn_altreta", _vn_altreta, nullptr, 13},
    {"_vn_subbnda", _vn_subbnda, nullptr, 14},
    {"_vn_refbnda", _vn_refbnda, nullptr, 15},
    {"_vn_doinc0a", _vn_doinc0a, nullptr, 18},
    {"_vn_negdima", _vn_negdima, nullptr, 19},
    {"_vn_ptr_asgn_len_error", _vn_ptr_asgn_len_error, nullptr, 205},
    {"_vn_shape_error", _vn_shape_error, nullptr, 209},
    {"_vn_assign_goto_error", _vn_assign_goto_error, nullptr, 210},
    {"_vncabs_error", nullptr, _vncabs_error, 20},
    {"_vnsqrt_error", nullptr, _vnsqrt_error, 21},
    {"_vncsqrt_error", nullptr, _vncsqrt_error, 21},
    {"_vnlog_error", nullptr, _vnlog_error, 24},
    {"_vnclog_error", nullptr, _vnclog_error, 24},
    {"_vnlog10_error", nullptr, _vnlog10_error, 25},
    {"_vncexp_error", nullptr, _vncexp_error, 26},
    {"_vnexp_error", nullptr, _vnexp_error, 27},
    {"_vnpower_error", nullptr, _vnpower_error, 27},
    {"_vncsin_error", nullptr, _vncsin_error, 28},
    {"_vnccos_error", nullptr, _vnccos_error, 29},
    {"_vncosh_error", nullptr, _vncosh_error, 32},
    {"_vnsinh_error", nullptr, _vnsinh_error, 33},
    {"_vnasin_error", nullptr, _vnasin_error, 34},
    {"_vnacos_error", nullptr, _vnacos_error, 35},
    {"_vnc_div_c_error", nullptr, _vnc_div_c_error, 39},
    {"_vnz_div_z_error", nullptr, _vnz_div_z_error, 39},
    {"_vnrc_div_error", nullptr, _vnrc_div_error, 39},
    {"_vndz_div_error", nullptr, _vndz_div_error, 39},
    {"_vn_fmalloc_error", nullptr, _vn_fmalloc_error, 16},
    {"_vn_vect_len_error", nullptr, _vn_vect_len_error, 192},
};

int check_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    // The argument is the row index: "9" selects _vnsqrt_error, which has no location.
    const check_entry &e = entries[std::atoi(args.at(0).c_str())];
    if (e.located) e.located(120, a_f90);
    else e.unlocated();
    // Reached only if the entry returned. The parent expects 4, so an entry that fails to end the
    // process is caught by its exit code.
    return 1;
}
const vntest::child_role check_role("check", check_main);

// Other reporting calls, by name.
int call_main(const std::vector<std::string> &a) {
    // The strings compared below must match those in the cases of OtherReports exactly; one that
    // matches nothing falls through to exit code 1.
    std::vector<std::string> args = vntest::enter_child(a);
    const std::string &what = args.at(0);
    if (what == "ioerr 0") {
        _vn_ioerr(0);
        // Status 0 is no error, so both calls must return. The printed value and exit code 0 prove
        // that the child got this far.
        std::printf("%d", int(_vn_io_emit_err(0)));
        return 0;
    }
    if (what == "ioerr -1") _vn_ioerr(-1);
    if (what == "ioerr -2") _vn_ioerr(-2);
    if (what == "ioerr 16516") _vn_ioerr(16516);
    if (what == "intrin_error") _vn_intrin_error(25);
    if (what == "exception") _vn_exception(27, 0x1234, 0);
    if (what == "absolute") _vn_absolute_error(21);
    if (what == "rt_io_error") _vn_rt_io_error(-1, 0, 0);
    if (what == "located intrinsic") {
        _vn_intrin_stat(37, a_f90);
        _vnsqrt_error();
    }
    if (what == "cleared intrinsic") {
        _vn_intrin_stat(37, a_f90);
        // Must drop the location just stored, so the report is expected to hold the message alone.
        _vn_clear_intrin_stat();
        _vnsqrt_error();
    }
    if (what == "fcalloc") _vn_fcalloc();
    if (what == "fmalloc huge") _vn_fmalloc(0xFFFFFFF0u);
    // The 8-byte block comes first so that the failure happens while growing an existing block,
    // not in a fresh allocation.
    if (what == "frealloc huge") _vn_frealloc(_vn_fmalloc(8), 0xFFFFFFF0u);
    return 1;
}
const vntest::child_role call_role("call", call_main);

// Every message's text names its number, so that a report shows which one it is.
std::string text_of(int32_t message) { return "Message " + std::to_string(message) + ".\r\n"; }

// Mirrors the pieces with_file stores: message 257, the line, message 256, then the file name.
std::string at_line(int line) { return "At line " + std::to_string(line) + " of A.F90.\r\n"; }

std::string with_file(const std::string &role, const std::vector<std::string> &args, int &code) {
    // Must outlive the child, which runs in this directory and finds the message file there.
    vntest::temp_dir dir;
    vntest::message_image m;
    for (uint32_t n = 1; n <= mf::last_message; ++n) m.text(n, "Message " + std::to_string(n));
    // Set after the loop so that these two hold the wording at_line expects, whether or not the
    // loop reached their numbers.
    m.text(257, "At line ");
    m.text(256, " of ");
    m.write(dir.file("vuno.eer"));
    vntest::run_result r = run_in(role, dir.path, vntest::no_path, args);
    code = r.code;
    return r.out;
}

TEST(Checks, EveryEntryReportsItsMessage) {
    for (size_t i = 0; i < std::size(entries); ++i) {
        const check_entry &e = entries[i];
        int code = 0;
        // A fresh child for each entry, because a reporting call ends its process.
        std::string out = with_file("check", {std::to_string(i)}, code);
        std::string expected = e.located ? text_of(e.message) + at_line(120) : text_of(e.message);
        EXPECT_EQ(out, expected) << e.name;
        EXPECT_EQ(code, 4) << e.name;
    }
}

TEST(Checks, OtherReports) {
    struct call_case {
        const char *what;
        std::string shown;
        int code;
    };
    const call_case cases[] = {
        {"ioerr 0", "0", 0},
        {"ioerr -1", text_of(93), 4},
        {"ioerr -2", text_of(92), 4},
        {"ioerr 16516", text_of(132), 4},  // no unit in error: no FILE=
        {"intrin_error", text_of(25), 4},
        {"exception", text_of(27), 4},
        {"absolute", text_of(21), 4},
        {"rt_io_error", text_of(93), 4},
        {"located intrinsic", text_of(21) + at_line(37), 4},
        {"cleared intrinsic", text_of(21), 4},
        {"fcalloc", text_of(16), 4},
        {"fmalloc huge", text_of(16), 4},
        {"frealloc huge", text_of(16), 4},
    };
    for (const auto &c : cases) {
        int code = 0;
        EXPECT_EQ(with_file("call", {c.what}, code), c.shown) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
}

TEST(Checks, AllocationThatEndsTheProgramOnFailure) {
    // The marker for a zero-size block: all bits set, distinct from null and never to be
    // dereferenced. Freeing it, or null, must simply return.
    void *const empty = reinterpret_cast<void *>(~uintptr_t(0));
    EXPECT_EQ(_vn_fmalloc(0), empty);
    _vn_ffree(empty);
    _vn_ffree(nullptr);
    void *p = _vn_fmalloc(10);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p, empty);
    std::memset(p, 'a', 10);
    // Resizing to zero yields the marker but does not release p, so p stays valid for the read and
    // the resize that follow.
    EXPECT_EQ(_vn_frealloc(p, 0), empty);
    EXPECT_EQ(static_cast<char *>(p)[9], 'a');  // still allocated
    // Takes over p, which must not be used or freed afterwards. Index 9 is the last of the 10
    // bytes filled, so it shows that the whole old content was kept.
    void *q = _vn_frealloc(p, 100);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(static_cast<char *>(q)[9], 'a');
    // Resizing the marker acts as a new allocation.
    void *r = _vn_frealloc(empty, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, empty);
    EXPECT_EQ(_vn_frealloc(nullptr, 0), empty);
    _vn_ffree(q);
    _vn_ffree(r);
}

} // namespace
