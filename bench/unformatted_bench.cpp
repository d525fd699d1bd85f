// Benchmark of unformatted records: one record of 400 MB written and read
// back, 5,000,000 sequential records of 8 bytes, and 5,000,000 direct
// records of RECL=8 written in order and read back in a random order; each
// against the peer program (bench/peer/unformatted_peer.f90), and the large
// record also against plain write and read calls. Every connection has a
// 65535-byte buffer, and every output file exists already when it is
// opened with STATUS='REPLACE', as programs run.
//   unformatted_bench [-n RUNS] [CASE...]     CASE: big seq dir
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "peer_program.h"
#include "vunowiod/connect.h"
#include "vunowiod/unformatted.h"

namespace {

// The record calls take lengths as uint32_t, so this size must stay below 2^32 for the casts in
// library_big to keep its value.
constexpr size_t big_bytes = 400000000;
constexpr uint32_t record_count = 5000000;
constexpr int32_t block_size = 65535;
constexpr int32_t unit = 10;
constexpr int32_t recl = 8;

// One instance serves every case. prepare sizes the vectors once, so no run's time includes their
// allocation, and later runs read into the same storage. big and order stay fixed after prepare,
// as the expected values are worked out from them.
struct bench_data {
    std::string dir;
    std::vector<uint8_t> big, big_read;
    std::vector<int32_t> order;  // record numbers, 1-based, a permutation
    std::vector<int64_t> got;
    std::string path(const char *name) const { return dir + "/" + name; }
};

// Both arguments are evaluated before the call, so the library call written as b is made even when
// a already holds an error. That is why the chains below still reach their close after a failure,
// while the first nonzero status is the one kept.
int32_t first_error(int32_t a, int32_t b) { return a != 0 ? a : b; }

// rec_length is null for sequential access and points to recl for direct access. The null pointer
// and zero length pairs stand for specifiers that are not given, and 11 is the length of
// "UNFORMATTED".
int32_t open_unit(const std::string &path, const char *status, const char *access, const int32_t *rec_length) {
    return _vn_open(unit, path.data(), int32_t(path.size()), status, int32_t(std::strlen(status)), access,
                    int32_t(std::strlen(access)), "UNFORMATTED", 11, rec_length, nullptr, 0, nullptr, 0, nullptr, 0,
                    nullptr, 0, nullptr, 0, nullptr, 0, &block_size);
}

// The values of the record cases, as the peer computes them.
int64_t value_of(uint32_t i) { return int64_t(i) * 3; }

// A record takes three calls in a fixed order: one that names the unit, one that passes the data,
// and one that ends the record. Writing announces the record's length in the first call, while
// reading passes 0 there. The file is closed and opened again as OLD between the two halves, so
// the time covers both connections.
int32_t library_big(bench_data &d, const std::string &path) {
    int32_t st = open_unit(path, "REPLACE", "SEQUENTIAL", nullptr);
    st = first_error(st, _vn_ontzu(unit, uint32_t(d.big.size()), nullptr));
    st = first_error(st, _vn_nchot(d.big.data(), uint32_t(d.big.size())));
    st = first_error(st, _vn_otdnu());
    st = first_error(st, _vn_close(unit, nullptr, 0));
    st = first_error(st, open_unit(path, "OLD", "SEQUENTIAL", nullptr));
    st = first_error(st, _vn_intzu(unit, 0, nullptr));
    st = first_error(st, _vn_nchin(d.big_read.data(), uint32_t(d.big_read.size())));
    st = first_error(st, _vn_indnu());
    return first_error(st, _vn_close(unit, nullptr, 0));
}

int32_t library_seq(bench_data &d, const std::string &path) {
    int32_t st = open_unit(path, "REPLACE", "SEQUENTIAL", nullptr);
    for (uint32_t i = 1; i <= record_count && st == 0; ++i) {
        const int64_t v = value_of(i);
        // Plain assignment loses no error here, because the loop condition lets an iteration start
        // only with st at 0. The two calls after it go through first_error to keep the earliest
        // status.
        st = _vn_ontzu(unit, sizeof v, nullptr);
        st = first_error(st, _vn_nchot(&v, sizeof v));
        st = first_error(st, _vn_otdnu());
    }
    st = first_error(st, _vn_close(unit, nullptr, 0));
    st = first_error(st, open_unit(path, "OLD", "SEQUENTIAL", nullptr));
    for (uint32_t i = 0; i < record_count && st == 0; ++i) {
        st = _vn_intzu(unit, 0, nullptr);
        st = first_error(st, _vn_nchin(&d.got[i], sizeof d.got[i]));
        st = first_error(st, _vn_indnu());
    }
    return first_error(st, _vn_close(unit, nullptr, 0));
}

// Unlike the sequential case, writing and reading share one connection, and each record is chosen
// by the number whose address goes to the first call.
int32_t library_dir(bench_data &d, const std::string &path) {
    int32_t st = open_unit(path, "REPLACE", "DIRECT", &recl);
    for (uint32_t i = 1; i <= record_count && st == 0; ++i) {
        const int64_t v = value_of(i);
        int32_t rec = int32_t(i);
        st = _vn_ontzu(unit, sizeof v, &rec);
        st = first_error(st, _vn_nchot(&v, sizeof v));
        st = first_error(st, _vn_otdnu());
    }
    // got follows the order of reading, not the record number: if order[0] is 7, got[0] receives
    // record 7 and should hold 21. record_differences relies on this.
    for (uint32_t i = 0; i < record_count && st == 0; ++i) {
        st = _vn_intzu(unit, 0, &d.order[i]);
        st = first_error(st, _vn_nchin(&d.got[i], sizeof d.got[i]));
        st = first_error(st, _vn_indnu());
    }
    return first_error(st, _vn_close(unit, nullptr, 0));
}

// The same bytes as the large record, through write and read calls of the
// buffer's size; the file replaced as STATUS='REPLACE' replaces it.
int32_t plain_big(bench_data &d, const std::string &path) {
    // The result is ignored because a missing file is fine. If the old file could not be removed,
    // O_EXCL makes the open below fail, so the data never goes into an existing file.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return 1;
    // A call may transfer fewer bytes than asked, so the position advances by what was really
    // written. With full transfers this makes 6103 calls of 65535 bytes and a last one of 39,895.
    for (size_t at = 0; at < d.big.size();) {
        ssize_t w = write(fd, d.big.data() + at, std::min(size_t(block_size), d.big.size() - at));
        if (w <= 0) return close(fd), 1;
        at += size_t(w);
    }
    if (close(fd) != 0) return 1;
    fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 1;
    for (size_t at = 0; at < d.big_read.size();) {
        ssize_t r = read(fd, d.big_read.data() + at, std::min(size_t(block_size), d.big_read.size() - at));
        // A result of 0 means the file ended before big_read was full, which counts as a failure.
        // The comma expression closes the descriptor before 1 is returned.
        if (r <= 0) return close(fd), 1;
        at += size_t(r);
    }
    return close(fd) == 0 ? 0 : 1;
}

double peer_run(const std::string &program, const char *id, size_t count, const bench_data &d) {
    using bench::shell_quoted;
    // Only the paths need quoting for the shell; the case id and the numbers are plain words. The
    // peer is asked for a single run, so that run_case can alternate the sides.
    return bench::peer_seconds(program, std::string(id) + " 1 " + std::to_string(count) + " " +
                                            shell_quoted(d.path("peer.bin")) + " " + shell_quoted(d.path("order.bin")) +
                                            " " + shell_quoted(d.path("peer_result.bin")));
}

// What a case's side read back, against what was written: the number of
// values (bytes of the large record) that differ.
uint64_t big_differences(const uint8_t *got, size_t n, const bench_data &d) {
    // A wrong length adds the full size on top of the differing bytes in the common part, so a
    // short or empty result can never count as 0 differences.
    uint64_t diff = n == d.big.size() ? 0 : d.big.size();
    for (size_t i = 0; i < std::min(n, d.big.size()); ++i) diff += got[i] != d.big[i];
    return diff;
}

uint64_t record_differences(const int64_t *got, size_t n, const char *id, const bench_data &d) {
    uint64_t diff = n == record_count ? 0 : record_count;
    for (size_t i = 0; i < std::min<size_t>(n, record_count); ++i) {
        // Direct records were read in the order of d.order, sequential ones in file order from 1,
        // so got[2] is expected to be 9 in the sequential case.
        const uint32_t k = id[0] == 'd' ? uint32_t(d.order[i]) : uint32_t(i + 1);
        diff += got[i] != value_of(k);
    }
    return diff;
}

uint64_t library_differences(const char *id, const bench_data &d) {
    return id[0] == 'b' ? big_differences(d.big_read.data(), d.big_read.size(), d)
                        : record_differences(d.got.data(), d.got.size(), id, d);
}

uint64_t peer_differences(const char *id, const bench_data &d) {
    // read_bytes returns an empty string when the file cannot be opened, and the length check then
    // counts every value as different.
    const std::string b = bench::read_bytes(d.path("peer_result.bin"));
    if (id[0] == 'b') return big_differences(reinterpret_cast<const uint8_t *>(b.data()), b.size(), d);
    return record_differences(reinterpret_cast<const int64_t *>(b.data()), b.size() / sizeof(int64_t), id, d);
}

struct unf_case {
    const char *id;
    const char *name;
    int32_t (*library)(bench_data &, const std::string &);
    size_t count;  // the peer's COUNT
    double goal;
    int runs;
};

// The code tells cases apart by the first letter of id: 'b' selects the byte comparison and the
// plain side, 'd' the random order. A new case needs a first letter that leads to the right
// branches.
const unf_case cases[] = {
    {"big", "unformatted WRITE+READ one 400 MB record", library_big, big_bytes, 1.0, 5},
    {"seq", "unformatted 5M records of 8 bytes, WRITE+READ", library_seq, record_count, 2.0, 5},
    {"dir", "direct RECL=8 5M WRITE, READ in random order", library_dir, record_count, 2.0, 3},
};

// The time includes opening and closing the unit. NaN marks a failed run, which run_case tests to
// stop the case.
double time_library(const unf_case &c, bench_data &d, const std::string &path) {
    auto t0 = bench::clock_type::now();
    const int32_t st = c.library(d, path);
    const double t = bench::seconds_since(t0);
    if (st != 0) std::fprintf(stderr, "unformatted_bench %s: status %d\n", c.id, st);
    return st == 0 ? t : NAN;
}

std::string median_text(const std::vector<double> &v) { return bench::seconds_text(bench::median(v)); }

// The sides take turns, a run each; every output file exists before its
// run (the first run's, made here) and nothing is left to write back.
void run_case(const unf_case &c, int runs, bench_data &d, const std::string &peer) {
    const std::string lib_path = d.path("library.bin"), plain_path = d.path("plain.bin");
    for (const std::string &p : {lib_path, plain_path, d.path("peer.bin")}) close(open(p.c_str(), O_CREAT | O_WRONLY, 0644));
    const bool with_plain = c.id[0] == 'b';
    std::vector<double> lib, pr, plain;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        sync();
        const double t = time_library(c, d, lib_path);
        ok = !std::isnan(t);
        lib.push_back(t);
        // The check runs after the clock has stopped, and before the plain side, which also reads
        // into big_read.
        if (ok && i == 0 && library_differences(c.id, d) != 0) {
            std::fprintf(stderr, "unformatted_bench %s: the library read back other values\n", c.id);
            ok = false;
        }
        if (ok && !peer.empty()) {
            sync();
            const double p = peer_run(peer, c.id, c.count, d);
            ok = !std::isnan(p);
            pr.push_back(p);
        }
        if (ok && with_plain) {
            sync();
            auto t0 = bench::clock_type::now();
            ok = plain_big(d, plain_path) == 0;
            plain.push_back(bench::seconds_since(t0));
        }
    }
    // runs is at least 1, so lib has an entry even when the first run failed.
    const double lib_time = bench::median(lib);
    bench::row row{c.name, ok ? median_text(lib) : "failed", "-", "-", c.goal, "-"};
    if (peer.empty()) {
        row.peer = "missing";
    } else if (ok) {
        // With ok still true, every round has added a peer time, so pr is not empty here.
        row.peer = median_text(pr);
        row.ratio = bench::ratio_text(lib_time, bench::median(pr));
        row.differences = "library " + std::to_string(library_differences(c.id, d)) + ", peer " +
                          std::to_string(peer_differences(c.id, d));
    }
    bench::print_row(row);
    if (with_plain && ok) {
        bench::print_row({"the 400 MB record against plain write/read", median_text(lib), median_text(plain),
                          bench::ratio_text(lib_time, bench::median(plain)), 0.9,
                          std::to_string(big_differences(d.big_read.data(), d.big_read.size(), d)) + " bytes"});
    }
}

bool prepare(bench_data &d) {
    d.big.resize(big_bytes);
    // The values repeat every 251 bytes, from -124 up to 125 and then -125. As 65535 leaves 24
    // when divided by 251, data displaced by one buffer would not match.
    for (size_t i = 0; i < big_bytes; ++i) d.big[i] = uint8_t(int((i + 1) % 251) - 125);  // the peer's pattern
    d.big_read.assign(big_bytes, 0);
    d.got.assign(record_count, 0);
    d.order.resize(record_count);
    for (uint32_t i = 0; i < record_count; ++i) d.order[i] = int32_t(i + 1);
    uint64_t state = 0x9e3779b97f4a7c15ull;
    // A shuffle from the end: each entry swaps with one at or before it, so the numbers stay a
    // permutation and each record is read once. The fixed starting state gives the same order in
    // every execution, and the unsigned product wraps modulo 2^64.
    for (uint32_t i = record_count - 1; i > 0; --i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(d.order[i], d.order[(state >> 33) % (i + 1)]);
    }
    return bench::write_bytes(d.path("order.bin"), d.order.data(), d.order.size() * sizeof(int32_t));
}

} // namespace

int main(int argc, char **argv) {
    // An explicit -n is raised to at least 1, so 0 can only mean that none was given.
    const bench::arguments args = bench::parse_arguments(argc, argv, 0);  // 0: each case's own
    bench::start_console_program(block_size);

    bench_data d;
    d.dir = bench::make_scratch_dir();
    // The empty test must come first: without a directory, prepare would write order.bin at the
    // file system's root.
    if (d.dir.empty() || !prepare(d)) {
        std::fprintf(stderr, "unformatted_bench: cannot prepare the input files\n");
        if (!d.dir.empty()) bench::remove_scratch_dir(d.dir);
        return 1;
    }
    const std::string peer = bench::find_peer("unformatted_peer", "unformatted_bench");
    // A failed case prints its row and the next one still runs.
    for (const unf_case &c : cases)
        if (args.chosen(c.id)) run_case(c, args.runs ? args.runs : c.runs, d, peer);
    bench::remove_scratch_dir(d.dir);
    return 0;
}
