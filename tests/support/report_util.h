// Helpers for the tests of error reports and of the end of the process:
// children that run in a directory of their own with a PATH of their own,
// message files made byte by byte, and the texts of the built one.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "errors/message_layout.h"
#include "support/child_process.h"
#include "support/test_util.h"
#include "vunowiod/startup.h"

namespace vntest {

namespace mf = vn::msgfile;

// What a child wrote to its standard output, and its exit code.
struct run_result {
    std::string out;
    int code;
};

// The PATH argument that removes the variable in the child.
inline const std::string no_path = "-";

// Starts role in a child that first changes to dir and sets PATH; input
// is what the child reads on its standard input.
inline run_result run_in(const std::string &role, const std::string &dir, const std::string &path,
                         std::vector<std::string> args = {}, const std::string &input = "") {
    std::vector<std::string> words{dir, path};
    words.insert(words.end(), args.begin(), args.end());
    child_process child(role, words);
    EXPECT_TRUE(child.started());
    if (!input.empty()) {
        std::string line = input;
        if (line.back() == '\n') line.pop_back();
        child.send(line);
    }
    child.close_input();
    std::string out = child.read_all();
    return {out, child.wait()};
}

// The child's side of run_in: the directory, PATH and a console program.
// Returns the role's own arguments.
inline std::vector<std::string> enter_child(const std::vector<std::string> &args) {
    std::filesystem::current_path(args.at(0));
    if (args.at(1) == no_path) unset_env("PATH");
    else set_env("PATH", args.at(1).c_str());
    _vn_console_main();
    return {args.begin() + 2, args.end()};
}

// A message file made record by record: the header, then zeros.
struct message_image {
    std::string bytes = std::string(size_t(mf::record_count) * mf::record_size, '\0');
    message_image() { bytes.replace(0, mf::header_length, mf::header); }
    char *record(uint32_t n) { return bytes.data() + size_t(n) * mf::record_size; }
    void text(uint32_t n, const std::string &t, const std::vector<uint8_t> &refs = {}, uint8_t selector = 0) {
        EXPECT_LT(t.size(), n > mf::last_message ? mf::record_size : mf::text_size) << "record " << n;
        EXPECT_LE(refs.size(), mf::reference_count);
        std::memcpy(record(n), t.data(), t.size());
        record(n)[mf::selector_at] = char(selector);
        for (size_t i = 0; i < refs.size(); ++i) record(n)[mf::references_at + i] = char(refs[i]);
    }
    void write(const std::string &path) const { write_file(path, bytes); }
};

// Record n of a message file: its text (up to the NUL, at most 147 bytes),
// or a fragment's first max_length bytes.
inline std::string record_text(const std::string &file, uint32_t n, uint32_t max_length = mf::text_size) {
    size_t at = size_t(n) * mf::record_size;
    if (file.size() < at + mf::record_size) return std::string();
    std::string t = file.substr(at, max_length);
    return t.substr(0, t.find('\0'));
}

inline const std::string &built_file() {
    static const std::string bytes = read_file(VN_MESSAGE_FILE);
    return bytes;
}

inline std::string built_text(uint32_t n) { return record_text(built_file(), n); }

inline std::string built_fragment(mf::fragment f) {
    const mf::fragment_record &r = mf::fragment_records[f];
    return record_text(built_file(), r.record, r.max_length);
}

// The directory that holds the built message file.
inline std::string built_file_dir() { return std::filesystem::path(VN_MESSAGE_FILE).parent_path().string(); }

} // namespace vntest
