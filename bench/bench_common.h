// Shared pieces of the benchmark programs: the clock, medians, a scratch
// directory, and the table row every program prints for run_bench.sh.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fresh directory under $TMPDIR (or /tmp); empty when it cannot be made.
inline std::string make_scratch_dir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vnbench.XXXXXX";
    return mkdtemp(dir.data()) ? dir : std::string();
}

// Removes the directory and the files in it (the benchmarks make no
// subdirectories).
inline void remove_scratch_dir(const std::string &dir) {
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

// One line of the table, tab-separated: case, library and peer time
// (median seconds), ratio peer / library (higher is better for the
// library), goal for the ratio, and the differences between the two sides.
struct row {
    std::string name;
    std::string library;
    std::string peer;
    std::string ratio;
    double goal;
    std::string differences;
};

inline std::string seconds_text(double s) {
    if (std::isnan(s)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

inline std::string ratio_text(double library, double peer) {
    if (std::isnan(library) || std::isnan(peer) || library <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", peer / library);
    return text;
}

// Printed and flushed at once, so that the rows of finished cases survive
// a later case that fails.
inline void print_row(const row &r) {
    std::printf("%s\t%s\t%s\t%s\t%.1f\t%s\n", r.name.c_str(), r.library.c_str(), r.peer.c_str(),
                r.ratio.c_str(), r.goal, r.differences.c_str());
    std::fflush(stdout);
}

} // namespace bench
