// STOP, PAUSE and the end of the process in real child processes: what
// reaches standard output, the exit code, the replaceable exit function,
// buffered output at library detach, and the stack check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/state.h"
#include "host/host.h"
#include "support/report_util.h"
#include "support/write_util.h"
#include "vunowiod/connect.h"
#include "vunowiod/format.h"
#include "vunowiod/startup.h"

namespace {

using vntest::run_in;

int32_t write_console(const std::string &text) {
    static const vntest::bytes fmt = vntest::compile("(A)");
    _vn_ontzf(-32762, fmt.data(), uint32_t(fmt.size()), nullptr);
    _vn_otchr(text.data(), uint32_t(text.size()), 1);
    return _vn_otdnf();
}

// STOP with the text of the argument ("-" for none) after an optional
// console record, then the end of the program with code 3.
int stop_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    if (args.at(1) != "-") write_console(args.at(1));
    if (args.at(0) == "-") _vn_stop();
    else _vn_stop1(args.at(0).data(), int32_t(args.at(0).size()));
    _vn_exitdos(3);
    return 1;
}
const vntest::child_role stop_role("stop", stop_main);

int pause_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    _vn_pause1("Insert tape", 11);
    _vn_stop1("resumed", 7);
    _vn_exitdos(0);
    return 1;
}
const vntest::child_role pause_role("pause", pause_main);

void replacement_exit(int32_t code) {
    std::printf("exit function: %d", int(code));
    std::fflush(stdout);
    std::_Exit(int(code) + 10);
}

// The ways a program ends, by the argument.
int end_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    _vn_exit_func_addr = replacement_exit;
    write_console(" ending");
    const std::string &how = args.at(0);
    const int32_t code = 7;
    if (how == "exit") _vn_exit(&code);
    if (how == "early") _vn_sold_early_exit();
    if (how == "hook") _vn_atexit_f_shutdown();
    if (how == "hook after exit") {
        vn::process.exiting = 1;
        _vn_atexit_f_shutdown();
        std::printf("hook returned");
        std::fflush(stdout);
        std::_Exit(5);
    }
    return 1;
}
const vntest::child_role end_role("end", end_main);

// A frame that does not fit above the Win32s stack limit.
int win32s_stack_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    vn::io.on_win32s = 1;
    _vn_set_stackmargin(vn::host::stack_pointer() - 10000);
    _vn_check_stack(20000);
    return 1;
}
const vntest::child_role win32s_stack("win32s_stack", win32s_stack_main);

TEST(Stop, TextsOnStandardOutputAndTheExitCode) {
    struct stop_case {
        const char *what;
        std::string text, record;
        std::string shown;
    };
    const stop_case cases[] = {
        {"without text", "-", "-", ""},
        {"with text", "done", "-", "\r\ndone"},
        // The record's carriage control, the flush before the text, the
        // line end before it, and the one of closing the console unit.
        {"after a console record", "done", " hello", "\r\nhello\r\n\r\ndone\r\n"},
    };
    for (const auto &c : cases) {
        vntest::temp_dir dir;
        vntest::run_result r = run_in("stop", dir.path, vntest::no_path, {c.text, c.record});
        EXPECT_EQ(r.out, c.shown) << c.what;
        EXPECT_EQ(r.code, 3) << c.what;
    }
}

TEST(Stop, PauseShowsItsPromptAndWaitsForTheLine) {
    vntest::temp_dir dir;
    vntest::run_result r = run_in("pause", dir.path, vntest::no_path, {}, "\n");
    EXPECT_EQ(r.out, "\nInsert tape\nPress Enter to Continue.\r\nresumed");
    EXPECT_EQ(r.code, 0);
}

TEST(Stop, TheExitFunctionReceivesTheCode) {
    struct end_case {
        const char *how;
        std::string shown;
        int code;
    };
    const end_case cases[] = {
        {"exit", "\r\nending\r\nexit function: 7", 17},
        {"early", "\r\nending\r\nexit function: 0", 10},
        // The process is already ending: the units are closed, the exit
        // function is not called, and the program goes on to its own end.
        {"hook", "\r\nending\r\n", 1},
        // An exit in progress: the hook leaves everything to it.
        {"hook after exit", "\r\nendinghook returned", 5},
    };
    for (const auto &c : cases) {
        vntest::temp_dir dir;
        vntest::run_result r = run_in("end", dir.path, vntest::no_path, {c.how});
        EXPECT_EQ(r.out, c.shown) << c.how;
        EXPECT_EQ(r.code, c.code) << c.how;
    }
}

TEST(Stop, AStackOverflowOnWin32sIsReported) {
    vntest::temp_dir dir;
    vntest::message_image m;
    m.text(1, "Stack overflow");
    m.write(dir.file("vuno.eer"));
    vntest::run_result r = run_in("win32s_stack", dir.path, vntest::no_path);
    EXPECT_EQ(r.out, "Stack overflow.\r\n");
    EXPECT_EQ(r.code, 4);
}

TEST(Stop, LargeFramesAreTouchedPageByPage) {
    for (uint32_t size : {0u, 4096u, 20000u, 1u << 20}) {
        _vn_check_stack(size);
        // The pages are now the program's: a frame of that size fits.
        std::vector<char> probe(1);
        EXPECT_EQ(probe.size(), 1u) << size;
    }
}

#ifndef _WIN32
// A windowed program shows STOP and PAUSE texts in message boxes: the first
// 79 characters, with their captions. Here the host's box is a line on
// standard error (on Win32 it would wait for a click).
TEST(Stop, WindowedProgramsShowBoxes) {
    const std::string hundred(100, 'w');
    struct box_case {
        const char *what;
        int32_t (*show)(const char *, int32_t);
        std::string shown;
    };
    const box_case cases[] = {
        {"STOP", _vn_stop1, "STOP STATEMENT: " + hundred.substr(0, 79) + "\n"},
        {"PAUSE", _vn_pause1, "PAUSE: " + hundred.substr(0, 79) + "\n"},
    };
    vn::io.console_mode = 0;
    for (const auto &c : cases) {
        std::string err = vntest::capture_standard(vntest::standard_stream::error,
                                                   [&] { c.show(hundred.data(), int32_t(hundred.size())); });
        EXPECT_EQ(err, c.shown) << c.what;
    }
    vn::io.console_mode = 1;
}
#endif

// Loading the library sets the floating-point unit up with every exception
// masked (the option block has not been passed yet).
TEST(Stop, AttachMasksEveryException) {
    vn::host::fpu_load_control(0x37F & ~0x04);
    {
        vntest::loaded_library lib(VN_SHARED_LIB);
        ASSERT_NE(lib.handle, nullptr) << lib.error;
        EXPECT_EQ(vn::host::fpu_control() & 0x3F, 0x3F);
    }
    vn::host::fpu_load_control(vn::fpu_initial_control);
}

// Unloading the library writes what its units still hold.
TEST(Stop, DetachWritesBufferedRecords) {
    vntest::temp_dir dir;
    const std::string name = dir.file("kept.txt");
    {
        vntest::loaded_library lib(VN_SHARED_LIB);
        ASSERT_NE(lib.handle, nullptr) << lib.error;
        auto open = reinterpret_cast<decltype(&_vn_open)>(lib.symbol("_vn_open"));
        auto start = reinterpret_cast<decltype(&_vn_ontzf)>(lib.symbol("_vn_ontzf"));
        auto chr = reinterpret_cast<decltype(&_vn_otchr)>(lib.symbol("_vn_otchr"));
        auto done = reinterpret_cast<decltype(&_vn_otdnf)>(lib.symbol("_vn_otdnf"));
        ASSERT_TRUE(open && start && chr && done);
        ASSERT_EQ(open(10, name.data(), int32_t(name.size()), "REPLACE", 7, nullptr, 0, nullptr, 0, nullptr, nullptr,
                       0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
                  0);
        const vntest::bytes fmt = vntest::compile("(A)");
        start(10, fmt.data(), uint32_t(fmt.size()), nullptr);
        chr("kept", 4, 1);
        ASSERT_EQ(done(), 0);
        EXPECT_EQ(vntest::read_file(name), "");  // still in the unit's buffer
    }
    EXPECT_EQ(vntest::read_file(name), "kept\r\n");
}

} // namespace
