// The built message file: a text for every status code the library can
// set (collected from the sources, not listed here), its header and
// fragments; and the text of a code for the program (_vn_iostat_msg_subroutine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/status.h"
#include "support/report_util.h"
#include "vunowiod/errors.h"

namespace {

namespace mf = vn::msgfile;
namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string, not an error, so a wrong root shows up later
// as too few codes.
std::string source(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The named codes of core/status.h and any number a source sets as a status.
std::set<int32_t> codes_in_sources() {
    std::set<int32_t> codes;
    const fs::path root = VN_SOURCE_DIR;
    // Takes the number from a definition such as "st_x = -1", sign included. The constant has to
    // be written as a plain decimal number to be collected with its value.
    const std::regex named(R"(\bst_\w+\s*=\s*(-?\d+))");
    const std::string status_h = source(root / "core" / "status.h");
    for (std::sregex_iterator it(status_h.begin(), status_h.end(), named), end; it != end; ++it)
        codes.insert(std::stoi((*it)[1]));
    // Matches a call whose argument is a bare number: fail(25) gives 25, while fail(st_x) is
    // passed over here because the first pattern collects named codes from status.h.
    const std::regex literal(R"(\b(?:fail|set_status|_vn_set_iostat|_vn_emit_error|report_error\(s,)\s*\(?\s*(-?\d+)\s*\))");
    for (const char *dir : {"core", "files", "statements", "format", "edit", "listnml", "unformatted", "errors", "support"}) {
        // directory_iterator throws on a missing directory, so one that does not exist is skipped.
        // It does not descend either: sources in a subdirectory are not searched.
        if (!fs::exists(root / dir)) continue;
        for (const auto &e : fs::directory_iterator(root / dir)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string text = source(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                codes.insert(std::stoi((*it)[1]));
        }
    }
    return codes;
}

TEST(MessageFile, EveryStatusCodeTheLibrarySetsHasAText) {
    std::set<int32_t> codes = codes_in_sources();
    // With an empty or nearly empty set the loop below would pass without having checked much, so
    // the test stops here first.
    ASSERT_GT(codes.size(), 60u) << "core/status.h was not read";
    for (int32_t code : codes) {
        if (code == 0) continue;
        // The two end conditions are looked up under their positive report codes; the check below
        // requires a number above zero for each code.
        int32_t shown = code == vn::st_end_of_file      ? vn::st_report_end_of_file
                        : code == vn::st_end_of_record ? vn::st_report_end_of_record
                                                        : code;
        ASSERT_GT(shown, 0) << code;
        // The low byte of a status is its message number: 16389 is 16384 + 5 and has message 5.
        EXPECT_FALSE(vntest::built_text(uint32_t(shown & 0xFF)).empty())
            << "status " << code << " (message " << (shown & 0xFF) << ") has no text";
    }
}

TEST(MessageFile, LayoutHeaderAndFragments) {
    const std::string &file = vntest::built_file();
    // An assertion that ends the test, because the loop below forms pointers into the file from
    // the record number and would read past a shorter one.
    ASSERT_EQ(file.size(), size_t(mf::record_count) * mf::record_size);
    EXPECT_EQ(file.substr(0, mf::header_length), "#vuno 1.10");
    for (int f = 0; f < mf::fragment_count; ++f)
        EXPECT_FALSE(vntest::built_fragment(mf::fragment(f)).empty()) << mf::fragment_records[f].record;
    // Record 0 holds the header, so messages start at 1. Records without a text are checked too:
    // each needs its NUL within the first text_size bytes.
    for (uint32_t n = 1; n <= mf::last_message; ++n) {
        const char *record = file.data() + size_t(n) * mf::record_size;
        EXPECT_NE(std::memchr(record, '\0', mf::text_size), nullptr) << "record " << n << " has no NUL";
    }
}

// The program's request for a text, with a message file on PATH.
struct text_request : testing::Test {
    vntest::temp_dir dir;
    // PATH is replaced, not extended, so the directory of this fixture is the one searched. The
    // texts differ in how they end: message 6 stops at "%&", while the "%\x13" of message 7 is
    // passed on unchanged.
    void SetUp() override {
        vntest::message_image m;
        m.text(5, std::string(40, 'f'));
        m.text(6, "Half%&of it");
        m.text(7, "%\x13whole");
        m.text(93, "End of file");
        m.write(dir.file("vuno.eer"));
        vntest::set_env("PATH", dir.path.c_str());
    }
    // The '?' filling makes a byte that the call leaves unwritten visible in the comparison. The
    // length is handed over as given, even when it is zero or less and the buffer is empty.
    std::string ask(int32_t code, int32_t length) {
        std::string buffer(size_t(length > 0 ? length : 0), '?');
        _vn_iostat_msg_subroutine(&code, buffer.data(), length);
        return buffer;
    }
};

TEST_F(text_request, TextsCutAndPadded) {
    struct ask_case {
        int32_t code, length;
        std::string text;
    };
    // A text longer than the buffer is cut, a shorter one padded with blanks: 40 characters in 60
    // leave 20 blanks. Both -1 and -2 give message 93, and message 8, which the fixture does not
    // set, gives blanks alone.
    const ask_case cases[] = {
        {5, 10, std::string(10, 'f')},
        {5, 60, std::string(40, 'f') + std::string(20, ' ')},
        {16384 + 5, 40, std::string(40, 'f')},
        {-1, 12, "End of file "},
        {-2, 11, "End of file"},
        {6, 8, "Half    "},
        {7, 8, "%\x13whole "},
        {8, 4, "    "},
    };
    for (const auto &c : cases) EXPECT_EQ(ask(c.code, c.length), c.text) << c.code << " " << c.length;
}

TEST_F(text_request, NothingForAnEmptyBuffer) {
    EXPECT_EQ(ask(5, 0), "");
    _vn_iostat_msg_subroutine(nullptr, nullptr, 10);  // no buffer: nothing is touched
    EXPECT_EQ(ask(5, 3), "fff");
}

// The file is overwritten between requests. A text kept from the first one would give "fffff"
// where "new" and two blanks are expected.
TEST_F(text_request, EachRequestReadsTheFileAgain) {
    EXPECT_EQ(ask(5, 3), "fff");
    vntest::message_image other;
    other.text(5, "new");
    other.write(dir.file("vuno.eer"));
    EXPECT_EQ(ask(5, 5), "new  ");
    vntest::message_image broken;
    broken.record(0)[0] = 'X';
    broken.write(dir.file("vuno.eer"));
    EXPECT_EQ(ask(5, 5), "     ");
}

} // namespace
