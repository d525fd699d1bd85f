// Error reports in real child processes: the standard output bytes and the
// exit code, with and without a message file, where the file is found, the
// line composer's wrap and escapes, the file, unit and record in error, and
// buffered output written before the report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/report_util.h"
#include "support/write_util.h"
#include "vunowiod/checks.h"
#include "vunowiod/connect.h"
#include "vunowiod/errors.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/startup.h"

namespace {

using vntest::run_in;
namespace mf = vn::msgfile;

constexpr int report_exit = 4;
const std::string unformatted = "UNFORMATTED";

int32_t open_unit(const std::string &name, const char *status, const std::string &form = "") {
    return _vn_open(10, name.data(), int32_t(name.size()), status, int32_t(std::strlen(status)), nullptr, 0,
                    form.empty() ? nullptr : form.data(), int32_t(form.size()), nullptr, nullptr, 0, nullptr, 0,
                    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
}

// WRITE(unit,'(A)') text
int32_t write_line(int32_t unit, const std::string &text) {
    static const vntest::bytes fmt = vntest::compile("(A)");
    _vn_ontzf(unit, fmt.data(), uint32_t(fmt.size()), nullptr);
    _vn_otchr(text.data(), uint32_t(text.size()), 1);
    return _vn_otdnf();
}

// ---- child roles: each runs in its own directory with its own PATH

int open_missing_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    _vn_ioerr(open_unit("missing.dat", "OLD"));
    return 0;
}
const vntest::child_role open_missing("open_missing", open_missing_main);

int emit_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    _vn_emit_error(int32_t(std::atol(args.at(0).c_str())));
    return 0;
}
const vntest::child_role emit("emit", emit_main);

int located_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    _vn_refbnda(120, const_cast<char *>("A.F90"));
    return 0;
}
const vntest::child_role located("located", located_main);

// A formatted WRITE on an unformatted unit named by the argument: 16516.
int wrong_form_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    if (open_unit(args.at(0), "REPLACE", unformatted) != 0) return 1;
    _vn_ioerr(write_line(10, "never"));
    return 0;
}
const vntest::child_role wrong_form("wrong_form", wrong_form_main);

// READ past the end of an empty file without END=.
int end_of_file_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    vntest::write_file("empty.txt", "");
    if (open_unit("empty.txt", "OLD") != 0) return 1;
    static const vntest::bytes fmt = vntest::compile("(A)");
    char c[4];
    _vn_intzf(10, fmt.data(), uint32_t(fmt.size()), nullptr, 0, 0);
    _vn_inchr(c, 4, 1);
    _vn_ioerr(_vn_indnf());
    return 0;
}
const vntest::child_role end_of_file("end_of_file", end_of_file_main);

// READ(*,'(I5)') N of a line that is no number, without ERR=.
int console_read_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    static const vntest::bytes fmt = vntest::compile("(I5)");
    int32_t n = 0;
    _vn_intzf(-32763, fmt.data(), uint32_t(fmt.size()), nullptr, 0, 0);
    _vn_inint4(&n, 1);
    _vn_ioerr(_vn_indnf());
    return 0;
}
const vntest::child_role console_read("console_read", console_read_main);

// WRITE(C,'(A/A)') 'ab', 'cd' with C one element long: past its end.
int internal_write_main(const std::vector<std::string> &a) {
    vntest::enter_child(a);
    static const vntest::bytes fmt = vntest::compile("(A/A)");
    char variable[4];
    int32_t records = 1;
    _vn_ncode(0, fmt.data(), 1, &records, variable, sizeof variable);
    _vn_otchr("ab", 2, 1);
    _vn_otchr("cd", 2, 1);
    _vn_ioerr(_vn_otdnf());
    return 0;
}
const vntest::child_role internal_write("internal_write", internal_write_main);

// Three records to a file or the console, then STOP or an error report.
int write_then_main(const std::vector<std::string> &a) {
    std::vector<std::string> args = vntest::enter_child(a);
    bool to_file = args.at(0) == "file";
    int32_t unit = to_file ? 10 : -32762;
    if (to_file && open_unit("out.txt", "REPLACE") != 0) return 1;
    for (const char *line : {" first", " second", " third"}) write_line(unit, line);
    if (args.at(1) == "stop") {
        _vn_stop();
        _vn_exitdos(0);
    }
    _vn_refbnda(120, const_cast<char *>("A.F90"));
    return 0;
}
const vntest::child_role write_then("write_then", write_then_main);

// ---- the tests

struct child_dir {
    vntest::temp_dir dir;
    // The built message file, copied in as name.
    void copy_built(const std::string &name = "vuno.eer") const { vntest::write_file(dir.file(name), vntest::built_file()); }
};

// Runs role in a fresh directory that holds this message file.
vntest::run_result run_with(const vntest::message_image &m, const std::string &role,
                            const std::vector<std::string> &args = {}, const std::string &input = "") {
    child_dir d;
    m.write(d.dir.file("vuno.eer"));
    return run_in(role, d.dir.path, vntest::no_path, args, input);
}

// The same with a message file of these records.
vntest::run_result with_texts(const std::vector<std::pair<uint32_t, std::string>> &records, const std::string &role,
                              const std::vector<std::string> &args = {}, const std::string &input = "") {
    vntest::message_image m;
    for (const auto &[n, text] : records) m.text(n, text);
    return run_with(m, role, args, input);
}

std::string cannot_open(int shown) { return "Cannot open error file \"VUNO.EER\", error # " + std::to_string(shown); }

TEST(Report, OpenOfAMissingFileWithTheBuiltMessageFile) {
    child_dir d;
    d.copy_built();
    vntest::run_result r = run_in("open_missing", d.dir.path, vntest::no_path);
    std::string text = vntest::built_text(vn::st_file_not_found & 0xFF);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(r.out, text + ", FILE=, UNIT=10.\r\n");
    EXPECT_EQ(r.code, report_exit);
}

TEST(Report, WithoutAMessageFileOneLineWithTheNumberPlusOne) {
    child_dir d;
    vntest::run_result r = run_in("open_missing", d.dir.path, vntest::no_path);
    EXPECT_EQ(r.out, cannot_open((vn::st_file_not_found & 0xFF) + 1));
    EXPECT_EQ(r.code, report_exit);
}

TEST(Report, AHeaderThatDiffersInItsTenthByteIsIncompatible) {
    vntest::message_image m;
    m.record(0)[9] = '1';
    vntest::run_result r = run_with(m, "emit", {"16516"});
    EXPECT_EQ(r.out, "Incompatible error file \"VUNO.EER\", error # 133");
    EXPECT_EQ(r.code, report_exit);
}

TEST(Report, FragmentRecordsMissingMakeTheFileIncompatible) {
    vntest::message_image m;
    m.bytes.resize(200 * mf::record_size);
    vntest::run_result r = run_with(m, "emit", {"5"});
    EXPECT_EQ(r.out, "Incompatible error file \"VUNO.EER\", error # 6");
}

// Where the file is looked for: the current directory, then PATH, whose
// empty and overlong segments are skipped.
TEST(Report, MessageFileSearch) {
    const vn::host::path_syntax host = vn::host::path_conventions();
    const std::string list(1, host.list_separator), sep(1, host.directory_separator);
    struct search_case {
        const char *what;
        const char *file_name;  // as it is stored in the directory holding it
        bool in_subdirectory;   // else in the child's own directory
        int path_form;          // 0 unset, 1 "<empty>;dir\", 2 "dir", 3 a PATH over 255 characters
        bool found;
    };
    const search_case cases[] = {
        {"current directory", "vuno.eer", false, 0, true},
        {"current directory, the name users see", "VUNO.EER", false, 0, true},
        {"on PATH after an empty segment, ending with a separator", "vuno.eer", true, 1, true},
        {"on PATH without a separator at the end", "vuno.eer", true, 2, true},
        {"on PATH, the name users see", "VUNO.EER", true, 2, true},
        {"PATH over 255 characters counts as absent", "vuno.eer", true, 3, false},
        {"nowhere", nullptr, false, 2, false},
    };
    for (const auto &c : cases) {
        child_dir d;
        std::string sub = d.dir.file("msgdir");
        std::filesystem::create_directory(sub);
        if (c.file_name) vntest::write_file(c.in_subdirectory ? sub + sep + c.file_name : d.dir.file(c.file_name),
                                             vntest::built_file());
        std::string path = c.path_form == 0   ? vntest::no_path
                           : c.path_form == 1 ? list + sub + sep
                           : c.path_form == 2 ? sub
                                              : std::string(250, 'p') + list + sub;
        vntest::run_result r = run_in("emit", d.dir.path, path, {"5"});
        std::string expected = c.found ? vntest::built_text(5) + ".\r\n" : cannot_open(6);
        EXPECT_EQ(r.out, expected) << c.what;
        EXPECT_EQ(r.code, report_exit) << c.what;
    }
}

// The composer and the parts of a message, on texts made for the test.
TEST(Report, ComposedMessages) {
    struct compose_case {
        const char *what;
        std::string text;
        std::vector<uint8_t> refs;
        uint8_t selector;
        std::string shown;
    };
    const compose_case cases[] = {
        {"the longest text, without blanks: cut after exactly 79", std::string(146, 'x'), {}, 0,
         std::string(79, 'x') + "\r\n" + std::string(67, 'x') + ".\r\n"},
        {"cut at the last blank before the width", std::string(70, 'a') + " " + std::string(20, 'b'), {}, 0,
         std::string(70, 'a') + "\r\n " + std::string(20, 'b') + ".\r\n"},
        {"escapes", "A%\x13" "B%\x14" "C%&D", {}, 0, "A<13>B<refs0>C%D.\r\n"},
        {"an unknown escape abandons the report", "Abc%Zdef", {}, 0, "Error # 6"},
        {"references, selector 0", "T", {9, 4, 1}, 0, "T (see 9.4.1<refs0>.\r\n"},
        {"references, selector 1", "T", {6, 3}, 1, "T (see 6.3<refs1>.\r\n"},
        {"references, any other selector", "T", {200, 1, 2, 3}, 7, "T (see 200.1.2.3.\r\n"},
    };
    for (const auto &c : cases) {
        vntest::message_image m;
        m.text(5, c.text, c.refs, c.selector);
        m.text(262, " (see ");
        m.text(264, "<refs0>");
        m.text(265, "<refs1>");
        m.text(267, "<13>");
        vntest::run_result r = run_with(m, "emit", {"5"});
        EXPECT_EQ(r.out, c.shown) << c.what;
        EXPECT_EQ(r.code, report_exit) << c.what;
    }
}

TEST(Report, TheSourceLineOfALocatedCheck) {
    vntest::run_result r = with_texts({{15, "Bounds"}, {257, "At line "}, {256, " in "}}, "located");
    EXPECT_EQ(r.out, "Bounds.\r\nAt line 120 in A.F90.\r\n");
    EXPECT_EQ(r.code, report_exit);
}

// A long FILE= name: the remainder after a cut starts with its kept blank,
// then more non-blanks than the width holds; it is cut at the width.
TEST(Report, ALongFileNameIsCutAtTheWidth) {
    vntest::run_result r =
        with_texts({{132, "Formatted transfer on an unformatted unit"}}, "wrong_form", {std::string(100, 'n')});
    EXPECT_EQ(r.out, "Formatted transfer on an unformatted unit,\r\n FILE=" + std::string(73, 'n') + "\r\n" +
                         std::string(27, 'n') + ", UNIT=10.\r\n");
    EXPECT_EQ(r.code, report_exit);
}

TEST(Report, EndOfFileNamesFileUnitAndRecord) {
    vntest::run_result r = with_texts({{93, "End of file"}, {260, ", POS="}}, "end_of_file");
    EXPECT_EQ(r.out, "End of file, FILE=empty.txt, UNIT=10 RECORD=1, POS=0.\r\n");
    EXPECT_EQ(r.code, report_exit);
}

// The units that stand for "*" are named so; the internal-file unit has no number.
TEST(Report, ConsoleAndInternalUnits) {
    vntest::run_result console = with_texts({{112, "Bad number"}, {260, ", POS="}}, "console_read", {}, "abc\n");
    EXPECT_EQ(console.out.rfind("Bad number, FILE=", 0), 0u) << console.out;
    EXPECT_NE(console.out.find(", UNIT=* RECORD=1, POS="), std::string::npos) << console.out;
    EXPECT_EQ(console.code, report_exit);
    vntest::run_result internal = with_texts({{93, "Past the end"}, {260, ", POS="}}, "internal_write");
    EXPECT_EQ(internal.out.rfind("Past the end, FILE=", 0), 0u) << internal.out;
    EXPECT_EQ(internal.out.find("UNIT="), std::string::npos) << internal.out;
    EXPECT_NE(internal.out.find(" RECORD="), std::string::npos) << internal.out;
    EXPECT_EQ(internal.code, report_exit);
}

TEST(Report, TheReportKeepsTo255Characters) {
    vntest::run_result r = with_texts({{132, std::string(140, 't')}}, "wrong_form", {std::string(200, 'n')});
    EXPECT_EQ(r.out.size(), 255u);
    EXPECT_EQ(r.out.substr(0, 81), std::string(79, 't') + "\r\n");
}

// Buffered output reaches its file or the console before the report: the
// same as when the program stops, followed by the report.
TEST(Report, BufferedOutputIsWrittenBeforeTheReport) {
    for (const char *where : {"file", "console"}) {
        child_dir stopped, failed;
        failed.copy_built();
        vntest::run_result s = run_in("write_then", stopped.dir.path, vntest::no_path, {where, "stop"});
        vntest::run_result f = run_in("write_then", failed.dir.path, vntest::no_path, {where, "error"});
        EXPECT_EQ(s.code, 0) << where;
        EXPECT_EQ(f.code, report_exit) << where;
        std::string report = vntest::built_text(15) + ".\r\n" + vntest::built_fragment(mf::frag_line) + "120" +
                             vntest::built_fragment(mf::frag_line_of) + "A.F90.\r\n";
        EXPECT_EQ(f.out, s.out + report) << where;
        if (std::string(where) == "file") {
            EXPECT_EQ(vntest::read_file(failed.dir.file("out.txt")), " first\r\n second\r\n third\r\n");
            EXPECT_EQ(vntest::read_file(stopped.dir.file("out.txt")), " first\r\n second\r\n third\r\n");
        } else {
            EXPECT_NE(s.out.find("third"), std::string::npos);
        }
    }
}

} // namespace
