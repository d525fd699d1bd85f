// Benchmark of the library's heap: small blocks (1 to 256 bytes) allocated and
// released in random order with a steady number live, against the C
// library's malloc and free running the same sequence.
//   heap_bench [-n RUNS]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_plan.h"
#include "bench_common.h"
#include "vunowiod/heap.h"

namespace {

// Runs per side: enough that a few runs slowed by the shared machine do not
// move the median.
constexpr int default_runs = 9;

// Ten allocations per live block at three sizes, so that the table shows how
// the time per call grows with the number of blocks.
constexpr bench::alloc_case cases[] = {
    {"heap alloc+free 10,000, 1,000 live", 10000, 1000},
    {"heap alloc+free 100,000, 10,000 live", 100000, 10000},
    {"heap alloc+free 1,000,000, 100,000 live", 1000000, 100000},
};

// Every block's first and last byte are written when it is allocated and
// checked when it is released; returns the number of blocks found changed.
template <typename Alloc, typename Release>
uint32_t run_plan(const bench::alloc_plan &p, std::vector<unsigned char *> &slots, std::vector<uint32_t> &held, Alloc alloc,
                  Release release) {
    uint32_t changed = 0;
    const auto put = [&](uint32_t at, uint32_t i) {
        uint32_t n = p.size[i];
        unsigned char *b = static_cast<unsigned char *>(alloc(n));
        if (!b) {
            std::fprintf(stderr, "heap_bench: no memory\n");
            std::exit(1);
        }
        b[0] = b[n - 1] = static_cast<unsigned char>(i);
        slots[at] = b;
        held[at] = i;
    };
    const auto take_back = [&](uint32_t at) {
        unsigned char *b = slots[at];
        uint32_t i = held[at];
        auto mark = static_cast<unsigned char>(i);
        if (b[0] != mark || b[p.size[i] - 1] != mark) ++changed;
        release(b);
    };
    for (uint32_t i = 0; i < p.live; ++i) put(i, i);
    for (uint32_t i = p.live; i < p.size.size(); ++i) {
        take_back(p.slot[i]);
        put(p.slot[i], i);
    }
    for (uint32_t i = 0; i < p.live; ++i) take_back(i);
    return changed;
}

bench::row run_case(const bench::alloc_case &c, int runs) {
    bench::alloc_plan p = bench::make_alloc_plan(c);
    std::vector<unsigned char *> slots(c.live);
    std::vector<uint32_t> held(c.live);  // the allocation in each slot
    std::vector<double> lib_times, peer_times;
    uint32_t lib_changed = 0, peer_changed = 0;
    // The two sides take turns, a run each, so that both meet the same
    // conditions of a shared machine. Each keeps the memory of its earlier
    // runs, as a program's heap would.
    for (int i = 0; i < runs; ++i) {
        auto t0 = bench::clock_type::now();
        lib_changed += run_plan(
            p, slots, held, [](uint32_t n) { return _vn_malloc(int32_t(n)); }, [](void *b) { _vn_free(b); });
        lib_times.push_back(bench::seconds_since(t0));
        t0 = bench::clock_type::now();
        peer_changed += run_plan(
            p, slots, held, [](uint32_t n) { return std::malloc(n); }, [](void *b) { std::free(b); });
        peer_times.push_back(bench::seconds_since(t0));
    }
    double lib_time = bench::median(lib_times), peer_time = bench::median(peer_times);
    std::string differences = lib_changed + peer_changed == 0
                                  ? "0 blocks"
                                  : std::to_string(lib_changed) + " library blocks, " +
                                        std::to_string(peer_changed) + " malloc blocks changed";
    // The time of one allocation and its release, which shows how the cost
    // grows from case to case.
    char per_call[64];
    std::snprintf(per_call, sizeof per_call, "; %.0f ns a pair of calls (malloc/free %.0f)",
                  lib_time / c.allocations * 1e9, peer_time / c.allocations * 1e9);
    return {c.name, bench::seconds_text(lib_time), bench::seconds_text(peer_time),
            bench::ratio_text(lib_time, peer_time), 0.5, differences + per_call};
}

} // namespace

int main(int argc, char **argv) {
    int runs = default_runs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    }
    for (const bench::alloc_case &c : cases) bench::print_row(run_case(c, runs));
    return 0;
}
