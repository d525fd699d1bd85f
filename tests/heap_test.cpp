// The library's heap: block sizes, arena growth, validation of releases,
// coalescing, resizing in place, and the sanitizer's view of blocks.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/heap.h"
#include "vunowiod/heap.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t H = vn::heap_header_size;
constexpr size_t MiB = 1 << 20;

// The block size a request of n bytes takes.
constexpr size_t block_for(size_t n) { return (n + 15) / 16 * 16 + H; }
constexpr size_t arena_for(size_t s) { return 4 * ((s + 4095) / 4096 * 4096); }

// The tests look into headers through the documented layout. The heap keeps
// headers poisoned, so these reads bypass the sanitizer.
__attribute__((no_sanitize_address, noinline)) size_t size_word(const vn::heap_block *b) { return b->size; }

const vn::heap_block *block_of(const void *p) {
    return reinterpret_cast<const vn::heap_block *>(static_cast<const char *>(p) - H);
}
size_t block_size(const void *p) { return size_word(block_of(p)); }

char *alloc(size_t n) { return static_cast<char *>(_vn_malloc(int32_t(n))); }

void fill(char *p, size_t n, unsigned seed) {
    for (size_t i = 0; i < n; ++i) p[i] = char(seed + i * 7);
}
bool intact(const char *p, size_t n, unsigned seed) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != char(seed + i * 7)) return false;
    }
    return true;
}

TEST(Heap, RefusesEmptyAndOversizedRequests) {
    const int32_t refused[] = {0, 0x7FFFFFDF, 0x7FFFFFFF, -1, INT32_MIN};
    for (int32_t n : refused) EXPECT_EQ(_vn_malloc(n), nullptr) << n;
    // Nothing was asked of the host.
    EXPECT_EQ(vn::heap.free_ring, nullptr);
    EXPECT_EQ(vn::heap.arena_size, size_t(0x80000));
}

TEST(Heap, OneByteTakesTheSmallestBlockOfAOneMebibyteArena) {
    char *p = alloc(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(block_size(p), H + 16);
    EXPECT_EQ(vn::heap.used_ring, block_of(p));
    EXPECT_EQ(vn::heap.arena_size, MiB);
    // The rest of the arena is the one free block, right behind.
    ASSERT_EQ(reinterpret_cast<char *>(vn::heap.free_ring), p + 16);
    EXPECT_EQ(size_word(vn::heap.free_ring), MiB - (H + 16));
}

// A run of requests and the arena size after each.
struct arena_step {
    size_t n;
    size_t arena_after;
};
class HeapArenas : public testing::TestWithParam<std::vector<arena_step>> {};

TEST_P(HeapArenas, GrowByDoublingOrToFourTimesALargeRequest) {
    for (const arena_step &s : GetParam()) {
        char *p = alloc(s.n);
        ASSERT_NE(p, nullptr) << s.n;
        EXPECT_EQ(block_size(p), block_for(s.n));
        EXPECT_EQ(vn::heap.arena_size, s.arena_after) << s.n;
        fill(p, s.n, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HeapArenas,
                         testing::Values(std::vector<arena_step>{{1, MiB}, {3 * MiB, arena_for(3 * MiB + H)}},
                                         std::vector<arena_step>{{600000, arena_for(block_for(600000))}},
                                         // The second request fits the first arena; the third does not.
                                         std::vector<arena_step>{{1, MiB}, {1000000, MiB}, {100000, 2 * MiB}}),
                         [](const testing::TestParamInfo<std::vector<arena_step>> &info) {
                             return "sequence" + std::to_string(info.index);
                         });

TEST(Heap, BadReleasesAreIgnored) {
    char *a = alloc(64), *b = alloc(64);
    ASSERT_NE(alloc(64), nullptr);  // keeps b away from the arena's free rest
    fill(b, 64, 9);
    _vn_free(a);
    EXPECT_EQ(vn::heap.last_error, nullptr);

    int on_stack = 0;
    void *bad[] = {a, b + 1, b + 64, &on_stack, nullptr};
    for (void *p : bad) {
        vn::heap.last_error = nullptr;
        _vn_free(p);
        EXPECT_STREQ(vn::heap.last_error, "_free");
    }
    EXPECT_TRUE(intact(b, 64, 9));
    // a went onto the free ring once only.
    EXPECT_EQ(alloc(64), a);
    char *next = alloc(64);
    EXPECT_NE(next, a);
    EXPECT_GT(next, b);
    vn::heap.last_error = nullptr;
    _vn_free(b);
    EXPECT_EQ(vn::heap.last_error, nullptr);
}

class HeapMerge : public testing::TestWithParam<bool> {};

TEST_P(HeapMerge, AdjacentFreeBlocksMergeInEitherOrder) {
    bool lower_first = GetParam();
    char *a = alloc(64), *b = alloc(64);
    ASSERT_NE(alloc(64), nullptr);
    _vn_free(lower_first ? a : b);
    _vn_free(lower_first ? b : a);
    ASSERT_EQ(vn::heap.free_ring, block_of(a));
    EXPECT_EQ(size_word(vn::heap.free_ring), 2 * block_for(64));
    EXPECT_EQ(alloc(2 * block_for(64) - H), a);
}

INSTANTIATE_TEST_SUITE_P(LowerFirst, HeapMerge, testing::Bool());

TEST(Heap, BlockBetweenTwoFreeNeighboursMergesWithBoth) {
    char *a = alloc(64), *b = alloc(100), *c = alloc(64);
    ASSERT_NE(alloc(64), nullptr);
    _vn_free(a);
    _vn_free(c);
    _vn_free(b);
    size_t merged = 2 * block_for(64) + block_for(100);
    ASSERT_EQ(vn::heap.free_ring, block_of(a));
    EXPECT_EQ(size_word(vn::heap.free_ring), merged);
    EXPECT_EQ(alloc(merged - H), a);
}

TEST(Heap, ShrinkKeepsTheAddressAndSplitsOffALargeSurplus) {
    struct shrink {
        size_t from, to;
        bool split;
    };
    const shrink cases[] = {{1000, 100, true}, {100, 60, true}, {100, 80, false}, {100, 97, false}};
    for (const shrink &c : cases) {
        char *p = alloc(c.from);
        ASSERT_NE(alloc(16), nullptr);  // a used neighbour: the surplus cannot merge onward
        fill(p, c.from, 5);
        ASSERT_EQ(_vn_realloc(p, int32_t(c.to)), p) << c.from << " -> " << c.to;
        EXPECT_TRUE(intact(p, c.to, 5));
        EXPECT_EQ(block_size(p), c.split ? block_for(c.to) : block_for(c.from)) << c.from << " -> " << c.to;
        if (c.split) {
            size_t surplus = block_for(c.from) - block_for(c.to);
            EXPECT_EQ(alloc(surplus - H), p + block_for(c.to));
        }
    }
}

TEST(Heap, ResizeToTheUsableSizeKeepsTheBlock) {
    char *p = alloc(20);
    size_t usable = block_for(20) - H;
    EXPECT_EQ(_vn_realloc(p, int32_t(usable)), p);
    EXPECT_EQ(block_size(p), block_for(20));
}

TEST(Heap, GrowAbsorbsAFreeNeighbourThatIsLargeEnough) {
    char *a = alloc(100), *b = alloc(200);
    char *guard = alloc(16);
    ASSERT_NE(guard, nullptr);
    fill(a, 100, 1);
    fill(guard, 16, 2);
    _vn_free(b);
    ASSERT_EQ(_vn_realloc(a, 250), a);
    EXPECT_TRUE(intact(a, 100, 1));
    EXPECT_EQ(block_size(a), block_for(250));
    // The surplus of the absorbed block is free again, just behind.
    EXPECT_EQ(alloc(16), a + block_for(250));
    EXPECT_TRUE(intact(guard, 16, 2));
    // The arena's free rest counts as a neighbour too.
    char *last = alloc(100);
    EXPECT_EQ(_vn_realloc(last, 5000), last);
}

// Parameter: the neighbour is free but too small (else it is used).
class HeapMove : public testing::TestWithParam<bool> {};

TEST_P(HeapMove, GrowMovesTheDataWhenTheNeighbourCannotServe) {
    bool neighbour_free = GetParam();
    char *a = alloc(100), *b = alloc(16);
    char *guard = alloc(16);
    fill(a, 100, 4);
    fill(guard, 16, 6);
    if (neighbour_free) _vn_free(b);
    else fill(b, 16, 8);
    char *q = static_cast<char *>(_vn_realloc(a, 300));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, a);
    EXPECT_TRUE(intact(q, 100, 4));
    EXPECT_TRUE(intact(guard, 16, 6));
    if (!neighbour_free) {
        EXPECT_TRUE(intact(b, 16, 8));
    }
    // The old block was released (merged with the free neighbour, if any).
    EXPECT_EQ(alloc(100), a);
}

INSTANTIATE_TEST_SUITE_P(NeighbourFree, HeapMove, testing::Bool());

TEST(Heap, ResizeEdgeCases) {
    char *p = static_cast<char *>(_vn_realloc(nullptr, 40));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(block_size(p), block_for(40));
    fill(p, 40, 7);

    for (int32_t n : {0x7FFFFFDF, -5}) {
        vn::heap.last_error = nullptr;
        EXPECT_EQ(_vn_realloc(p, n), nullptr);
        EXPECT_STREQ(vn::heap.last_error, "_realloc");
        EXPECT_TRUE(intact(p, 40, 7));
    }
    vn::heap.last_error = nullptr;
    EXPECT_EQ(_vn_realloc(p + 8, 80), nullptr);
    EXPECT_STREQ(vn::heap.last_error, "_realloc");

    // Size 0 releases the block: it is no longer live.
    vn::heap.last_error = nullptr;
    EXPECT_EQ(_vn_realloc(p, 0), nullptr);
    EXPECT_EQ(vn::heap.last_error, nullptr);
    EXPECT_EQ(_vn_realloc(p, 40), nullptr);
    EXPECT_STREQ(vn::heap.last_error, "_realloc");
    EXPECT_EQ(alloc(40), p);
}

TEST(Heap, CallocRefusesOverflowAndZeroFactors) {
    struct factors {
        int32_t count, size;
    };
    const factors refused[] = {{65536, 65536}, {0, 5}, {5, 0}, {-1, -1}, {-1, 2}, {0x10000, 0x8000}, {1, 0x7FFFFFDF}};
    for (const factors &f : refused) EXPECT_EQ(_vn_calloc(f.count, f.size), nullptr) << f.count << " x " << f.size;
}

TEST(Heap, CallocZeroesReusedMemory) {
    char *p = alloc(256);
    std::memset(p, 0xAA, 256);
    _vn_free(p);
    char *q = static_cast<char *>(_vn_calloc(16, 16));
    ASSERT_EQ(q, p);
    EXPECT_EQ(block_size(q), block_for(256));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(q[i], 0) << i;
}

// Win32 has no limit of a process's address space to set (a job's memory
// limit counts committed memory, and wine does not enforce it): the
// refusing host is a POSIX test.
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// The process's virtual memory in bytes.
size_t virtual_size() {
    unsigned long pages = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// A host that refuses the grown arena: the heap asks for just the block,
// and a second refusal is "no memory" (the old block stays valid).
void run_with_little_address_space() {
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = virtual_size() + 300 * MiB;
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(10);
    size_t n = 100 * MiB;
    char *p = alloc(n);
    if (!p) _exit(11);
    if (vn::heap.arena_size != block_for(n)) _exit(12);
    fill(p, 4096, 3);
    if (_vn_realloc(p, int32_t(250 * MiB)) != nullptr) _exit(13);
    if (std::strcmp(vn::heap.last_error, "_realloc") != 0) _exit(14);
    if (!intact(p, 4096, 3)) _exit(15);
    if (alloc(250 * MiB) != nullptr) _exit(16);
    _exit(0);
}

TEST(HeapDeathTest, ArenaFallsBackToTheRequestWhenTheHostRefuses) {
    EXPECT_EXIT(run_with_little_address_space(), testing::ExitedWithCode(0), "");
}
#endif

#ifdef __SANITIZE_ADDRESS__
TEST(Heap, OnlyTheRequestedBytesAreAddressable) {
    char *p = alloc(20);
    EXPECT_EQ(__asan_region_is_poisoned(p, 20), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 20));
    EXPECT_TRUE(__asan_address_is_poisoned(p - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(p - H));

    ASSERT_EQ(_vn_realloc(p, 10), p);  // shrinks in place without a split
    EXPECT_EQ(__asan_region_is_poisoned(p, 10), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 10));

    ASSERT_EQ(_vn_realloc(p, 200), p);  // grows into the arena's free rest
    EXPECT_EQ(__asan_region_is_poisoned(p, 200), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 200));

    ASSERT_EQ(_vn_realloc(p, 30), p);  // shrinks with a split
    EXPECT_EQ(__asan_region_is_poisoned(p, 30), nullptr);
    EXPECT_NE(__asan_region_is_poisoned(p + 30, 200 - 30), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 30));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 199));

    _vn_free(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
}

TEST(HeapDeathTest, WritePastTheRequestIsCaught) {
    EXPECT_DEATH(
        {
            volatile char *p = alloc(20);
            p[20] = 1;
        },
        "heap-buffer-overflow|use-after-poison");
}

TEST(HeapDeathTest, ReadOfAFreedBlockIsCaught) {
    EXPECT_DEATH(
        {
            volatile char *p = alloc(20);
            p[0] = 1;
            _vn_free(const_cast<char *>(p));
            std::printf("%d\n", p[0]);
        },
        "heap-buffer-overflow|use-after-poison");
}
#endif

} // namespace
