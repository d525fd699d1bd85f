// Benchmark of ALLOCATE and DEALLOCATE: arrays of 1 to 256 bytes allocated
// and deallocated in random order with a steady number live, through the
// calls compiled code makes for the statements, against the peer program
// (bench/peer/allocate_peer.f90) running the same sequence.
//   allocate_bench [-n RUNS]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "alloc_plan.h"
#include "bench_common.h"
#include "peer_program.h"
#include "vunowiod/allocate.h"

namespace {

constexpr int default_runs = 9;

constexpr bench::alloc_case cases[] = {
    {"ALLOCATE+DEALLOCATE 100,000, 10,000 live", 100000, 10000},
    {"ALLOCATE+DEALLOCATE 1,000,000, 100,000 live", 1000000, 100000},
};

// The plan as the peer reads it: the number of allocations and of slots,
// then a size per allocation and a slot (1-based) per allocation.
bool write_plan(const std::string &path, const bench::alloc_plan &p) {
    std::vector<int32_t> words{int32_t(p.size.size()), int32_t(p.live)};
    for (uint32_t n : p.size) words.push_back(int32_t(n));
    for (uint32_t at : p.slot) words.push_back(int32_t(at + 1));
    return bench::write_bytes(path, words.data(), words.size() * sizeof(int32_t));
}

int8_t mark_of(uint32_t k) { return int8_t(k & 127); }

// The peer's loop as compiled code runs it: an allocatable INTEGER*1 array
// per slot, ALLOCATE (A(N)) and DEALLOCATE (A), the first and last element
// set after the one and checked before the other. Returns the arrays found
// changed, or -1 when a statement failed.
int64_t library_run(const bench::alloc_plan &p, std::vector<vn_descriptor> &slots, std::vector<uint32_t> &held) {
    int64_t changed = 0;
    bool failed = false;
    const auto put = [&](uint32_t at, uint32_t k) {
        vn_descriptor &d = slots[at];
        const int32_t n = int32_t(p.size[k]);
        d.rank = 1;
        d.dims[0][0] = 1;
        d.dims[0][1] = n;
        d.dims[0][2] = 1;
        failed |= _vn_agetmem(5, &d, n, 1, 0, 0) != 0;
        int8_t *a = reinterpret_cast<int8_t *>(d.data);
        a[0] = a[n - 1] = mark_of(k);
        held[at] = k;
    };
    const auto take_back = [&](uint32_t at) {
        vn_descriptor &d = slots[at];
        const uint32_t k = held[at];
        const int8_t *a = reinterpret_cast<const int8_t *>(d.data);
        if (a[0] != mark_of(k) || a[p.size[k] - 1] != mark_of(k)) ++changed;
        failed |= _vn_afremem(2, &d, 0) != 0;
    };
    for (uint32_t i = 0; i < p.live && !failed; ++i) put(i, i);
    for (uint32_t i = p.live; i < p.size.size() && !failed; ++i) {
        take_back(p.slot[i]);
        put(p.slot[i], i);
    }
    for (uint32_t i = 0; i < p.live && !failed; ++i) take_back(i);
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

bench::row run_case(const bench::alloc_case &c, int runs, const std::string &peer, const std::string &dir) {
    const bench::alloc_plan p = bench::make_alloc_plan(c);
    const std::string plan_path = dir + "/plan.bin";
    if (!peer.empty() && !write_plan(plan_path, p)) {
        std::fprintf(stderr, "allocate_bench: cannot write %s\n", plan_path.c_str());
        std::exit(1);
    }
    std::vector<vn_descriptor> slots(c.live);
    std::vector<uint32_t> held(c.live);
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
    for (const bench::alloc_case &c : cases) bench::print_row(run_case(c, args.runs, peer, dir));
    bench::remove_scratch_dir(dir);
    return 0;
}
