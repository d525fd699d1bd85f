// Benchmark of ALLOCATE and DEALLOCATE: arrays of 1 to 256 bytes allocated
// and deallocated in random order with a steady number live, through the
// calls compiled code makes for the statements, against the peer program
// (bench/peer/allocate_peer.f90) running the same sequence.
//   allocate_bench [-n RUNS]
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "peer_program.h"
#include "vunowiod/allocate.h"

namespace {

constexpr int default_runs = 9;
constexpr uint32_t largest_array = 256;

struct allocate_case {
    const char *name;
    uint32_t allocations;
    uint32_t live;
};

constexpr allocate_case cases[] = {
    {"ALLOCATE+DEALLOCATE 100,000, 10,000 live", 100000, 10000},
    {"ALLOCATE+DEALLOCATE 1,000,000, 100,000 live", 1000000, 100000},
};

// The sequence both sides run, as the peer reads it: the counts, then a
// size and a slot (1-based) per allocation; the first `live` allocations
// fill the slots in order and each later one replaces the array in its slot.
struct plan {
    int32_t allocations;
    int32_t live;
    std::vector<int32_t> size;
    std::vector<int32_t> slot;
};

plan make_plan(const allocate_case &c) {
    std::mt19937 rng(c.allocations);
    plan p{int32_t(c.allocations), int32_t(c.live), {}, {}};
    for (uint32_t i = 0; i < c.allocations; ++i) {
        p.size.push_back(int32_t(1 + rng() % largest_array));
        p.slot.push_back(int32_t(1 + rng() % c.live));
    }
    return p;
}

bool write_plan(const std::string &path, const plan &p) {
    std::string bytes(reinterpret_cast<const char *>(&p.allocations), sizeof p.allocations);
    bytes.append(reinterpret_cast<const char *>(&p.live), sizeof p.live);
    bytes.append(reinterpret_cast<const char *>(p.size.data()), p.size.size() * sizeof(int32_t));
    bytes.append(reinterpret_cast<const char *>(p.slot.data()), p.slot.size() * sizeof(int32_t));
    return bench::write_bytes(path, bytes.data(), bytes.size());
}

int8_t mark_of(int32_t k) { return int8_t(k & 127); }

// The peer's loop as compiled code runs it: an allocatable INTEGER*1 array
// per slot, ALLOCATE (A(N)) and DEALLOCATE (A), the first and last element
// set after the one and checked before the other. Returns the arrays found
// changed, or -1 when a statement failed.
int64_t library_run(const plan &p, std::vector<vn_descriptor> &slots, std::vector<int32_t> &held) {
    int64_t changed = 0;
    bool failed = false;
    const auto put = [&](int32_t at, int32_t k) {
        vn_descriptor &d = slots[size_t(at - 1)];
        const int32_t n = p.size[size_t(k - 1)];
        d.rank = 1;
        d.dims[0][0] = 1;
        d.dims[0][1] = n;
        d.dims[0][2] = 1;
        failed |= _vn_agetmem(5, &d, n, 1, 0, 0) != 0;
        int8_t *a = reinterpret_cast<int8_t *>(d.data);
        a[0] = a[n - 1] = mark_of(k);
        held[size_t(at - 1)] = k;
    };
    const auto take_back = [&](int32_t at) {
        vn_descriptor &d = slots[size_t(at - 1)];
        const int32_t k = held[size_t(at - 1)];
        const int8_t *a = reinterpret_cast<const int8_t *>(d.data);
        if (a[0] != mark_of(k) || a[p.size[size_t(k - 1)] - 1] != mark_of(k)) ++changed;
        failed |= _vn_afremem(2, &d, 0) != 0;
    };
    for (int32_t i = 1; i <= p.live && !failed; ++i) put(i, i);
    for (int32_t i = p.live + 1; i <= p.allocations && !failed; ++i) {
        const int32_t at = p.slot[size_t(i - 1)];
        take_back(at);
        put(at, i);
    }
    for (int32_t i = 1; i <= p.live && !failed; ++i) take_back(i);
    return failed ? -1 : changed;
}

// One run of the peer: its seconds and the arrays it found changed, or NaN.
double peer_run(const std::string &program, const std::string &plan_path, int64_t &changed) {
    FILE *f = popen((bench::shell_quoted(program) + " 1 " + bench::shell_quoted(plan_path)).c_str(), "r");
    if (!f) return NAN;
    double t;
    long long c;
    const bool read = std::fscanf(f, "%lf %lld", &t, &c) == 2;
    if (pclose(f) != 0 || !read) return NAN;
    changed += c;
    return t;
}

bench::row run_case(const allocate_case &c, int runs, const std::string &peer, const std::string &dir) {
    const plan p = make_plan(c);
    const std::string plan_path = dir + "/plan.bin";
    if (!peer.empty() && !write_plan(plan_path, p)) {
        std::fprintf(stderr, "allocate_bench: cannot write %s\n", plan_path.c_str());
        std::exit(1);
    }
    std::vector<vn_descriptor> slots(c.live);
    std::vector<int32_t> held(c.live);
    std::vector<double> lib_times, peer_times;
    int64_t lib_changed = 0, peer_changed = 0;
    // The sides take turns, a run each. The library keeps the heap of its
    // earlier runs, as a long-running program's heap would; the peer starts
    // a fresh process every run.
    for (int i = 0; i < runs; ++i) {
        auto t0 = bench::clock_type::now();
        const int64_t changed = library_run(p, slots, held);
        lib_times.push_back(bench::seconds_since(t0));
        if (changed < 0) {
            std::fprintf(stderr, "allocate_bench: a statement failed\n");
            std::exit(1);
        }
        lib_changed += changed;
        if (!peer.empty()) peer_times.push_back(peer_run(peer, plan_path, peer_changed));
    }
    const double lib_time = bench::median(lib_times), peer_time = bench::median(peer_times);
    const std::string differences = lib_changed + peer_changed == 0
                                        ? "0 arrays"
                                        : std::to_string(lib_changed) + " library arrays, " +
                                              std::to_string(peer_changed) + " peer arrays changed";
    return {c.name, bench::seconds_text(lib_time), bench::seconds_text(peer_time),
            bench::ratio_text(lib_time, peer_time), 0.5, differences};
}

} // namespace

int main(int argc, char **argv) {
    const bench::arguments args = bench::parse_arguments(argc, argv, default_runs);
    const std::string peer = bench::find_peer("allocate_peer", "allocate_bench");
    const std::string dir = bench::make_scratch_dir();
    if (dir.empty()) {
        std::fprintf(stderr, "allocate_bench: no scratch directory\n");
        return 1;
    }
    for (const allocate_case &c : cases) bench::print_row(run_case(c, args.runs, peer, dir));
    bench::remove_scratch_dir(dir);
    return 0;
}
