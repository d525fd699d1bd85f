// Environment lookups and the argument text of the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/test_util.h"
#include "vunowiod/environment.h"

namespace {

// A Fortran variable with guard bytes after its length.
struct fortran_var {
    explicit fortran_var(size_t len = 32) : bytes(len + 16, '#') {}
    std::string bytes;
    std::string first(size_t n) const { return bytes.substr(0, n); }
    bool untouched_from(size_t at) const { return bytes.find_first_not_of('#', at) == std::string::npos; }
};

std::string getcl(int32_t len) {
    fortran_var v{size_t(len)};
    EXPECT_EQ(_vn_getcl(v.bytes.data(), len), v.bytes.data());
    EXPECT_TRUE(v.untouched_from(size_t(len)));
    return v.first(size_t(len));
}

TEST(Environment, GetenvAnswersInItsBuffer) {
    vntest::set_env("VN_TEST_COLOR", "blue");
    vntest::set_env("VN_TEST_EMPTY", "");
    vntest::unset_env("VN_TEST_MISSING");
    char *value = _vn_getenv("VN_TEST_COLOR");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "blue");
    EXPECT_EQ(_vn_getenv("VN_TEST_MISSING"), value);  // the same buffer, now empty
    EXPECT_STREQ(value, "");
    EXPECT_STREQ(_vn_getenv("VN_TEST_EMPTY"), "");
    EXPECT_STREQ(_vn_getenv(nullptr), "");
}

TEST(Environment, GetenvRefusesValuesOf256OrMore) {
    vntest::set_env("VN_TEST_LONG", std::string(255, 'v').c_str());
    ASSERT_NE(_vn_getenv("VN_TEST_LONG"), nullptr);
    EXPECT_EQ(std::string(_vn_getenv("VN_TEST_LONG")), std::string(255, 'v'));
    vntest::set_env("VN_TEST_LONG", std::string(256, 'v').c_str());
    EXPECT_EQ(_vn_getenv("VN_TEST_LONG"), nullptr);
    vntest::set_env("VN_TEST_LONG", std::string(5000, 'v').c_str());
    EXPECT_EQ(_vn_getenv("VN_TEST_LONG"), nullptr);
}

struct size_case {
    const char *what;
    std::string name;
    int32_t want;  // the value's length
};

TEST(Environment, FortranNamesAreTrimmedAndLimited) {
    const std::string long_name(255, 'N');
    vntest::set_env("VN_TEST_TEN", "0123456789");
    vntest::set_env(long_name.c_str(), "long-named");
    vntest::set_env("VN_TEST_EQ", "A=B");
    const size_case cases[] = {
        {"plain", "VN_TEST_TEN", 10},
        {"trailing blanks", "VN_TEST_TEN    ", 10},
        {"leading blank", " VN_TEST_TEN", 0},
#ifndef _WIN32
        {"case matters", "vn_test_ten", 0},  // Win32's names ignore case
#endif
        {"missing", "VN_TEST_NONE", 0},
        {"empty", "", 0},
        {"255 characters", long_name, 10},
        {"255 and 45 blanks", long_name + std::string(45, ' '), 10},
        {"257th not blank", long_name + " X" + std::string(43, ' '), 0},
        {"256th not blank", long_name + "X" + std::string(44, ' '), 0},
        {"256 characters", long_name + "X", 0},
        {"NUL inside", std::string("VN_TEST_TEN\0X", 13), 0},
        {"equals sign", "VN_TEST_EQ=A", 0},  // would read as VN_TEST_EQ's tail
    };
    for (const auto &c : cases) EXPECT_EQ(_vn_get_env_size(c.name.data(), int32_t(c.name.size())), c.want) << c.what;
}

TEST(Environment, FortranValueIsBlankFilled) {
    vntest::set_env("VN_TEST_TEN", "0123456789");
    ASSERT_EQ(_vn_get_env_size("VN_TEST_TEN    ", 15), 10);
    struct copy_case {
        int32_t len;
        std::string want;
    };
    const copy_case cases[] = {{4, "0123"}, {10, "0123456789"}, {12, "0123456789  "}, {0, ""}, {-3, ""}};
    for (const auto &c : cases) {
        fortran_var v;
        _vn_get_env(v.bytes.data(), c.len);
        EXPECT_EQ(v.first(c.want.size()), c.want) << c.len;
        EXPECT_TRUE(v.untouched_from(c.want.size())) << c.len;
    }
}

TEST(Environment, FailedLookupEmptiesTheValue) {
    vntest::set_env("VN_TEST_TEN", "0123456789");
    vntest::set_env("VN_TEST_HUGE", std::string(300, 'h').c_str());
    const std::string bad_name = std::string(256, 'N') + "X" + std::string(43, ' ');
    const std::string names[] = {bad_name, "VN_TEST_HUGE", "VN_TEST_NONE", ""};
    for (const auto &name : names) {
        ASSERT_EQ(_vn_get_env_size("VN_TEST_TEN", 11), 10);
        EXPECT_EQ(_vn_get_env_size(name.data(), int32_t(name.size())), 0) << name.substr(0, 12);
        fortran_var v;
        _vn_get_env(v.bytes.data(), 6);
        EXPECT_EQ(v.first(6), "      ") << name.substr(0, 12);
    }
}

TEST(Environment, HostLookupFollowsTheWin32Convention) {
    vntest::set_env("VN_TEST_ABC", "abc");
    char buf[8] = "#######";
    EXPECT_EQ(vn::host::get_env("VN_TEST_ABC", buf, 4), 3u);  // fits with its NUL
    EXPECT_STREQ(buf, "abc");
    vntest::set_env("VN_TEST_ABC", "abcd");
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(vn::host::get_env("VN_TEST_ABC", buf, 4), 5u);  // the size needed
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(vn::host::get_env("VN_TEST_NONE", buf, 4), 0u);
    EXPECT_EQ(vn::host::get_env("", buf, 4), 0u);
    // NT 4.0: major 4, minor 0, not Win32s. (Win32 gives its own word.)
#ifndef _WIN32
    EXPECT_EQ(vn::host::version() & 0xFFFF, 4u);
#endif
    EXPECT_EQ(vn::host::version() >> 31, 0u);
}

TEST(CommandLine, EmptyUntilTaken) { EXPECT_EQ(getcl(8), std::string(8, ' ')); }

struct command_line_case {
    const char *line;
    std::string arguments;
};

TEST(CommandLine, ArgumentTextFollowsTheProgramName) {
    const std::string long_args(2000, 'a');
    const std::string long_line = "prog " + long_args;
    const command_line_case cases[] = {
        {"\"C:\\Program Files\\prog.exe\"  a b", "a b"},
        {"prog.exe", ""},
        {"prog abcdef", "abcdef"},
        {"prog   -x  y  ", "-x  y  "},
        {"prog    ", ""},
        {"prog\targ", ""},                        // only a blank ends the name
        {"\"unclosed quote a b", ""},             // the quote runs to the end
        {"\"quoted\"next a", "a"},                // the name goes on to the next blank
        {"", ""},
        {nullptr, ""},
        {long_line.c_str(), long_args.substr(0, 1023)},
    };
    for (const auto &c : cases) {
        vn::set_command_line_text(c.line);
        std::string want = c.arguments + std::string(1100 - c.arguments.size(), ' ');
        EXPECT_EQ(getcl(1100), want) << (c.line ? c.line : "(null)");
    }
}

TEST(CommandLine, GetclFillsOrCutsTheVariable) {
    vn::set_command_line_text("prog.exe");
    EXPECT_EQ(getcl(8), std::string(8, ' '));
    vn::set_command_line_text("prog abcdef");
    EXPECT_EQ(getcl(3), "abc");
    EXPECT_EQ(getcl(6), "abcdef");
    EXPECT_EQ(getcl(9), "abcdef   ");
    EXPECT_EQ(getcl(0), "");
    EXPECT_EQ(_vn_getcl(nullptr, 5), nullptr);
}

// A child started with known arguments: says what the library took from
// the real command line, the whole line first, then the argument text.
int command_line_role(const std::vector<std::string> &) {
    _vn_init_command_line();
    std::string args(300, '\0');
    _vn_getcl(args.data(), int32_t(args.size()));
    args.erase(args.find_last_not_of(' ') + 1);
    std::cout << vn::host::command_line() << "\n" << args << "\n";
    return 0;
}
const vntest::child_role command_line_child("command-line", command_line_role);

TEST(CommandLine, RealCommandLineIsQuotedAsOnWin32) {
    std::string exe = vntest::program_path();
    ASSERT_FALSE(exe.empty());
    ASSERT_EQ(exe.find(' '), std::string::npos) << "the test needs a path without blanks";
    vntest::child_process child("command-line",
                                {"plain", "two words", "say \"hi\"", "back\\slash\\", "dir name\\", "", "tail"});
    ASSERT_TRUE(child.started());
    const std::string arguments =
        "--vntest-child=command-line plain \"two words\" \"say \\\"hi\\\"\" back\\slash\\ \"dir name\\\\\" \"\" tail";
    EXPECT_EQ(child.receive(), exe + " " + arguments);
    EXPECT_EQ(child.receive(), arguments);
    EXPECT_EQ(child.wait(), 0);
}

// The words of a command line as a Win32 program's C runtime splits them:
// blanks and tabs outside quotes separate words; a quote opens or closes a
// quoted part; 2n backslashes before a quote stand for n backslashes and
// 2n+1 for n and a literal quote; other backslashes are themselves.
std::vector<std::string> split_as_on_win32(const std::string &line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return words;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            size_t backslashes = 0;
            for (; i < line.size() && line[i] == '\\'; ++i) ++backslashes;
            if (i < line.size() && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 0) continue;  // the quote opens or closes
                word += '"';
                ++i;
            } else if (backslashes) {
                word.append(backslashes, '\\');
            } else {
                word += line[i++];
            }
        }
        words.push_back(word);
    }
}

// Each argument comes back from the command line unchanged, and so does
// the argument after it, which a quote left open would swallow.
TEST(CommandLine, RealCommandLineReadsBackUnderWin32Rules) {
    const std::string exe = vntest::program_path();
    ASSERT_FALSE(exe.empty());
    ASSERT_EQ(exe.find(' '), std::string::npos) << "the test needs a path without blanks";
    const std::string role = "--vntest-child=command-line";
    const std::string arguments[] = {
        "a\\\"b",          // a backslash before a quote
        "a\\\\\"b",        // two of them
        "\\\"",            // at the start
        "say \\\"hi\\\"",  // inside a quoted argument
        "dir name\\",      // before the closing quote
        "back\\slash",     // before no quote
    };
    for (const std::string &arg : arguments) {
        SCOPED_TRACE(arg);
        vntest::child_process child("command-line", {arg, "next"});
        ASSERT_TRUE(child.started());
        const std::optional<std::string> line = child.receive();
        const std::optional<std::string> text = child.receive();
        ASSERT_TRUE(line && text);
        EXPECT_EQ(split_as_on_win32(*line), (std::vector<std::string>{exe, role, arg, "next"})) << *line;
        EXPECT_EQ(split_as_on_win32(*text), (std::vector<std::string>{role, arg, "next"})) << *text;
        EXPECT_EQ(child.wait(), 0);
    }
}

} // namespace
