// What the benchmark programs that race a peer program share: their
// arguments, the start-up of a compiled console program, the peer's runs,
// and the files both sides read and write.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vunowiod/environment.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace bench {

// [-n RUNS] [CASE...]: no case named runs them all.
struct arguments {
    int runs;
    std::vector<std::string> wanted;
    bool chosen(const char *id) const {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), id) != wanted.end();
    }
};

inline arguments parse_arguments(int argc, char **argv, int default_runs) {
    arguments a{default_runs, {}};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) a.runs = std::max(1, std::atoi(argv[++i]));
        else a.wanted.push_back(argv[i]);
    }
    return a;
}

// The start-up of a compiled console program with this block size.
inline void start_console_program(int32_t block_size) {
    int32_t options[16] = {0, block_size};
    _vn_console_main();
    _vn_setup_flg2rt(options);
    _vn_init_command_line();
}

inline std::string shell_quoted(const std::string &s) {
    std::string q = "'";
    for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// The peer program of that name, built beside the benchmarks; empty (and
// said) when no Fortran compiler was found.
inline std::string find_peer(const char *peer, const char *bench_name) {
    std::string program = std::string(VN_PEER_DIR) + "/" + peer;
    if (std::strlen(VN_PEER_DIR) == 0 || access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s: peer missing (no Fortran compiler was found when the build was "
                             "configured); only the library side runs\n", bench_name);
        return {};
    }
    return program;
}

// Runs the peer for one run (its arguments already quoted); the seconds it
// reports, or NaN when it failed.
inline double peer_seconds(const std::string &program, const std::string &arguments) {
    FILE *p = popen((shell_quoted(program) + " " + arguments).c_str(), "r");
    if (!p) return NAN;
    double t;
    const bool timed = std::fscanf(p, "%lf", &t) == 1;
    return pclose(p) == 0 && timed ? t : NAN;
}

inline bool write_bytes(const std::string &path, const void *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline std::string read_bytes(const std::string &path) {
    std::string data;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
        std::fclose(f);
    }
    return data;
}

} // namespace bench
