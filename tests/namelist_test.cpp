// NAMELIST WRITE and READ on real files: the records written for every item
// type, structures and arrays of structures, the margin; groups found among
// other records, designators with subscripts, sections, strides, substrings
// and components, repeat counts, null values, comments, the strict value
// count mode, the statuses of bad input; and round trips of every type.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/namelist_util.h"
#include "support/open_util.h"
#include "support/read_util.h"
#include "support/test_util.h"
#include "vunowiod/list.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 10;

// The descriptor, its address table and the text a WRITE of it gives.
struct written {
    int32_t status;
    std::string text;
};

written write_group(const nml_group &g, open_args a = {}) {
    temp_dir dir;
    const std::string path = dir.file("out.txt");
    a.file = path;
    a.status = "REPLACE";
    EXPECT_EQ(run_open(unit, a), 0);
    const std::vector<uint8_t> d = g.descriptor();
    const int32_t st = _vn_otnaml(unit, d.data(), g.addresses.data(), nullptr, 0, 0);
    EXPECT_EQ(run_close(unit), 0);
    return {st, read_file(path)};
}

int32_t read_group(const nml_group &g, const std::string &text) {
    input_file file(text);
    const std::vector<uint8_t> d = g.descriptor();
    const int32_t st = _vn_innaml(unit, d.data(), g.addresses.data(), nullptr, 0, 0);
    EXPECT_EQ(run_close(unit), 0);
    return st;
}

// The group of the header's example, byte for byte.
TEST(NamelistWrite, TheHeadersExample) {
    static const uint8_t g[] = {
        12, 0, 0, 0, 1, 0, 0, 0, 'G', 0, 0, 0,
        24, 0, 0, 0, 1, 0, 0, 0, 'I', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        32, 0, 0, 0, 1, 0, 0, 0, 'A', 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
        0};
    int32_t i = 5;
    float a[2] = {1, 2};
    void *addresses[] = {&i, a};
    temp_dir dir;
    open_args o;
    o.file = dir.file("g.txt");
    ASSERT_EQ(run_open(unit, o), 0);
    EXPECT_EQ(_vn_otnaml(unit, g, addresses, nullptr, 0, 0), 0);
    EXPECT_EQ(run_close(unit), 0);
    EXPECT_EQ(read_file(o.file), " &G I=5,A=1.00000,2.00000 /\r\n");
    i = 0;
    a[0] = a[1] = 0;
    input_file in(" &G I=5,A=1.00000,2.00000 /\r\n");
    EXPECT_EQ(_vn_innaml(unit, g, addresses, nullptr, 0, 0), 0);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(a[1], 2.0f);
}

TEST(NamelistWrite, EveryItemType) {
    int8_t k1 = -3;
    uint8_t l1 = 0;
    int16_t k2 = 300;
    int32_t k4 = 5;
    uint32_t l4 = 1;
    float x4[2] = {1.0f, 2.0f};
    char c[2] = {'a', 'b'};
    double x8 = 0.5;
    float z8[2] = {1.0f, -2.0f};
    double z16[2] = {0.25, 4};
    nml_group g("G");
    g.item("K1", 1, &k1).item("L1", 2, &l1).item("K2", 3, &k2).item("I", 5, &k4).item("L", 6, &l4);
    g.item("A", 9, x4, {{1, 2}}).item("C", 10, c, {}, 2).item("D", 11, &x8).item("Z", 13, z8).item("W", 15, z16);
    const written w = write_group(g);
    EXPECT_EQ(w.status, 0);
    // Each item's width estimate (3 x its element size for a numeric one,
    // plus its name and 4) decides where a record is broken: D takes 29
    // columns from column 54, W 53 from column 43.
    EXPECT_EQ(w.text, " &G K1=-3,L1=F,K2=300,I=5,L=T,A=1.00000,2.00000,C=ab,\r\n"
                      " D=0.500000000000000,Z=(1.00000,-2.00000),\r\n"
                      " W=(0.250000000000000,4.00000000000000) /\r\n");
}

TEST(NamelistWrite, DelimitersAndMargin) {
    char c[4] = {'i', 't', '\'', 's'};
    nml_group g("G");
    g.item("C", 10, c, {}, 4);
    open_args a;
    a.delim = "APOSTROPHE";
    EXPECT_EQ(write_group(g, a).text, " &G C='it''s' /\r\n");
    std::vector<int32_t> many(30, 123456);
    nml_group h("H");
    h.item("N", 5, many.data(), {{1, 30}});
    const std::string text = write_group(h).text;
    // Records broken at the margin start with a blank; none passes 80 columns.
    size_t start = 0, records = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; start = end + 2, end = text.find("\r\n", start)) {
        EXPECT_LE(end - start, 80u);
        EXPECT_EQ(text[start], ' ');
        ++records;
    }
    EXPECT_GT(records, 1u);
}

// On a unit with FORTRAN carriage control the record's first character is
// its control blank; a direct-access unit takes no namelist WRITE.
TEST(NamelistWrite, CarriageControlAndDirectAccess) {
    int32_t i = 5;
    nml_group g("G");
    g.item("I", 5, &i);
    open_args a;
    a.carriage_control = "FORTRAN";
    EXPECT_EQ(write_group(g, a).text, "\r\n &G I=5 /\r\n");
    open_args d;
    d.access = "DIRECT";
    d.form = "FORMATTED";
    d.recl = 40;
    EXPECT_EQ(write_group(g, d).status, vn::st_list_direct);
}

// A group without items writes its name and fails with 94.
TEST(NamelistWrite, EmptyGroupGives94) {
    nml_group g("G");
    const written w = write_group(g);
    EXPECT_EQ(w.status, vn::st_nml_designator);
    EXPECT_EQ(w.text.substr(0, 4), " &G ");
}

struct pair_t {
    int32_t b;
    float c[2];
};

// A scalar structure writes its members in full; an array of structures
// element by element, a member array by its first element.
TEST(NamelistWrite, Structures) {
    pair_t s{1, {2, 3}};
    nml_group g("G");
    g.item("S", 64, &s, {}, sizeof(pair_t), 2).item("B", 5, &s.b).item("c", 9, s.c, {{1, 2}});
    EXPECT_EQ(write_group(g).text, " &G S=1,2.00000,3.00000 /\r\n");
    pair_t t[2] = {{1, {2, 3}}, {4, {5, 6}}};
    nml_group h("H");
    h.item("T", 64, t, {{1, 2}}, sizeof(pair_t), 2).item("B", 5, &t[0].b).item("C", 9, t[0].c, {{1, 2}});
    h.item("K", 5, &s.b);
    EXPECT_EQ(write_group(h).text, " &H T=1,2.00000,4,5.00000,K=1 /\r\n");
}

constexpr int32_t old = -7;

// The group of the input cases: I, A(10), C*4, L(3), S%B, S%C(2), Z.
struct input_group {
    int32_t i = old;
    float a[10];
    char c[4] = {'#', '#', '#', '#'};
    uint32_t l[3] = {9, 9, 9};
    pair_t s{old, {old, old}};
    float z[2] = {old, old};
    nml_group g{"G"};
    input_group() {
        for (float &x : a) x = old;
        g.item("I", 5, &i).item("A", 9, a, {{1, 10}}).item("C", 10, c, {}, 4).item("L", 6, l, {{1, 3}});
        g.item("S", 64, &s, {}, sizeof(pair_t), 2).item("B", 5, &s.b).item("C", 9, s.c, {{1, 2}});
        g.item("Z", 13, z);
    }
    std::vector<float> a_values() const { return std::vector<float>(a, a + 10); }
};

std::vector<float> a_with(std::vector<std::pair<int, float>> set) {
    std::vector<float> v(10, old);
    for (const auto &p : set) v[size_t(p.first - 1)] = p.second;
    return v;
}

class NamelistRead : public window_sizes {};
INSTANTIATE_TEST_SUITE_P(Windows, NamelistRead, ::testing::ValuesIn(tested_block_sizes));

TEST_P(NamelistRead, DesignatorsSectionsAndValues) {
    const value_case<float> cases[] = {
        {"&G A(2)=7 /\r\n", a_with({{2, 7}}), 0},
        {"&G A(2)=7,8 /\r\n", a_with({{2, 7}, {3, 8}}), 0},
        {"&G A(2)=7 8 /\r\n", a_with({{2, 7}, {3, 8}}), 0},
        {"&G A(1:3)=1,2,3 /\r\n", a_with({{1, 1}, {2, 2}, {3, 3}}), 0},
        {"&G A(1:5:2)=1,2,3 /\r\n", a_with({{1, 1}, {3, 2}, {5, 3}}), 0},
        {"&G A( 1 : 5 : 2 )=1,2,3 /\r\n", a_with({{1, 1}, {3, 2}, {5, 3}}), 0},
        {"&G A=3*0.5 /\r\n", a_with({{1, .5f}, {2, .5f}, {3, .5f}}), 0},
        {"&G A=1,,3 /\r\n", a_with({{1, 1}, {3, 3}}), 0},
        {"&G A(2:4)=2*5 /\r\n", a_with({{2, 5}, {3, 5}}), 0},
        {"&G A(1:3)=1,,3 /\r\n", a_with({{1, 1}, {3, 3}}), 0},
        {"&G A=1\r\n2\r\n 3 /\r\n", a_with({{1, 1}, {2, 2}, {3, 3}}), 0},
        {"&G A(10)=1 2 /\r\n", a_with({{10, 1}}), vn::st_nml_too_many},
        {"&G A(11)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(0)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(9:12)=1,2,3,4 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(1:5:0)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(1::)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(1,1)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G I(1)=1 /\r\n", a_with({}), vn::st_nml_subscript},
        {"&G A(1=1 /\r\n", a_with({}), vn::st_nml_designator},
        {"&G Q(1)=1 /\r\n", a_with({}), vn::st_nml_designator},
        {"&G X=1 /\r\n", a_with({}), vn::st_nml_unknown_name},
        {"&G A 5 /\r\n", a_with({}), vn::st_nml_syntax},
        {"&G A(1)=1 &H /\r\n", a_with({{1, 1}}), vn::st_nml_syntax},
        {"&G A(1)=x /\r\n", a_with({}), vn::st_bad_number},
        {"&G A(3)=4 &END\r\n", a_with({{3, 4}}), 0},
        {"&G A(3)=4 &\r\n", a_with({{3, 4}}), 0},
        {"&G A(3)=4\r\n", a_with({{3, 4}}), vn::st_end_of_file},
        {"&H A=1 /\r\n", a_with({}), vn::st_end_of_file},
        {"&G\r\n! one\r\n! two\r\n A(1)=1 ! three\r\n! four\r\n A(2)=2 /\r\n", a_with({{1, 1}, {2, 2}}), 0},
    };
    for (const value_case<float> &c : cases) {
        input_group in;
        EXPECT_EQ(read_group(in.g, c.text), c.status) << c.text;
        EXPECT_EQ(in.a_values(), c.expect) << c.text;
    }
}

// Records before the group, another group, names in any order and case of
// components; items not named keep their values.
TEST_P(NamelistRead, GroupAmongOtherRecords) {
    input_group in;
    EXPECT_EQ(read_group(in.g, "first line\r\n &H I=1 /\r\n&G I=5\r\nA=1.5,2.5\r\nC='xy' /\r\n"), 0);
    EXPECT_EQ(in.i, 5);
    EXPECT_EQ(in.a_values(), a_with({{1, 1.5f}, {2, 2.5f}}));
    EXPECT_EQ(std::string(in.c, 4), "xy  ");
    EXPECT_EQ(in.l[0], 9u);
    input_group st;
    EXPECT_EQ(read_group(st.g, "&G s%b=2 S%C=3 4 Z=(1,-2) /\r\n"), 0);
    EXPECT_EQ(st.s.b, 2);
    EXPECT_EQ(st.s.c[1], 4.0f);
    EXPECT_EQ(st.z[1], -2.0f);
    input_group whole;
    EXPECT_EQ(read_group(whole.g, "&G S=5,6,7 /\r\n"), 0);
    EXPECT_EQ(whole.s.b, 5);
    EXPECT_EQ(whole.s.c[0], 6.0f);
    EXPECT_EQ(whole.s.c[1], 7.0f);
}

TEST_P(NamelistRead, LogicalValuesAndTheLookAhead) {
    input_group in;
    EXPECT_EQ(read_group(in.g, "&G L=T,F I=3 /\r\n"), 0);
    EXPECT_EQ(std::vector<uint32_t>(in.l, in.l + 3), std::vector<uint32_t>({1, 0, 9}));
    EXPECT_EQ(in.i, 3);
    input_group x;
    EXPECT_EQ(read_group(x.g, "&G L=T,I=1 /\r\n"), 0);
    EXPECT_EQ(std::vector<uint32_t>(x.l, x.l + 3), std::vector<uint32_t>({1, 9, 9}));
    EXPECT_EQ(x.i, 1);
    input_group y;
    EXPECT_EQ(read_group(y.g, "&G L=T F T\r\n A(2) = 1 /\r\n"), 0);
    EXPECT_EQ(std::vector<uint32_t>(y.l, y.l + 3), std::vector<uint32_t>({1, 0, 1}));
    EXPECT_EQ(y.a[1], 1.0f);
}

TEST_P(NamelistRead, Substrings) {
    input_group in;
    EXPECT_EQ(read_group(in.g, "&G C='abcd' C(2:3)='xyz' /\r\n"), 0);
    EXPECT_EQ(std::string(in.c, 4), "axyd");
    input_group out;
    EXPECT_EQ(read_group(out.g, "&G C(3:5)='xyz' /\r\n"), vn::st_nml_subscript);
    EXPECT_EQ(std::string(out.c, 4), "####");
    char names[3][2] = {{'#', '#'}, {'#', '#'}, {'#', '#'}};
    nml_group g("G");
    g.item("N", 10, names, {{1, 3}}, 2);
    EXPECT_EQ(read_group(g, "&G N(2)(2:2)='q' N(3)='rs' /\r\n"), 0);
    EXPECT_EQ(std::string(&names[0][0], 6), "###qrs");
}

// With option word 8 the values are counted: a comma after the last one is 182.
TEST_P(NamelistRead, StrictValueCount) {
    vn::options.strict_file_names = 1;  // option word 8
    float two[2] = {0, 0};
    nml_group g("G");
    g.item("A", 9, two, {{1, 2}});
    EXPECT_EQ(read_group(g, "&G A=1,2, /\r\n"), vn::st_nml_too_many);
    EXPECT_EQ(read_group(g, "&G A=3,4 /\r\n"), 0);
    EXPECT_EQ(two[1], 4.0f);
}

// A failed namelist READ ends its record when its status asks for it (bit
// 12), as every statement does: after 22674 the next READ starts with the
// next record; after 182 it goes on in the same one.
TEST_P(NamelistRead, FailedStatementEndsItsRecordByTheStatusBit) {
    input_group in;
    input_file file("&G A(11)=1 /\r\n&G I=4 /\r\n&G A(10)=1 2 &G I=6 /\r\n");
    const std::vector<uint8_t> d = in.g.descriptor();
    EXPECT_EQ(_vn_innaml(unit, d.data(), in.g.addresses.data(), nullptr, 0, 0), vn::st_nml_subscript);
    EXPECT_EQ(_vn_innaml(unit, d.data(), in.g.addresses.data(), nullptr, 0, 0), 0);
    EXPECT_EQ(in.i, 4);
    EXPECT_EQ(_vn_innaml(unit, d.data(), in.g.addresses.data(), nullptr, 0, 0), vn::st_nml_too_many);
    EXPECT_EQ(_vn_innaml(unit, d.data(), in.g.addresses.data(), nullptr, 0, 0), 0);
    EXPECT_EQ(in.i, 6);
}

// What a WRITE writes, a READ reads back to the same values: every type,
// arrays, a structure and an array of structures.
TEST(NamelistRoundTrip, EveryTypeArraysAndStructures) {
    struct values {
        int8_t k1[2];
        uint8_t l1;
        int16_t k2;
        int32_t k4[3];
        uint32_t l4[2];
        float x4[3];
        char c[2][5];
        double x8[2];
        float z8[2];
        double z16[4];
        pair_t s;
        pair_t t[3];
    };
    const values v{{-128, 127}, 1, -32768, {INT32_MIN, 0, INT32_MAX}, {1, 0}, {1.5f, -0.1f, 3.0e30f},
                   {{'a', 'b', ' ', 'c', 'd'}, {'x', '\'', 'y', ' ', ' '}}, {0.1, -1.0e-300},
                   {1.0f, -2.5f}, {0.125, -3, 1e100, 2}, {7, {8, 9}}, {{1, {2, 0}}, {3, {4, 0}}, {5, {6, 0}}}};
    values r;
    std::memset(&r, 0, sizeof r);
    const auto describe = [](values &x) {
        nml_group g("G");
        g.item("K1", 1, x.k1, {{1, 2}}).item("L1", 2, &x.l1).item("K2", 3, &x.k2).item("K4", 5, x.k4, {{-1, 1}});
        g.item("L4", 6, x.l4, {{1, 2}}).item("X4", 9, x.x4, {{1, 3}}).item("C", 10, x.c, {{1, 2}}, 5);
        g.item("X8", 11, x.x8, {{1, 2}}).item("Z8", 13, x.z8).item("Z16", 15, x.z16, {{1, 2}});
        g.item("S", 64, &x.s, {}, sizeof(pair_t), 2).item("B", 5, &x.s.b).item("C", 9, x.s.c, {{1, 2}});
        g.item("T", 64, x.t, {{1, 3}}, sizeof(pair_t), 2).item("B", 5, &x.t[0].b).item("C", 9, x.t[0].c, {{1, 1}});
        return g;
    };
    values w = v;
    open_args a;
    a.delim = "APOSTROPHE";
    const written out = write_group(describe(w), a);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(read_group(describe(r), out.text), 0) << out.text;
    EXPECT_EQ(std::memcmp(&r.k1, &v.k1, sizeof v.k1), 0);
    EXPECT_EQ(r.l1, v.l1);
    EXPECT_EQ(r.k2, v.k2);
    EXPECT_EQ(std::memcmp(r.k4, v.k4, sizeof v.k4), 0);
    EXPECT_EQ(std::memcmp(r.l4, v.l4, sizeof v.l4), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r.x4[i], v.x4[i]);
    EXPECT_EQ(std::memcmp(r.c, v.c, sizeof v.c), 0);
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(r.x8[i], v.x8[i]);
    EXPECT_EQ(std::memcmp(r.z8, v.z8, sizeof v.z8), 0);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r.z16[i], v.z16[i]);
    EXPECT_EQ(r.s.b, 7);
    EXPECT_EQ(r.s.c[1], 9.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.t[i].b, v.t[i].b) << out.text;
        EXPECT_EQ(r.t[i].c[0], v.t[i].c[0]) << out.text;
    }
}

} // namespace
