// The heap index on arenas that the host places side by side, which the
// heap's own tests cannot ask for: runs that go on into the next arena,
// searches across arenas, and searches that climb every level.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/heap_index.h"

namespace {

using vn::heap_mark;
using enum vn::heap_mark;

constexpr uintptr_t KiB = 1024, MiB = 1024 * KiB;
// B begins where A ends; C lies apart. The index never touches arena bytes,
// so the addresses need no memory behind them.
constexpr uintptr_t A = 0x10000000, B = A + MiB, C = 0x30000000;
constexpr uintptr_t top = UINTPTR_MAX;

// Kept in a global, where the leak checker sees what the index takes.
vn::heap_index ix{};

enum class act { set, mark, size, run, before, after, fit };

// set: marks a with m. mark: what begins at a is m. size: the run at a has
// want bytes. run: the run that reaches a from below begins at want, marked
// m. before, after: a's neighbour marked m, taken around the ends, is want.
// fit: the first free block of a bytes is want, found with its size.
struct index_step {
    act what;
    uintptr_t a;
    heap_mark m;
    uintptr_t want;
};

constexpr index_step steps[] = {
    {act::mark, A, unreachable, 0},
    {act::mark, B, unreachable, 0},
    {act::mark, A + 8, none, 0},
    {act::mark, A - 16, none, 0},
    {act::mark, C + MiB, none, 0},
    {act::set, A, used, 0},
    {act::set, A + 256, free, 0},
    {act::size, A, none, 256},
    {act::run, A + 256, used, A},
    {act::run, A, none, 0},  // A continues no arena
    {act::size, A + 256, none, MiB - 256},  // up to B's first mark
    {act::fit, 512 * KiB, none, A + 256},
    {act::fit, MiB, none, 0},
    // Without a mark at its start, B continues the run of A.
    {act::set, B, none, 0},
    {act::size, A + 256, none, 2 * MiB - 256},
    {act::run, B, free, A + 256},
    {act::fit, MiB, none, A + 256},
    {act::set, B + 256 * KiB, used, 0},
    {act::size, A + 256, none, MiB + 256 * KiB - 256},
    {act::size, B + 256 * KiB, none, 768 * KiB},  // C does not continue B
    {act::fit, MiB + 512 * KiB, none, 0},
    {act::before, C, used, B + 256 * KiB},
    {act::run, C, none, 0},  // B does not reach C
    {act::after, A, used, B + 256 * KiB},
    {act::before, B + 256 * KiB, used, A},
    {act::after, B + 256 * KiB, used, A},  // around the end
    {act::before, A, used, B + 256 * KiB},  // around the start
    {act::before, top, free, A + 256},
    {act::after, 0, free, A + 256},
    {act::after, A + 256, free, 0},  // the only member has no neighbours
    // Marks far apart in one arena: the searches climb and descend every level.
    {act::set, C, free, 0},
    {act::size, C, none, MiB},
    {act::set, C + MiB - 16, used, 0},
    {act::size, C, none, MiB - 16},
    {act::before, top, used, C + MiB - 16},
    {act::run, C + MiB - 16, free, C},
    {act::after, A + 256, free, C},
    {act::before, A + 256, free, C},
    {act::after, C + 16, used, C + MiB - 16},
    // Two free blocks in one word of steps: the first fit passes the small one.
    {act::set, A + 256, used, 0},
    {act::set, C + 64, used, 0},
    {act::set, C + 128, free, 0},
    {act::fit, 80, none, C + 128},
    {act::fit, 64, none, C},
    // A mark that goes lengthens the free block before it.
    {act::set, C + 64, none, 0},
    {act::size, C, none, 128},
    {act::set, C + 128, none, 0},
    {act::fit, 80, none, C},
    {act::size, C, none, MiB - 16},
};

TEST(HeapIndex, RunsAndSearchesCrossAdjacentArenas) {
    // Taken out of address order.
    ASSERT_TRUE(vn::index_add_arena(ix, A, MiB));
    ASSERT_TRUE(vn::index_add_arena(ix, C, MiB));
    ASSERT_TRUE(vn::index_add_arena(ix, B, MiB));
    int i = 0;
    for (const index_step &s : steps) {
        switch (s.what) {
        case act::set: vn::index_set(ix, {{s.a, s.m}}); break;
        case act::mark: EXPECT_EQ(vn::index_mark(ix, s.a), s.m) << "step " << i; break;
        case act::size: EXPECT_EQ(vn::index_size(ix, s.a), s.want) << "step " << i; break;
        case act::run: {
            vn::heap_run r = vn::index_run_below(ix, s.a);
            EXPECT_EQ(r.start, s.want) << "step " << i;
            EXPECT_EQ(r.mark, s.m) << "step " << i;
            break;
        }
        case act::before: EXPECT_EQ(vn::index_around(ix, s.m, s.a).below, s.want) << "step " << i; break;
        case act::after: EXPECT_EQ(vn::index_around(ix, s.m, s.a).above, s.want) << "step " << i; break;
        case act::fit: {
            vn::heap_fit f = vn::index_first_fit(ix, s.a);
            EXPECT_EQ(f.at, s.want) << "step " << i;
            if (s.want) EXPECT_EQ(f.size, vn::index_size(ix, s.want)) << "step " << i;
            break;
        }
        }
        ++i;
    }
}

// The calls of an allocation and a release on two arenas side by side: a
// block released at the end of the first merges with the free block that
// begins the second, and a block taken there leaves its surplus in the
// second.
vn::heap_index pair{};
constexpr uintptr_t D = 0x50000000, E = D + MiB;

struct freed_case {
    uintptr_t a;
    size_t was;
    uintptr_t block;
    size_t size;
    bool joined;
    uintptr_t gone;
    vn::heap_neighbours used, free;
};

testing::AssertionResult freed_as(const freed_case &c) {
    vn::heap_freed f = vn::index_free(pair, c.a);
    if (f.was != c.was || f.block != c.block || f.size != c.size || f.joined != c.joined || f.gone != c.gone ||
        f.used.below != c.used.below || f.used.above != c.used.above || f.free.below != c.free.below ||
        f.free.above != c.free.above)
        return testing::AssertionFailure() << "release at " << std::hex << c.a << " block " << f.block << " size "
                                           << f.size << " gone " << f.gone;
    vn::heap_fit fit = vn::index_first_fit(pair, c.size);
    if (fit.at != c.block || fit.size != c.size)
        return testing::AssertionFailure() << "the first fit misses the merged block at " << std::hex << c.block;
    if (vn::index_first_fit(pair, c.size + 16).at == c.block)
        return testing::AssertionFailure() << "the first fit takes a block too small";
    return testing::AssertionSuccess();
}

TEST(HeapIndex, ReleaseAndTakeAcrossAdjacentArenas) {
    ASSERT_TRUE(vn::index_add_arena(pair, D, MiB));
    ASSERT_TRUE(vn::index_add_arena(pair, E, MiB));
    constexpr uintptr_t last = D + MiB - 256, half = 512 * KiB;
    vn::index_set(pair, {{D, used}, {last, used}});
    vn::index_set(pair, {{E, free}, {E + half, used}});

    // Merged with the free block above, which was the only free one.
    EXPECT_TRUE(freed_as({last, 256, last, 256 + half, true, E, {D, E + half}, {0, 0}}));

    vn::heap_taken t = vn::index_take(pair, last, 256 + half, 512, free);
    EXPECT_EQ(t.rest, E + 256);
    EXPECT_EQ(t.used.below, D);
    EXPECT_EQ(t.used.above, E + half);
    EXPECT_EQ(t.free.below, 0u);
    EXPECT_EQ(vn::index_mark(pair, last), used);
    EXPECT_EQ(vn::index_size(pair, last), 512u);
    EXPECT_EQ(vn::index_mark(pair, E + 256), free);
    EXPECT_EQ(vn::index_first_fit(pair, half - 256).at, E + 256);
    EXPECT_EQ(vn::index_first_fit(pair, half).at, 0u);

    // Merged with the surplus again; then the block above the surplus merges
    // into it from the arena below.
    EXPECT_TRUE(freed_as({last, 512, last, 256 + half, true, E + 256, {D, E + half}, {0, 0}}));
    EXPECT_TRUE(freed_as({E + half, half, last, 256 + MiB, false, 0, {D, D}, {0, 0}}));

    // A surplus of a few steps stays unreachable: the free ring is empty.
    t = vn::index_take(pair, last, 256 + MiB, 256 + MiB - 32, unreachable);
    EXPECT_EQ(t.rest, 0u);
    EXPECT_EQ(t.free.below, 0u);
    EXPECT_EQ(vn::index_mark(pair, E + MiB - 32), unreachable);
    EXPECT_EQ(vn::index_first_fit(pair, 32).at, 0u);
}

} // namespace
