// Test helpers for READ statements: transfer calls into variables the test
// owns, whole statements on units and internal files as compiled code runs
// them, and an input file connected by OPEN.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/open_util.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/read.h"

namespace vntest {

// A transfer call into a variable the test owns.
template <typename T>
inline item in(int32_t (*transfer)(void *, uint32_t), T *first, uint32_t count = 1) {
    return {[=] { return transfer(first, count); }};
}
inline item in_chars(char *first, uint32_t length, uint32_t count = 1) {
    return {[=] { return _vn_inchr(first, length, count); }};
}

struct read_outcome {
    int32_t status;              // what the end call returned
    std::vector<int32_t> calls;  // what the start and each transfer call returned
    int32_t size;                // SIZE=, when asked for
};

// How the statement starts: ADVANCE= (null: none), the flags word, REC=,
// and whether the end call asks for SIZE=.
struct read_form {
    const char *advance = nullptr;
    uint32_t flags = 0;
    int32_t *rec = nullptr;
    bool size = false;
};

inline read_outcome finish_read(int32_t start_status, const std::vector<item> &items, bool with_size) {
    read_outcome o{0, {start_status}, -12345};
    for (const item &i : items) o.calls.push_back(i.call());
    o.status = with_size ? _vn_indnfa(&o.size) : _vn_indnf();
    return o;
}

// READ(u, fmt, ...) items as compiled code runs it; an empty format text
// makes the statement list-directed.
inline read_outcome read_unit(int32_t u, const std::string &fmt, const std::vector<item> &items,
                       const read_form &s = {}) {
    const bytes f = fmt.empty() ? bytes{0} : compile(fmt);
    const uint32_t word = fmt.empty() ? 0 : 1;
    const int32_t st = s.advance ? _vn_intzfa(u, s.flags, s.advance, uint32_t(std::strlen(s.advance)),
                                              f.data(), word, s.rec, 0, 0)
                                 : _vn_intzf(u, f.data(), word, s.rec, 0, 0);
    return finish_read(st, items, s.size);
}

// READ(variable, fmt) items, the variable of elements of equal length.
inline read_outcome read_internal(const std::string &fmt, std::vector<std::string> elements,
                           const std::vector<item> &items) {
    const bytes f = fmt.empty() ? bytes{0} : compile(fmt);
    std::string joined;
    for (const std::string &e : elements) joined += e;
    int32_t count = int32_t(elements.size());
    const uint32_t length = elements.empty() ? 0 : uint32_t(elements[0].size());
    const int32_t st = _vn_dcode(0, f.data(), fmt.empty() ? 0 : 1, &count, joined.data(), length);
    return finish_read(st, items, false);
}

// A file of the given bytes, connected to unit 10 by OPEN. The buffer size
// is the program's block size (the first file of a test sets it).
struct input_file {
    temp_dir dir;
    std::string path = dir.file("in.txt");

    explicit input_file(const std::string &bytes, open_args a = {}, int32_t block_size = 4096,
                        int32_t u = 10) {
        set_options(0, block_size);
        write_file(path, bytes);
        a.file = path;
        EXPECT_EQ(run_open(u, a), 0);
    }
};

// A case of a table: a record text, the elements after the READ, its status.
template <typename T>
struct value_case {
    const char *text;
    std::vector<T> expect;
    int32_t status;
};

// A test suite run with windows of 4096 bytes and of 16 bytes, across whose
// edges values, names and record ends then fall: its cases take the block
// size before anything opens a unit.
inline constexpr int32_t tested_block_sizes[] = {4096, 16};
class window_sizes : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { set_options(0, GetParam()); }
};

} // namespace vntest
