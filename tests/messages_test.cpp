// The message buffer and where messages go: standard output in a console
// program, standard error (the host's message box) in a windowed one.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <string>

#include "core/state.h"
#include "host/host.h"
#include "support/test_util.h"
#include "vunowiod/messages.h"
#ifndef _WIN32
#include "host/posix/fd.h"
#endif

namespace {

std::string captured(vntest::standard_stream which, const std::function<void()> &run) {
    return vntest::capture_standard(which, run);
}
constexpr auto standard_output = vntest::standard_stream::output;

// These globals are shared by the tests and not put back at their end. Each test that expects
// console output calls this first, or it could inherit windowed mode or a handle that an earlier
// test has closed.
void console_program() {
    vn::io.console_mode = 1;
    vn::io.have_console = 1;
    vn::io.std_out = 0;  // the host's standard output
}

// Both texts have static storage, so the lambdas below can use them without a capture, and 300
// characters exceed either limit of the buffer.
const std::string long_text(300, 'x');
const std::string c_text = std::string(300, 'c');

// build only emits; the loop in the test finishes the message, and shown is what must then appear
// on standard output.
struct cut_case {
    const char *what;
    std::function<void()> build;
    std::string shown;
};

// The two kinds of text share one buffer but stop at different fill levels. After 255 characters
// Fortran text adds nothing, while C text still has room for one, so "XYZ" leaves just its "X".
// After 250 characters a Fortran text of ten is cut to five.
TEST(Messages, BufferCutsAt255ForFortranTextAnd256ForCText) {
    const std::string f255(255, 'f');
    const cut_case cases[] = {
        {"Fortran text of 300", [] { _vn_emit_message_string_f(long_text.data(), 300); }, std::string(255, 'x')},
        {"C text of 300", [] { _vn_emit_message_string_c(c_text.c_str()); }, std::string(256, 'c')},
        {"pieces",
         [] {
             // Fortran text is taken by its length, here 8 with the trailing blank, and C text up
             // to its NUL. Pieces of both kinds join in the order of the calls.
             _vn_emit_message_string_f("Error # ", 8);
             _vn_emit_message_string_c("104");
             _vn_emit_message_string_f("\r\n", 2);
         },
         "Error # 104\r\n"},
        {"Fortran text after 255",
         [&] {
             _vn_emit_message_string_f(f255.data(), 255);
             _vn_emit_message_string_f("XYZ", 3);
         },
         f255},
        {"C text after 255",
         [&] {
             _vn_emit_message_string_f(f255.data(), 255);
             _vn_emit_message_string_c("XYZ");
         },
         f255 + "X"},
        {"anything after 256",
         [] {
             _vn_emit_message_string_c(c_text.c_str());
             _vn_emit_message_string_c("A");
             _vn_emit_message_string_f("B", 1);
         },
         std::string(256, 'c')},
        {"Fortran text cut to the room left",
         [] {
             _vn_emit_message_string_f(long_text.data(), 250);
             _vn_emit_message_string_f("0123456789", 10);
         },
         std::string(250, 'x') + "01234"},
        {"negative and null", [] {
             // A negative length or a null text adds nothing and does not disturb the buffer: the
             // "ok" that follows is still shown.
             _vn_emit_message_string_f("ABC", -1);
             _vn_emit_message_string_f(nullptr, 3);
             _vn_emit_message_string_c(nullptr);
             _vn_emit_message_string_f("ok", 2);
         },
         "ok"},
    };
    console_program();
    for (const auto &c : cases) {
        // Finishing inside the capture both shows the text and empties the buffer, so the next
        // case starts from nothing.
        std::string out = captured(standard_output, [&] {
            c.build();
            _vn_finish_message();
        });
        EXPECT_EQ(out, c.shown) << c.what;
    }
}

// The second finish has nothing to show. If the first left its text behind, the 255 characters
// would appear again and "second" would find little or no room.
TEST(Messages, FinishEmptiesTheBuffer) {
    console_program();
    std::string out = captured(standard_output, [] {
        _vn_emit_message_string_f(long_text.data(), 300);
        _vn_finish_message();
        _vn_finish_message();
        _vn_emit_message_string_c("second");
        _vn_finish_message();
    });
    EXPECT_EQ(out, std::string(255, 'x') + "second");
}

TEST(Messages, ConsoleUsesTheRecordedStandardOutput) {
    console_program();
    vntest::temp_dir dir;
    using namespace vn::host;
    open_result file = open_file(dir.file("std_out").c_str(), file_access::read_write, file_share::read_write,
                                 file_disposition::create_anew, false);
    ASSERT_NE(file.h, 0);
    vn::io.std_out = file.h;
    // The capture watches the process's own standard output, which must stay empty while the text
    // goes to the handle recorded in std_out.
    std::string on_fd1 = captured(standard_output, [] {
        _vn_emit_message_string_c("to the handle");
        _vn_finish_message();
    });
    close_file(file.h);
    EXPECT_EQ(on_fd1, "");
    EXPECT_EQ(vntest::read_file(dir.file("std_out")), "to the handle");
}

// The POSIX host shows a message box as its caption and text on standard
// error. The Win32 host shows a real one, which no test can read and which
// would wait for a person: the windowed cases are POSIX tests.
#ifndef _WIN32
TEST(Messages, WindowedProgramShowsAnErrorBox) {
    vn::io.console_mode = 0;
    std::string out;
    // The captures are nested so that one message is observed on both streams: the inner one takes
    // standard output, the outer one standard error.
    std::string err = captured(vntest::standard_stream::error, [&] {
        out = captured(standard_output, [] {
            _vn_emit_message_string_c(c_text.c_str());
            _vn_finish_message();
        });
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "ERROR: " + std::string(256, 'c') + "\n");
}
#endif

TEST(Messages, DisplayShowsAtMost79Characters) {
    console_program();
    int32_t result = 0;
    // In console mode the result is the number of characters shown, 79 of the 100 asked for. The
    // notice below is exactly 40 characters long and passes uncut.
    std::string out = captured(standard_output, [&] { result = _vn_display(long_text.data(), 100); });
    EXPECT_EQ(out, std::string(79, 'x'));
    EXPECT_EQ(result, 79);
    const char notice[] = "<-- Illegal list-directed input, re-type";
    out = captured(standard_output, [&] { _vn_display(notice, 40); });
    EXPECT_EQ(out, notice);
    // A negative length counts as zero: nothing is written and the result is 0.
    out = captured(standard_output, [&] { result = _vn_display(notice, -5); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(result, 0);

#ifndef _WIN32
    // The cut to 79 holds for the box as well, but the result is now the answer of the box, 1, and
    // not a count.
    vn::io.console_mode = 0;
    std::string err = captured(vntest::standard_stream::error, [&] { result = _vn_display(long_text.data(), 100); });
    EXPECT_EQ(err, std::string(79, 'x') + "\n");  // no caption
    EXPECT_EQ(result, 1);
#endif
}

// The console form drops the caption and returns the characters written, 5 for "Hello"; the
// windowed form shows the caption and returns the button.
TEST(Messages, MessageBoxInConsoleModeWritesOnlyTheText) {
    console_program();
    int32_t result = 0;
    std::string out = captured(standard_output, [&] { result = _vn_MessageBox(nullptr, "Hello", "PAUSE", 0); });
    EXPECT_EQ(out, "Hello");
    EXPECT_EQ(result, 5);

#ifndef _WIN32
    vn::io.console_mode = 0;
    std::string err = captured(vntest::standard_stream::error, [&] { result = _vn_MessageBox(nullptr, "Hello", "PAUSE", 0); });
    EXPECT_EQ(err, "PAUSE: Hello\n");
    EXPECT_EQ(result, 1);  // IDOK
#endif
}

// The POSIX host's descriptors; the Win32 host's handles and pipes are
// tested in win32/host_win32_test.cpp.
#ifndef _WIN32
TEST(Messages, StandardHandlesAreTheOpenDescriptors) {
    EXPECT_EQ(vn::host::std_handle(vn::host::std_stream::error), vn::host::handle_of(STDERR_FILENO));
    EXPECT_TRUE(vn::host::alloc_console());
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Despite the function's name a pipe counts as a character device here; a regular file does
    // not.
    EXPECT_TRUE(vn::host::is_char_device(vn::host::handle_of(pipe_fds[0])));
    vntest::temp_dir dir;
    vntest::write_file(dir.file("plain"), "x");
    int file = open(dir.file("plain").c_str(), O_RDONLY);
    EXPECT_FALSE(vn::host::is_char_device(vn::host::handle_of(file)));
    close(file);

    // A process started without a standard output has no handle for it and
    // no console to make: startup_test.cpp starts one.

    // A write larger than the pipe holds arrives whole, in several pieces.
    const std::string big(200000, 'p');
    std::string got;
    // The writer needs a process of its own. A write of 200000 bytes blocks once the pipe is full,
    // and in a single process nobody would be left to read.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipe_fds[0]);
        // _exit leaves without running the exit handlers or flushing the stdio buffers copied from
        // the parent. The exit status carries the comparison back, since a failed expectation in
        // the child would not reach the parent's results.
        _exit(vn::host::write(vn::host::handle_of(pipe_fds[1]), big.data(), uint32_t(big.size())) ==
                      int32_t(big.size()) ? 0 : 1);
    }
    // The parent gives up its copy of the write end; while it stayed open, the read loop would
    // never see the end of the data.
    close(pipe_fds[1]);
    char chunk[4096];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, size_t(n));
    close(pipe_fds[0]);
    int st = 0;
    // Waiting comes after the pipe is drained. Before that, parent and child would wait for each
    // other.
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_EQ(got, big);
}

TEST(Messages, ConsoleWriteFailureIsReported) {
    console_program();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    // A descriptor open for reading only cannot be written.
    vn::io.std_out = vn::host::handle_of(fds[0]);
    // The result is -1 in place of a character count. Writing to the read end fails with an error
    // code, whereas a write end without a reader would raise SIGPIPE. The null caption does no
    // harm, as console mode does not show one.
    EXPECT_EQ(_vn_MessageBox(nullptr, "lost", nullptr, 0), -1);
    close(fds[0]);
}
#endif

} // namespace
