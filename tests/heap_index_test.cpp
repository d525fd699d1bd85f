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

enum class act { set, mark, size, below, above, fit };

// set: marks a with m. mark: what begins at a is m. size: the run at a has
// want bytes. below, above: the nearest address marked m is want. fit: the
// first free block of a bytes is want.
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
    {act::size, A + 256, none, MiB - 256},  // up to B's first mark
    {act::fit, 512 * KiB, none, A + 256},
    {act::fit, MiB, none, 0},
    // Without a mark at its start, B continues the run of A.
    {act::set, B, none, 0},
    {act::size, A + 256, none, 2 * MiB - 256},
    {act::fit, MiB, none, A + 256},
    {act::set, B + 256 * KiB, used, 0},
    {act::size, A + 256, none, MiB + 256 * KiB - 256},
    {act::size, B + 256 * KiB, none, 768 * KiB},  // C does not continue B
    {act::fit, MiB + 512 * KiB, none, 0},
    {act::below, C, used, B + 256 * KiB},
    {act::above, A, used, B + 256 * KiB},
    {act::above, B + 256 * KiB, used, 0},
    {act::below, A, used, 0},
    {act::below, top, free, A + 256},
    {act::above, 0, free, A + 256},
    // Marks far apart in one arena: the searches climb and descend every level.
    {act::set, C, free, 0},
    {act::size, C, none, MiB},
    {act::set, C + MiB - 16, used, 0},
    {act::size, C, none, MiB - 16},
    {act::below, top, used, C + MiB - 16},
    {act::below, C + MiB - 16, free, C},
    {act::above, A + 256, free, C},
    {act::above, C + 16, used, C + MiB - 16},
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
        case act::set: vn::index_set(ix, s.a, s.m); break;
        case act::mark: EXPECT_EQ(vn::index_mark(ix, s.a), s.m) << "step " << i; break;
        case act::size: EXPECT_EQ(vn::index_size(ix, s.a), s.want) << "step " << i; break;
        case act::below: EXPECT_EQ(vn::index_below(ix, s.m, s.a), s.want) << "step " << i; break;
        case act::above: EXPECT_EQ(vn::index_above(ix, s.m, s.a), s.want) << "step " << i; break;
        case act::fit: EXPECT_EQ(vn::index_first_fit(ix, s.a), s.want) << "step " << i; break;
        }
        ++i;
    }
}

} // namespace
