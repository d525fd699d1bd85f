// ALLOCATE, DEALLOCATE and pointer association on array descriptors: the
// owner word, zero-size objects, the first error of a call, shape copies,
// and the association rings with the check switch on.
#include <gtest/gtest.h>

#include <cstring>

#include "core/state.h"
#include "core/status.h"
#include "vunowiod/allocate.h"

namespace {

constexpr int32_t kind_array = 0, kind_pointer = 1;

struct allocate : testing::Test {
    vn::run_options saved = vn::options;
    void TearDown() override { vn::options = saved; }
    static void check_switch(bool on) { vn::options.association_check = on ? 1 : 0; }
};

vn_descriptor fresh() {
    vn_descriptor d;
    std::memset(&d, 0, sizeof d);
    return d;
}

int32_t alloc(vn_descriptor &d, int32_t size, int32_t check = 1, int32_t zero = 0, int32_t kind = kind_array) {
    return _vn_agetmem(5, &d, size, check, zero, kind);
}

int32_t dealloc(vn_descriptor &d, int32_t kind = kind_array) { return _vn_afremem(2, &d, kind); }

TEST_F(allocate, ZeroElementsTakeNoStorage) {
    vn_descriptor a = fresh();
    EXPECT_EQ(alloc(a, 0), 0);
    EXPECT_EQ(a.data, VN_EMPTY_ALLOCATION);
    EXPECT_EQ(a.link, &a);
    EXPECT_EQ(dealloc(a), 0);
    EXPECT_EQ(a.data, 0u);
}

TEST_F(allocate, DataIsAlignedAndZeroFilledOnRequest) {
    for (int32_t size : {1, 7, 16, 100, 4096}) {
        vn_descriptor a = fresh();
        ASSERT_EQ(alloc(a, size, 1, 1), 0);
        // 16-byte alignment on the 64-bit host; 4 past the block on Win32.
        EXPECT_EQ(a.data % (sizeof(void *) == 8 ? 16 : 4), 0u) << size;
        const auto *p = reinterpret_cast<const uint8_t *>(a.data);
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size << " at " << i;
        std::memset(reinterpret_cast<void *>(a.data), 0xEE, size_t(size));
        EXPECT_EQ(dealloc(a), 0);
    }
}

TEST_F(allocate, AnAllocatedArrayIsRefusedAndTheNextObjectStillAllocated) {
    vn_descriptor a = fresh(), b = fresh();
    ASSERT_EQ(alloc(a, 8), 0);
    uintptr_t before = a.data;
    EXPECT_EQ(_vn_agetmem(10, &a, 8, 1, 0, kind_array, &b, 8, 1, 0, kind_array), vn::st_already_allocated);
    EXPECT_EQ(a.data, before);
    EXPECT_NE(b.data, 0u);
    EXPECT_EQ(dealloc(a), 0);
    // b got no owner word after the failure of an earlier object.
    b.data = 0;
}

TEST_F(allocate, DeallocateOfWhatIsNotAllocatedOrNotOwned) {
    vn_descriptor a = fresh();
    EXPECT_EQ(dealloc(a), vn::st_not_allocated);
    vn_descriptor p = fresh(), q = fresh();
    ASSERT_EQ(alloc(p, 16, 0, 0, kind_pointer), 0);
    _vn_ptr_asgn(&q, &p, 1);
    EXPECT_EQ(q.data, p.data);
    EXPECT_EQ(dealloc(q, kind_pointer), vn::st_not_allocated);  // the owner word names p
    EXPECT_EQ(q.data, 0u);
    EXPECT_EQ(dealloc(p, kind_array), vn::st_not_allocated);    // a pointer's storage, freed as an array's
    ASSERT_EQ(alloc(p, 16, 0, 0, kind_pointer), 0);              // p's old storage stays allocated
    EXPECT_EQ(dealloc(p, kind_pointer), 0);
    EXPECT_EQ(_vn_alocerr(), vn::st_allocation_error);
}

TEST_F(allocate, ShapeCopies) {
    struct shape_case {
        const char *what;
        int32_t target_rank;
        bool associated;
        int32_t rank;
        bool dims_copied;
    };
    const shape_case cases[] = {
        {"rank 2", 2, true, 2, true},
        {"rank 9 lowered to 7", 9, true, 7, true},
        {"unassociated target", 3, false, 3, false},
    };
    for (const auto &c : cases) {
        vn_descriptor t = fresh(), p = fresh();
        t.rank = c.target_rank;
        t.info[0] = 11;
        t.info[1] = 12;
        for (int d = 0; d < 7; ++d)
            for (int w = 0; w < 3; ++w) t.dims[d][w] = 100 + 3 * d + w;
        t.data = c.associated ? 0x1000 : 0;
        _vn_ptr_asgn(&p, &t, 1);
        EXPECT_EQ(p.rank, c.rank) << c.what;
        EXPECT_EQ(p.info[0], 11) << c.what;
        EXPECT_EQ(p.info[1], 12) << c.what;
        EXPECT_EQ(p.dims[c.rank - 1][2], c.dims_copied ? 100 + 3 * (c.rank - 1) + 2 : 0) << c.what;
        if (c.rank < 7) EXPECT_EQ(p.dims[c.rank][0], 0) << c.what;
        vn_descriptor keep = fresh();
        keep.rank = 5;
        _vn_ptr_asgn(&keep, &t, 0);
        EXPECT_EQ(keep.rank, 5) << c.what;
        EXPECT_EQ(keep.data, t.data) << c.what;
    }
}

TEST_F(allocate, RingsOfSharedTargets) {
    check_switch(true);
    vn_descriptor a = fresh(), p1 = fresh(), p2 = fresh();
    ASSERT_EQ(alloc(a, 32), 0);
    _vn_ptr_asgn(&p1, &a, 0);
    _vn_ptr_asgn(&p2, &a, 0);
    // One ring: a -> p1 -> p2 -> a.
    EXPECT_EQ(a.link, &p1);
    EXPECT_EQ(p1.link, &p2);
    EXPECT_EQ(p2.link, &a);
    EXPECT_EQ(dealloc(a), 0);
    EXPECT_EQ(a.data, 0u);
    EXPECT_NE(p1.data, 0u);
    _vn_nullify_targets(&a);
    EXPECT_EQ(a.data, 0u);
    EXPECT_EQ(p1.data, 0u);
    EXPECT_EQ(p2.data, 0u);
    EXPECT_EQ(p1.link, nullptr);
    EXPECT_EQ(p2.link, nullptr);
    vn_descriptor b = fresh();
    ASSERT_EQ(alloc(b, 8), 0);
    _vn_ptr_asgn(&p1, &b, 0);
    EXPECT_EQ(p1.data, b.data);
    EXPECT_EQ(b.link, &p1);
    EXPECT_EQ(p1.link, &b);
    _vn_ptr_asgn(&p1, &p2, 0);  // p1 leaves b's ring for an untracked target
    EXPECT_EQ(b.link, &b);
    EXPECT_EQ(p1.link, nullptr);
    EXPECT_EQ(dealloc(b), 0);
}

TEST_F(allocate, AnArrayNoPointerRefersToIsReturnedToTheHeap) {
    check_switch(true);
    vn_descriptor a = fresh();
    ASSERT_EQ(alloc(a, 64), 0);
    uintptr_t first = a.data;
    EXPECT_EQ(dealloc(a), 0);
    EXPECT_EQ(a.data, 0u);
    EXPECT_EQ(a.link, nullptr);
    // The storage went back: the same size comes from the same place.
    ASSERT_EQ(alloc(a, 64), 0);
    EXPECT_EQ(a.data, first);
    EXPECT_EQ(dealloc(a), 0);
}

TEST_F(allocate, NullifyLeavesLoneAndUntrackedDescriptors) {
    vn_descriptor d = fresh();
    d.data = 0x2000;
    EXPECT_EQ(_vn_nullify_targets(&d), &d);
    EXPECT_EQ(d.data, 0x2000u);
    d.link = &d;
    EXPECT_EQ(_vn_nullify_targets(&d), &d);
    EXPECT_EQ(d.data, 0x2000u);
}

// A descriptor that left a ring keeps its link into it; joining it again
// must not walk that ring for ever.
TEST_F(allocate, JoiningADepartedTargetEnds) {
    check_switch(true);
    vn_descriptor a = fresh(), p = fresh(), q = fresh();
    ASSERT_EQ(alloc(a, 8), 0);
    _vn_ptr_asgn(&p, &a, 0);
    EXPECT_EQ(dealloc(a), 0);  // a left the ring; a.link still leads to p
    ASSERT_EQ(a.link, &p);
    _vn_ptr_asgn(&q, &a, 0);
    EXPECT_EQ(q.link, &a);
    EXPECT_EQ(p.link, &p);
}

} // namespace
