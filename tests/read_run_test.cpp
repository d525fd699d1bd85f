// READ of arrays under repeated descriptors: a run of fields read together
// from a window that holds many of them leaves the values, the statuses and
// the position that the same file read through a window too small for any
// field leaves, where each field goes through the record layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/open_util.h"
#include "support/read_setup.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/read.h"
#include "vunowiod/statement.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 12;
constexpr int32_t roomy_window = 4096;
constexpr int32_t narrow_window = 7;  // narrower than every field here

// What one READ of the array left: the status of its transfer call, the
// array's bytes, and the next record as a second READ finds it.
struct run_outcome {
    int32_t status;
    std::vector<uint8_t> bytes;
    std::string next_record;
    bool operator==(const run_outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const run_outcome &o) {
    return os << "status " << o.status << " next [" << o.next_record << "] " << o.bytes.size() << " bytes";
}

// READ(unit, fmt) into `count` elements of `size` bytes (one transfer call),
// then READ(unit, '(A8)') of the next record; the array starts filled with
// a pattern no value has.
run_outcome read_run(const std::string &text, const std::string &fmt, int32_t (*transfer)(void *, uint32_t),
                     uint32_t count, size_t size, int32_t window, bool blank_zero = false) {
    temp_dir dir;
    open_args a;
    a.blocksize = window;
    if (blank_zero) a.blank = "ZERO";
    EXPECT_EQ(open_with(unit, dir.file("run.txt"), text, a), 0);
    run_outcome o{0, std::vector<uint8_t>(count * size, 0xA5), std::string(8, '#')};
    const bytes f = compile(fmt);
    EXPECT_EQ(_vn_intzf(unit, f.data(), 1, nullptr, 0, 0), 0);
    o.status = transfer(o.bytes.data(), count);
    _vn_indnf();
    const bytes chars = compile("(A8)");
    if (_vn_intzf(unit, chars.data(), 1, nullptr, 0, 0) == 0) _vn_inchr(o.next_record.data(), 8, 1);
    _vn_indnf();
    EXPECT_EQ(run_close(unit), 0);
    return o;
}

// The text of `values` in fields of `width` made by `field`, `per_record`
// to a record, then a last record that a second READ takes.
template <typename T, typename Field>
std::string records_of(const std::vector<T> &values, size_t per_record, Field field) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += field(values[i]);
        if ((i + 1) % per_record == 0 || i + 1 == values.size()) text += "\r\n";
    }
    return text + "TAIL END\r\n";
}

std::string printed(const char *form, auto value) {
    char out[64];
    std::snprintf(out, sizeof out, form, value);
    return out;
}

std::vector<int64_t> mixed_integers(size_t n, int64_t limit) {
    std::mt19937_64 random(17);
    std::vector<int64_t> v(n);
    for (int64_t &k : v) {
        const int64_t m = random() % 4 == 0 ? 1000 : random() % 3 == 0 ? 10000000 : limit;
        k = int64_t(random() % uint64_t(m)) * (random() % 2 ? -1 : 1);
    }
    return v;
}

void expect_same_both_ways(const std::string &text, const std::string &fmt, int32_t (*transfer)(void *, uint32_t),
                           uint32_t count, size_t size, bool blank_zero = false) {
    const run_outcome roomy = read_run(text, fmt, transfer, count, size, roomy_window, blank_zero);
    const run_outcome narrow = read_run(text, fmt, transfer, count, size, narrow_window, blank_zero);
    EXPECT_EQ(roomy, narrow);
}

TEST(ReadRun, IntegerFieldsOfEveryItemSize) {
    const std::vector<int64_t> values = mixed_integers(3000, 100000000000);
    const std::string text = records_of(values, 6, [](int64_t k) { return printed("%12lld", (long long)k); });
    const run_outcome o = read_run(text, "(6I12)", _vn_inint8, 3000, 8, roomy_window);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(std::memcmp(o.bytes.data(), values.data(), o.bytes.size()), 0);
    EXPECT_EQ(o.next_record, "TAIL END");
    const struct {
        int32_t (*transfer)(void *, uint32_t);
        size_t size;
    } items[] = {{_vn_inint8, 8}, {_vn_inint4, 4}, {_vn_inint2, 2}, {_vn_inint1, 1}};
    for (const auto &item : items) {
        SCOPED_TRACE(item.size);
        expect_same_both_ways(text, "(6I12)", item.transfer, 3000, item.size);
    }
}

// Fields that are not right-justified digits, or not plain at all, among
// plain ones: blanks inside the number (BN and BZ), a lone sign, commas,
// narrow and wide fields.
TEST(ReadRun, FieldsOfEveryShapeInOneRun) {
    const std::string record = "  -12 3    7,  +  ,   5  5  00012-      " "      +00  9   12 ";
    std::string text;
    for (int i = 0; i < 40; ++i) text += record + "\r\n";
    text += "TAIL END\r\n";
    const struct {
        const char *format;
        uint32_t count;  // the elements of the 40 records
    } reads[] = {{"(4I6,2I8)", 240}, {"(3I20)", 120}, {"(10I3)", 400}};
    for (bool bz : {false, true}) {
        for (const auto &r : reads) {
            SCOPED_TRACE(std::string(r.format) + (bz ? " BZ" : " BN"));
            expect_same_both_ways(text, r.format, _vn_inint4, r.count, 4, bz);
        }
    }
}

TEST(ReadRun, RealFieldsBitForBit) {
    std::mt19937_64 random(23);
    std::vector<double> values(2000);
    for (double &x : values) {
        const int e = int(random() % 80) - 40;
        x = (random() % 2 ? -1.0 : 1.0) * double(random() % 10000000000000000ull) * std::pow(10.0, e - 16);
    }
    const auto e_field = [](double x) { return printed("%25.16E", x); };
    const auto f_field = [](double x) { return printed("%16.6f", x > 1e9 || x < -1e9 ? 0.5 : x); };
    const auto g_field = [](double x) { return printed("%-25.15G", x); };
    const auto ragged = [](double x) { return printed("%-20.10e", x) + "     "; };
    expect_same_both_ways(records_of(values, 4, e_field), "(4E25.16)", _vn_inrel8, 2000, 8);
    expect_same_both_ways(records_of(values, 4, e_field), "(4D25.16)", _vn_inrel4, 2000, 4);
    expect_same_both_ways(records_of(values, 5, f_field), "(5F16.6)", _vn_inrel8, 2000, 8);
    expect_same_both_ways(records_of(values, 4, g_field), "(4G25.15)", _vn_inrel8, 2000, 8);
    expect_same_both_ways(records_of(values, 4, ragged), "(1P,4E25.3)", _vn_inrel8, 2000, 8);
    expect_same_both_ways(records_of(values, 4, ragged), "(4E25.3)", _vn_inrel8, 2000, 8, true);
    expect_same_both_ways(records_of(values, 4, e_field), "(4E25.16)", _vn_incmx16, 1000, 16);
}

// A field the editor refuses, or a value an item cannot take, ends the run
// there: the elements before it are read, it and those after keep their
// values, and the statement's status is the field's.
TEST(ReadRun, AFaultEndsTheRunAtItsField) {
    const std::vector<int64_t> values = mixed_integers(600, 1000000000);
    for (size_t bad : {0u, 1u, 5u, 6u, 299u, 599u}) {
        SCOPED_TRACE(bad);
        std::string text = records_of(values, 6, [](int64_t k) { return printed("%12lld", (long long)k); });
        text[(bad / 6) * 74 + (bad % 6) * 12 + 11] = 'x';
        const run_outcome o = read_run(text, "(6I12)", _vn_inint4, 600, 4, roomy_window);
        EXPECT_EQ(o.status, vn::st_bad_number);
        for (size_t i = 0; i < 600; ++i) {
            int32_t v;
            std::memcpy(&v, o.bytes.data() + 4 * i, 4);
            if (i < bad) EXPECT_EQ(v, int32_t(values[i])) << i;
            else EXPECT_EQ(uint32_t(v), 0xA5A5A5A5u) << i;
        }
        expect_same_both_ways(text, "(6I12)", _vn_inint4, 600, 4);
        // Under F an INTEGER*4 item takes the value with a range check.
        std::string reals = records_of(values, 6, [](int64_t k) { return printed("%12lld.", (long long)k); });
        reals.replace((bad / 6) * 80 + (bad % 6) * 13, 13, " 99999999999.");
        expect_same_both_ways(reals, "(6F13.0)", _vn_inint4, 600, 4);
        EXPECT_EQ(read_run(reals, "(6F13.0)", _vn_inint4, 600, 4, roomy_window).status, vn::st_int_range);
    }
}

} // namespace
