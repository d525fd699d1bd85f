// The heap against a plain model of its two rings: long random sequences of
// allocations, resizes and releases, valid and not, with every address,
// refusal and arena size compared after each call, and the ring headers
// (links and sizes) at checkpoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/heap.h"
#include "vunowiod/heap.h"

namespace {

constexpr size_t H = vn::heap_header_size;
constexpr uint32_t max_request = 0x7FFFFFDF;

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }
size_t block_for(int32_t n) { return round_up(uint32_t(n), 16) + H; }

// A ring as the rings are described: members from the head on, walked one
// by one, nothing indexed.
struct model_ring {
    std::vector<uintptr_t> at;

    // Appended when b lies above the last member, else put before the first
    // member above it on a walk from the head.
    size_t insert(uintptr_t b) {
        if (at.empty() || b > at.back()) {
            at.push_back(b);
            return at.size() - 1;
        }
        size_t i = 0;
        while (at[i] < b) ++i;
        at.insert(at.begin() + long(i), b);
        return i;
    }

    // The member's place on a walk from the head, or at.size().
    size_t find(uintptr_t b) const { return size_t(std::find(at.begin(), at.end(), b) - at.begin()); }
    bool has(uintptr_t b) const { return find(b) < at.size(); }
    void erase(size_t i) { at.erase(at.begin() + long(i)); }
};

// What the model saw happen, so that a run can show it met every case.
struct model_events {
    int arenas = 0, splits = 0, kept_surplus = 0, merges_after = 0, merges_before = 0;
    int grown_in_place = 0, moved = 0, refused = 0;
};

// The heap as described, block by block. Arenas come from the host, so the
// model learns a new arena's address from the heap under test (the block
// it hands out begins the arena) and checks only that the arena is new.
struct heap_model {
    model_ring free_ring, used_ring;
    std::map<uintptr_t, size_t> size;  // the size word of every block
    std::vector<std::pair<uintptr_t, size_t>> arenas;
    size_t arena_size = 0x80000;
    const char *error = nullptr;
    model_events seen;

    void insert_free(uintptr_t b) {
        size_t i = free_ring.insert(b);
        size_t n = free_ring.at.size();
        if (n > 1) {
            size_t j = (i + 1) % n;
            uintptr_t after = free_ring.at[j];
            if (after == b + size[b]) {
                size[b] += size[after];
                free_ring.erase(j);
                if (j < i) --i;
                ++seen.merges_after;
            }
        }
        n = free_ring.at.size();
        if (n > 1) {
            uintptr_t before = free_ring.at[(i + n - 1) % n];
            if (before + size[before] == b) {
                size[before] += size[b];
                free_ring.erase(i);
                ++seen.merges_before;
            }
        }
    }

    // Splits block b down to size s when the surplus is more than 32 bytes.
    void split(uintptr_t b, size_t s) {
        if (size[b] - s <= 32) return;
        size[b + s] = size[b] - s;
        size[b] = s;
        insert_free(b + s);
        ++seen.splits;
    }

    // fresh: where the heap under test put the block, which begins the
    // arena when one is needed.
    uintptr_t take(size_t s, uintptr_t fresh) {
        size_t i = 0;
        while (i < free_ring.at.size() && size[free_ring.at[i]] < s) ++i;
        if (i == free_ring.at.size()) {
            arena_size = s < arena_size ? 2 * arena_size : 4 * round_up(s, 4096);
            for (auto [base, length] : arenas) {
                EXPECT_TRUE(fresh + arena_size <= base || base + length <= fresh) << "a new arena overlaps one";
            }
            arenas.emplace_back(fresh, arena_size);
            size[fresh] = arena_size;
            free_ring.at.push_back(fresh);
            ++seen.arenas;
        }
        uintptr_t b = free_ring.at[i];
        free_ring.erase(i);
        if (size[b] - s <= 32 && size[b] > s) ++seen.kept_surplus;
        split(b, s);
        size[b] = s;
        used_ring.insert(b);
        return b;
    }

    void release(uintptr_t b) {
        used_ring.erase(used_ring.find(b));
        insert_free(b);
    }

    uintptr_t malloc(int32_t n, uintptr_t fresh) {
        if (n == 0 || uint32_t(n) >= max_request) return 0;
        return take(block_for(n), fresh - H) + H;
    }

    uintptr_t realloc(uintptr_t p, int32_t n, uintptr_t fresh) {
        if (!p) return malloc(n, fresh);
        uintptr_t b = p - H;
        if (!used_ring.has(b)) {
            error = "_realloc";
            return 0;
        }
        if (n == 0) {
            release(b);
            return 0;
        }
        if (uint32_t(n) >= max_request) {
            error = "_realloc";
            return 0;
        }
        size_t u = size[b] - H, s = block_for(n);
        if (size_t(n) < u) split(b, s);
        if (size_t(n) <= u) return p;
        uintptr_t after = b + size[b];
        if (free_ring.has(after) && size[after] >= s - size[b]) {
            free_ring.erase(free_ring.find(after));
            size[b] += size[after];
            split(b, s);
            ++seen.grown_in_place;
            return p;
        }
        uintptr_t q = take(s, fresh - H) + H;
        release(b);
        ++seen.moved;
        return q;
    }

    void free(uintptr_t p) {
        if (!used_ring.has(p - H)) {
            error = "_free";
            return;
        }
        release(p - H);
    }
};

// Headers are kept poisoned; the test reads them past the sanitizer.
__attribute__((no_sanitize_address, noinline)) vn::heap_block header_at(uintptr_t a) {
    return *reinterpret_cast<const vn::heap_block *>(a);
}

testing::AssertionResult same_ring(const char *name, const model_ring &r, const heap_model &m,
                                   const vn::heap_block *head) {
    uintptr_t want_head = r.at.empty() ? 0 : r.at[0];
    if (reinterpret_cast<uintptr_t>(head) != want_head) return testing::AssertionFailure() << name << ": head differs";
    size_t n = r.at.size();
    for (size_t i = 0; i < n; ++i) {
        vn::heap_block h = header_at(r.at[i]);
        if (reinterpret_cast<uintptr_t>(h.next) != r.at[(i + 1) % n] ||
            reinterpret_cast<uintptr_t>(h.prev) != r.at[(i + n - 1) % n] || h.size != m.size.at(r.at[i]))
            return testing::AssertionFailure() << name << ": header of member " << i << " of " << n << " differs";
    }
    return testing::AssertionSuccess();
}

// A live block of the run, with the bytes it was filled with.
struct live_block {
    char *p;
    int32_t n;
    char seed;
};

size_t checked_bytes(int32_t n) { return std::min<size_t>(size_t(n), 128); }

void fill(const live_block &b) {
    for (size_t i = 0; i < checked_bytes(b.n); ++i) b.p[i] = char(b.seed + i);
}
bool intact(const live_block &b, int32_t n) {
    for (size_t i = 0; i < checked_bytes(std::min(b.n, n)); ++i) {
        if (b.p[i] != char(b.seed + i)) return false;
    }
    return true;
}

struct profile {
    const char *name;
    uint32_t seed;
    int calls;
    size_t most_live;
    int medium_per_mille;  // requests of 300 to 20,300 bytes
    int large_per_mille;   // requests of 100,000 to 3,100,000 bytes, which take arenas of their own
    int check_every;       // calls between two comparisons of the rings
};

// Named in the test list by its name rather than its bytes.
void PrintTo(const profile &p, std::ostream *os) { *os << p.name; }

class HeapDifferential : public testing::TestWithParam<profile> {
protected:
    std::mt19937 rng;
    heap_model model;
    std::vector<live_block> live;
    std::vector<uintptr_t> released;  // caller addresses given back once (possibly handed out again)

    uint32_t below(uint32_t n) { return rng() % n; }

    int32_t draw_size() {
        const profile &pr = GetParam();
        int r = int(below(1000));
        if (r < pr.large_per_mille) return int32_t(100000 + below(3000000));
        if (r < pr.large_per_mille + pr.medium_per_mille) return int32_t(300 + below(20000));
        return int32_t(1 + below(300));
    }

    // A caller address that may or may not be a live block.
    uintptr_t draw_address() {
        int local = 0;
        uintptr_t some_live = live.empty() ? 0 : reinterpret_cast<uintptr_t>(live[below(uint32_t(live.size()))].p);
        const uintptr_t candidates[] = {
            released.empty() ? 0 : released[below(uint32_t(released.size()))],  // a second release
            some_live + 1, some_live + 8, some_live + 16, some_live + H, some_live - 16,
            reinterpret_cast<uintptr_t>(&local), 0,
        };
        return candidates[below(sizeof candidates / sizeof candidates[0])];
    }

    // The live block at caller address p is gone: released, or moved.
    void forget(uintptr_t p) {
        auto it = std::find_if(live.begin(), live.end(),
                               [p](const live_block &b) { return reinterpret_cast<uintptr_t>(b.p) == p; });
        if (it == live.end()) return;
        *it = live.back();
        live.pop_back();
        released.push_back(p);
    }

    void adopt(uintptr_t p, int32_t n) {
        live_block b{reinterpret_cast<char *>(p), n, char(below(256))};
        fill(b);
        live.push_back(b);
    }

    // One call through the heap and the model; the two must agree.
    testing::AssertionResult step() {
        vn::heap.last_error = model.error = nullptr;
        uint32_t kind = live.size() >= GetParam().most_live ? 45 : below(100);
        if (kind < 45) {
            int32_t n = draw_size();
            bool zeroed = kind >= 40;
            void *p = zeroed ? _vn_calloc(1, n) : _vn_malloc(n);
            uintptr_t want = model.malloc(n, reinterpret_cast<uintptr_t>(p));
            if (reinterpret_cast<uintptr_t>(p) != want) return testing::AssertionFailure() << "malloc " << n;
            if (zeroed && p && std::any_of(static_cast<char *>(p), static_cast<char *>(p) + checked_bytes(n),
                                           [](char c) { return c != 0; }))
                return testing::AssertionFailure() << "calloc " << n << " is not zero";
            if (p) adopt(want, n);
        } else if (kind < 85 && !live.empty()) {
            live_block b = live[below(uint32_t(live.size()))];
            if (!intact(b, b.n)) return testing::AssertionFailure() << "bytes of a live block changed";
            uintptr_t at = reinterpret_cast<uintptr_t>(b.p);
            if (kind < 70) {
                _vn_free(b.p);
                model.free(at);
                forget(at);
                return testing::AssertionSuccess();
            }
            // Often to the usable size, or just around it.
            uint32_t how = below(4);
            int32_t usable = int32_t(model.size.at(at - H) - H);
            int32_t n = how == 0 ? usable : how == 1 ? std::max(1, usable + 1 - int32_t(below(40))) : draw_size();
            void *q = _vn_realloc(b.p, n);
            uintptr_t want = model.realloc(at, n, reinterpret_cast<uintptr_t>(q));
            if (reinterpret_cast<uintptr_t>(q) != want) return testing::AssertionFailure() << "realloc to " << n;
            live_block moved{static_cast<char *>(q), b.n, b.seed};
            if (!intact(moved, n)) return testing::AssertionFailure() << "realloc lost the bytes";
            forget(at);
            adopt(want, n);
        } else {
            uintptr_t p = draw_address();
            bool resize = below(2);
            const int32_t sizes[] = {40, 0, int32_t(max_request), -1};
            int32_t n = sizes[below(4)];
            void *q = resize ? _vn_realloc(reinterpret_cast<void *>(p), n) : nullptr;
            uintptr_t want = 0;
            if (resize) want = model.realloc(p, n, reinterpret_cast<uintptr_t>(q));
            else {
                _vn_free(reinterpret_cast<void *>(p));
                model.free(p);
            }
            if (reinterpret_cast<uintptr_t>(q) != want) return testing::AssertionFailure() << "realloc of any address";
            if (model.error) {
                ++model.seen.refused;
            } else {
                // The address was a live block after all (released, moved or
                // resized), or null, which a resize takes as a new request.
                forget(p);
                if (want) adopt(want, n);
            }
        }
        if ((vn::heap.last_error == nullptr) != (model.error == nullptr) ||
            (model.error && std::strcmp(vn::heap.last_error, model.error) != 0))
            return testing::AssertionFailure() << "the error hook differs";
        if (vn::heap.arena_size != model.arena_size) return testing::AssertionFailure() << "arena size differs";
        return testing::AssertionSuccess();
    }
};

TEST_P(HeapDifferential, EveryCallAgreesWithTheRings) {
    const profile &pr = GetParam();
    rng.seed(pr.seed);
    for (int call = 0; call < pr.calls; ++call) {
        ASSERT_TRUE(step()) << "call " << call;
        if (call % pr.check_every == 0 || call == pr.calls - 1) {
            ASSERT_TRUE(same_ring("free ring", model.free_ring, model, vn::heap.free_ring)) << "call " << call;
            ASSERT_TRUE(same_ring("used ring", model.used_ring, model, vn::heap.used_ring)) << "call " << call;
        }
    }
    // The run met every case of the description.
    const model_events &e = model.seen;
    const std::pair<const char *, int> met[] = {
        {"arenas", e.arenas}, {"splits", e.splits}, {"kept surplus", e.kept_surplus},
        {"merges after", e.merges_after}, {"merges before", e.merges_before},
        {"refusals", e.refused}, {"grown in place", e.grown_in_place}, {"moved", e.moved},
    };
    for (auto [name, count] : met) EXPECT_GT(count, 0) << name;
    if (pr.large_per_mille) EXPECT_GT(e.arenas, 1);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HeapDifferential,
                         testing::Values(profile{"small", 1, 60000, 300, 0, 0, 1},
                                         profile{"mixed", 2, 60000, 1500, 80, 0, 50},
                                         profile{"large", 3, 8000, 60, 100, 6, 1},
                                         profile{"crowded", 4, 40000, 4000, 20, 0, 2000}),
                         [](const testing::TestParamInfo<profile> &info) { return std::string(info.param.name); });

} // namespace
