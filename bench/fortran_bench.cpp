// Benchmark of the formatted, unformatted and NAMELIST cases as a Fortran
// program (bench/fortran/cases.f90): the one compiled object linked with the
// compiler's own run-time library (the peer) and with the adapter onto this
// library, the two taking turns run by run, with their outputs compared.
//   fortran_bench [-n RUNS] [CASE...]
//     CASE: w4e w5f w6i w1e r4e r6i wld ubig useq udir nml
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "field_compare.h"

namespace {

constexpr int default_runs = 9;
constexpr const char *value_count = "2000000";

struct fortran_case {
    const char *id;
    const char *name;
    size_t width; // of one field; 0 for list-directed, whose values are compared
    bool reads;
    double goal;  // peer time / library time
};

constexpr fortran_case cases[] = {
    {"w4e", "Fortran WRITE (4E25.16) REAL*8", 25, false, 5},
    {"w5f", "Fortran WRITE (5F16.6) REAL*8", 16, false, 5},
    {"w6i", "Fortran WRITE (6I12) INTEGER*4", 12, false, 5},
    {"w1e", "Fortran WRITE (E25.16) a statement per value", 25, false, 5},
    {"r4e", "Fortran READ (4E25.16) REAL*8", 0, true, 3},
    {"r6i", "Fortran READ (6I12) INTEGER*4", 0, true, 3},
    {"wld", "Fortran WRITE * REAL*8", 0, false, 3},
    {"ubig", "Fortran unformatted one record of 16 MB, WRITE+READ", 0, true, 1},
    {"useq", "Fortran unformatted a record per REAL*8, WRITE+READ", 0, true, 2},
    {"udir", "Fortran direct RECL=8, WRITE, READ scattered", 0, true, 2},
    {"nml", "Fortran NAMELIST WRITE+READ, 4,000,000 values", 0, true, 4},
};

// The two builds of the program, and a directory of its own for each.
struct side {
    std::string program;
    std::string dir;
    std::vector<double> seconds;
    std::string last_output; // what it printed after the seconds (a read case's sum)
};

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of a case; false when the program failed.
bool run_once(side &s, const fortran_case &c) {
    std::string command = "cd '" + s.dir + "' && '" + s.program + "' " + c.id + " " + value_count + " '" + s.dir + "'";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return false;
    double t = NAN;
    bool timed = std::fscanf(p, "%lf", &t) == 1;
    char rest[128] = "";
    s.last_output.clear();
    while (std::fgets(rest, sizeof rest, p)) s.last_output += rest;
    if (pclose(p) != 0 || !timed) return false;
    s.seconds.push_back(t);
    return true;
}

std::string differences(const fortran_case &c, const side &library, const side &peer) {
    if (c.reads) {
        double a = std::strtod(library.last_output.c_str(), nullptr);
        double b = std::strtod(peer.last_output.c_str(), nullptr);
        return a == b ? "sums of the values read agree" : "sums of the values read differ";
    }
    std::string a = read_file(library.dir + "/out.txt"), b = read_file(peer.dir + "/out.txt");
    bench::field_count n = c.width ? bench::compare_fixed(c.id, a, b, c.width) : bench::compare_list_values(c.id, a, b);
    return std::to_string(n.differing) + " of " + std::to_string(n.fields) + " fields (" +
           std::to_string(n.sign_only) + " by a minus sign only)";
}

} // namespace

int main(int argc, char **argv) {
    int runs = default_runs;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
        else wanted.push_back(argv[i]);
    }
    std::string bin = VN_FORTRAN_BENCH_DIR;
    if (bin.empty()) {
        std::printf("Fortran cases\t-\t-\t-\t0.0\tgfortran not installed: not run\n");
        return 0;
    }
    int status = 0;
    for (const fortran_case &c : cases) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.id) == wanted.end()) continue;
        side library{bin + "/cases_adapter", bench::make_scratch_dir(), {}, {}};
        side peer{bin + "/cases_peer", bench::make_scratch_dir(), {}, {}};
        bool ok = !library.dir.empty() && !peer.dir.empty();
        // Taking turns, each side first in every other run, so that a slow
        // spell of the machine falls on both.
        for (int r = 0; ok && r < runs; ++r) {
            side &first = r % 2 ? peer : library, &second = r % 2 ? library : peer;
            ok = run_once(first, c) && run_once(second, c);
        }
        double a = bench::median(library.seconds), b = bench::median(peer.seconds);
        bench::print_row({c.name, bench::seconds_text(a), bench::seconds_text(b), bench::ratio_text(a, b), c.goal,
                          ok ? differences(c, library, peer) : "a run failed"});
        if (!ok) status = 1;
        bench::remove_scratch_dir(library.dir);
        bench::remove_scratch_dir(peer.dir);
    }
    return status;
}
