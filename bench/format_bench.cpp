// Benchmark of formatted, list-directed and NAMELIST I/O: 2,000,000 values
// written or read (1,000,000 for the namelist group) by the library, making
// the calls compiled code makes, and by the peer program
// (bench/peer/format_peer.f90), with both outputs compared.
//   format_bench [-n RUNS] [CASE...]     CASE: w4e w5f w4g w6i w1e r4e r6i wld rld nml
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_common.h"
#include "field_compare.h"
#include "peer_program.h"
#include "vunowiod/connect.h"
#include "vunowiod/environment.h"
#include "vunowiod/format.h"
#include "vunowiod/list.h"
#include "vunowiod/read.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

namespace {

constexpr size_t value_count = 2000000;
// Runs per side: enough that a few runs slowed by the shared machine do not
// move the median.
constexpr int default_runs = 9;
constexpr int32_t unit = 10;
// The buffer of every connection: the block size programs commonly set
// (option word 1, the largest the 16-bit size allows), so that the table
// measures what they meet.
constexpr int32_t block_size = 65535;

enum class kind { write_real, write_int, write_each, read_real, read_int, list_real, list_read, namelist };

// The namelist group: REAL*8 A(500000), INTEGER*4 K(250000), REAL*4 X(250000).
constexpr size_t nml_reals = 500000, nml_ints = 250000, nml_singles = 250000;

struct format_case {
    const char *id;     // the peer's name for the case
    const char *name;   // the table's
    kind what;
    const char *format; // run-time format text; null for list-directed
    size_t width;       // of one field, for the fixed-width comparison
    double goal;        // peer time / library time
};

constexpr format_case cases[] = {
    {"w4e", "WRITE (4E25.16) REAL*8, one statement", kind::write_real, "(4E25.16)", 25, 5},
    {"w5f", "WRITE (5F16.6) REAL*8, one statement", kind::write_real, "(5F16.6)", 16, 5},
    {"w4g", "WRITE (4G25.15) REAL*8, one statement", kind::write_real, "(4G25.15)", 25, 5},
    {"w6i", "WRITE (6I12) INTEGER*4, one statement", kind::write_int, "(6I12)", 12, 5},
    {"w1e", "WRITE (E25.16) REAL*8, a statement per value", kind::write_each, "(E25.16)", 25, 5},
    {"r4e", "READ (4E25.16) REAL*8, one statement", kind::read_real, "(4E25.16)", 25, 3},
    {"r6i", "READ (6I12) INTEGER*4, one statement", kind::read_int, "(6I12)", 12, 3},
    {"wld", "WRITE * REAL*8, one statement", kind::list_real, nullptr, 0, 3},
    {"rld", "READ * REAL*8, one statement", kind::list_read, nullptr, 0, 4},
    {"nml", "NAMELIST WRITE + READ, 1,000,000 values", kind::namelist, nullptr, 0, 4},
};

bool is_read(kind k) { return k == kind::read_real || k == kind::read_int || k == kind::list_read; }
bool is_int(kind k) { return k == kind::write_int || k == kind::read_int; }

// Deterministic values, the same on every run and for both sides (the peer
// reads them in binary).
struct splitmix64 {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

// Mostly mantissas from 1 to 10 times 1e-30 to 1e29 with either sign; also
// integers, exact decimals (multiples of 1/64, six places at most), powers
// of ten and zero, and values just below a power of ten, whose rounding
// carries into the exponent.
std::vector<double> make_reals(size_t n) {
    splitmix64 g{20240611};
    std::vector<double> v(n);
    for (double &x : v) {
        uint64_t r = g.next();
        double unit_interval = double(g.next() >> 11) * 0x1p-53;
        double sign = (r >> 8) & 1 ? -1.0 : 1.0;
        int exponent = int((r >> 16) % 60) - 30;
        switch (r % 16) {
        case 10: case 11: x = sign * double((r >> 40) % 100000000); break;
        case 12: case 13: x = sign * double((r >> 24) % 100000000) / 64.0; break;
        case 14: x = exponent == -30 ? 0.0 : sign * std::pow(10.0, exponent); break;
        case 15: x = sign * std::pow(10.0, exponent) * (1.0 - double((r >> 40) % 8 + 1) * 0x1p-53); break;
        default: x = sign * (1.0 + 9.0 * unit_interval) * std::pow(10.0, exponent); break;
        }
    }
    return v;
}

// The whole 32-bit range, small and medium values of either sign, and the
// extremes.
std::vector<int32_t> make_ints(size_t n) {
    constexpr int32_t extremes[] = {0, 1, -1, INT32_MAX, INT32_MIN, 999999999, -999999999, 100000};
    splitmix64 g{19700101};
    std::vector<int32_t> v(n);
    for (int32_t &k : v) {
        uint64_t r = g.next();
        int32_t sign = (r >> 8) & 1 ? -1 : 1;
        switch (r % 8) {
        case 0: case 1: case 2: k = int32_t(uint32_t(r >> 32)); break;
        case 3: case 4: k = sign * int32_t((r >> 32) % 1000); break;
        case 5: case 6: k = sign * int32_t((r >> 32) % 10000000); break;
        default: k = extremes[(r >> 32) % 8]; break;
        }
    }
    return v;
}

// The input files of the READ cases, in the library's own record layout
// (CR LF), laid out as E25.16 and I12 lay them out.
std::string e_field(double v) {
    char c[40];
    std::snprintf(c, sizeof c, "%.15e", std::fabs(v)); // d.ddddddddddddddde+xx
    int exponent = v == 0 ? 0 : std::atoi(c + 18) + 1;
    char field[40];
    std::snprintf(field, sizeof field, "%s0.%c%.15sE%c%02d", v < 0 ? "-" : "", c[0], c + 2,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    char out[40];
    std::snprintf(out, sizeof out, "%25s", field);
    return out;
}

template <typename T, typename Field>
std::string text_records(const std::vector<T> &values, size_t per_record, Field field) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += field(values[i]);
        if ((i + 1) % per_record == 0 || i + 1 == values.size()) text += "\r\n";
    }
    return text;
}

std::string int_field(int32_t k) {
    char out[16];
    std::snprintf(out, sizeof out, "%12d", k);
    return out;
}

// The inputs and outputs of one run of the cases.
struct bench_data {
    std::string dir;
    std::vector<double> reals;
    std::vector<int32_t> ints;
    std::vector<double> reals_in_text; // the values the E25.16 input file stands for
    std::vector<double> reals_read;
    std::vector<int32_t> ints_read;
    std::vector<double> listed_in_text;  // the values the list-directed input file stands for
    // The namelist group's items as written and as read back.
    std::vector<int32_t> nml_ints;
    std::vector<float> nml_singles;
    std::vector<double> nml_reals_read;
    std::vector<int32_t> nml_ints_read;
    std::vector<float> nml_singles_read;
    std::string path(const char *file) const { return dir + "/" + file; }
};

int32_t first_error(int32_t a, int32_t b) { return a != 0 ? a : b; }

int32_t open_unit(const std::string &path, const char *status) {
    return _vn_open(unit, path.data(), int32_t(path.size()), status, int32_t(std::strlen(status)), nullptr, 0,
                    nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                    0, nullptr);
}

// The namelist descriptor of the group /G/ A, K, X as compiled code lays
// it out: entries of 32-bit little-endian words after each name.
std::vector<uint8_t> nml_descriptor() {
    std::vector<uint8_t> d;
    const auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) d.push_back(uint8_t(w >> (8 * i)));
    };
    const auto entry = [&](char name, int32_t code, uint32_t index, int32_t extent) {
        const size_t start = d.size();
        d.insert(d.end(), {0, 0, 0, 0});
        word(1);
        d.push_back(uint8_t(name));
        if (code == 0) {
            d.insert(d.end(), {0, 0, 0});  // the group entry: its name only
        } else {
            word(uint32_t(code));
            word(index);
            word(1);
            word(1);
            word(uint32_t(extent));
        }
        d[start] = uint8_t(d.size() - start);
    };
    entry('G', 0, 0, 0);
    entry('A', 11, 0, int32_t(nml_reals));
    entry('K', 5, 1, int32_t(nml_ints));
    entry('X', 9, 2, int32_t(nml_singles));
    d.push_back(0);
    return d;
}

// WRITE(10, NML=G) over the existing file, then READ(10, NML=G) of it into
// the arrays for the values read.
int32_t namelist_run(bench_data &d, const std::string &path) {
    static const std::vector<uint8_t> group = nml_descriptor();
    void *written[] = {d.reals.data(), d.nml_ints.data(), d.nml_singles.data()};
    void *read[] = {d.nml_reals_read.data(), d.nml_ints_read.data(), d.nml_singles_read.data()};
    int32_t status = open_unit(path, "REPLACE");
    status = first_error(status, _vn_otnaml(unit, group.data(), written, nullptr, 0, 0));
    status = first_error(status, _vn_close(unit, nullptr, 0));
    status = first_error(status, open_unit(path, "OLD"));
    status = first_error(status, _vn_innaml(unit, group.data(), read, nullptr, 0, 0));
    return status;
}

// One run of a case on the library's side: OPEN, the statement(s), CLOSE,
// as compiled code calls them. Returns the first non-zero status.
int32_t library_run(const format_case &c, const uint8_t *fmt, uint32_t fmt_length, bench_data &d,
                    const std::string &text_path) {
    uint32_t n = uint32_t(value_count);
    if (c.what == kind::namelist) return first_error(namelist_run(d, text_path), _vn_close(unit, nullptr, 0));
    int32_t status = open_unit(text_path, is_read(c.what) ? "OLD" : "REPLACE");
    if (status != 0) return status;
    switch (c.what) {
    case kind::write_real:
    case kind::list_real:
        status = _vn_ontzf(unit, fmt, fmt_length, nullptr);
        status = first_error(status, _vn_otrel8(d.reals.data(), n));
        status = first_error(status, _vn_otdnf());
        break;
    case kind::write_int:
        status = _vn_ontzf(unit, fmt, fmt_length, nullptr);
        status = first_error(status, _vn_otint4(d.ints.data(), n));
        status = first_error(status, _vn_otdnf());
        break;
    case kind::write_each:
        for (uint32_t i = 0; i < n && status == 0; ++i) {
            status = _vn_ontzf(unit, fmt, fmt_length, nullptr);
            status = first_error(status, _vn_otrel8(&d.reals[i], 1));
            status = first_error(status, _vn_otdnf());
        }
        break;
    case kind::read_real:
    case kind::list_read:
        status = _vn_intzf(unit, fmt, fmt_length, nullptr, 0, 0);
        status = first_error(status, _vn_inrel8(d.reals_read.data(), n));
        status = first_error(status, _vn_indnf());
        break;
    case kind::read_int:
        status = _vn_intzf(unit, fmt, fmt_length, nullptr, 0, 0);
        status = first_error(status, _vn_inint4(d.ints_read.data(), n));
        status = first_error(status, _vn_indnf());
        break;
    case kind::namelist:
        break;
    }
    return first_error(status, _vn_close(unit, nullptr, 0));
}

// Runs the peer program for one run of a case; its seconds, or NaN when it
// failed.
double peer_run(const std::string &program, const format_case &c, const bench_data &d,
                const std::string &text_path) {
    using bench::shell_quoted;
    return bench::peer_seconds(program, std::string(c.id) + " 1 " +
                                            shell_quoted(d.path(is_int(c.what) ? "ints.bin" : "reals.bin")) + " " +
                                            shell_quoted(text_path) + " " + shell_quoted(d.path("peer_result.bin")));
}

std::string differences_text(uint64_t differing, uint64_t total, const char *what) {
    return std::to_string(differing) + " of " + std::to_string(total) + " " + what;
}

// The values both sides read, element by element, and each against the
// value its text stands for (the correctly rounded one), so that a
// difference tells which side is off; the first few go to stderr.
template <typename T>
std::string compare_read(const char *id, const std::vector<T> &library, const std::string &peer_bytes,
                         const std::vector<T> &as_written) {
    constexpr uint64_t shown = 4;
    uint64_t differing = 0, library_off = 0, peer_off = 0;
    for (size_t i = 0; i < library.size(); ++i) {
        T peer{};
        if (peer_bytes.size() >= (i + 1) * sizeof(T))
            std::memcpy(&peer, peer_bytes.data() + i * sizeof(T), sizeof(T));
        library_off += library[i] != as_written[i];
        peer_off += peer != as_written[i];
        if (library[i] == peer) continue;
        if (differing++ < shown)
            std::fprintf(stderr, "%s: value %zu: library %.17g, peer %.17g, as written %.17g\n", id, i + 1,
                         double(library[i]), double(peer), double(as_written[i]));
    }
    return differences_text(differing, library.size(), "values") + "; not as written: library " +
           std::to_string(library_off) + ", peer " + std::to_string(peer_off);
}

// The namelist values each side read back, against the values written:
// the peer leaves A, K and X one after the other in its result file.
std::string compare_namelist(const bench_data &d) {
    const std::string peer = bench::read_bytes(d.path("peer_result.bin"));
    uint64_t library_off = 0, peer_off = 0;
    size_t at = 0;
    const auto count = [&](const auto &library, const auto *written, size_t n) {
        using T = std::decay_t<decltype(library[0])>;
        for (size_t i = 0; i < n; ++i, at += sizeof(T)) {
            T p{};
            if (peer.size() >= at + sizeof(T)) std::memcpy(&p, peer.data() + at, sizeof(T));
            library_off += library[i] != written[i];
            peer_off += p != written[i];
        }
    };
    count(d.nml_reals_read, d.reals.data(), nml_reals);
    count(d.nml_ints_read, d.nml_ints.data(), nml_ints);
    count(d.nml_singles_read, d.nml_singles.data(), nml_singles);
    return "not as written: library " + std::to_string(library_off) + ", peer " + std::to_string(peer_off) +
           " of " + std::to_string(nml_reals + nml_ints + nml_singles);
}

// The differences between what the two sides wrote or read in their last
// runs.
std::string compare_sides(const format_case &c, const bench_data &d, const std::string &lib_text,
                          const std::string &peer_text) {
    if (c.what == kind::namelist) return compare_namelist(d);
    if (is_read(c.what)) {
        std::string peer = bench::read_bytes(d.path("peer_result.bin"));
        if (c.what == kind::list_read) return compare_read(c.id, d.reals_read, peer, d.listed_in_text);
        return c.what == kind::read_real ? compare_read(c.id, d.reals_read, peer, d.reals_in_text)
                                         : compare_read(c.id, d.ints_read, peer, d.ints);
    }
    std::string a = bench::read_bytes(lib_text), b = bench::read_bytes(peer_text);
    bench::field_count f = c.what == kind::list_real ? bench::compare_list_values(c.id, a, b)
                                                     : bench::compare_fixed(c.id, a, b, c.width);
    std::string text = differences_text(f.differing, f.fields, "fields");
    if (f.sign_only) text += " (" + std::to_string(f.sign_only) + " only by a minus sign)";
    return text;
}

bench::row run_case(const format_case &c, int runs, bench_data &d, const std::string &peer_program) {
    bench::row row{c.name, "-", "-", "-", c.goal, "-"};
    uint8_t fmt[64] = {};
    uint32_t fmt_length = 0;
    if (c.format) {
        // Compiled once, as the compiler would have laid out the format.
        int32_t status = _vn_fmtck(c.format, uint32_t(std::strlen(c.format)), fmt, sizeof fmt);
        if (status != 0) {
            row.library = "failed";
            row.differences = "format status " + std::to_string(status);
            return row;
        }
        fmt_length = sizeof fmt;
    }
    std::string lib_text = c.what == kind::list_read ? d.path("listed.txt")
                           : is_read(c.what)         ? d.path(is_int(c.what) ? "i12.txt" : "e25.txt")
                                                     : d.path("library.txt");
    std::string peer_text = is_read(c.what) ? lib_text : d.path("peer.txt");

    // The two sides take turns, a run each, so that both meet the same
    // conditions of a shared machine (its speed drifts over seconds). A
    // WRITE replaces the file its run before wrote, as a program run again
    // does (a first run, not timed, writes it); every run starts with
    // nothing of the run before still to be written back, so that
    // write-back competing for the processor costs neither side.
    std::vector<double> lib_times, peer_times;
    for (int i = -1; i < runs; ++i) {
        sync();
        auto t0 = bench::clock_type::now();
        int32_t status = library_run(c, fmt_length ? fmt : nullptr, fmt_length, d, lib_text);
        if (i >= 0) lib_times.push_back(bench::seconds_since(t0));
        if (status != 0) {
            row.library = "failed";
            row.differences = "status " + std::to_string(status);
            return row;
        }
        if (peer_program.empty()) continue;
        sync();
        const double t = peer_run(peer_program, c, d, peer_text);
        if (std::isnan(t)) {
            row.peer = "failed";
            return row;
        }
        if (i >= 0) peer_times.push_back(t);
    }
    double lib_time = bench::median(lib_times);
    row.library = bench::seconds_text(lib_time);
    if (peer_program.empty()) {
        row.peer = "missing";
        return row;
    }
    double peer_time = bench::median(peer_times);
    row.peer = bench::seconds_text(peer_time);
    row.ratio = bench::ratio_text(lib_time, peer_time);
    row.differences = compare_sides(c, d, lib_text, peer_text);
    return row;
}

// The list-directed input: the reals as the library's own list-directed
// WRITE writes them, and the values its text stands for.
bool prepare_listed(bench_data &d) {
    const std::string path = d.path("listed.txt");
    int32_t status = open_unit(path, "REPLACE");
    status = first_error(status, _vn_ontzf(unit, nullptr, 0, nullptr));
    status = first_error(status, _vn_otrel8(d.reals.data(), uint32_t(d.reals.size())));
    status = first_error(status, _vn_otdnf());
    status = first_error(status, _vn_close(unit, nullptr, 0));
    std::string text = bench::read_bytes(path);
    for (char &ch : text)
        if (ch == 'D') ch = 'E';
    const char *p = text.c_str();
    char *end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        d.listed_in_text.push_back(v);
        p = end;
    }
    return status == 0 && d.listed_in_text.size() == value_count;
}

// The namelist group's values: its REAL*8 array is the first of the reals,
// and the peer computes the others the same way.
void prepare_namelist(bench_data &d) {
    for (size_t i = 0; i < nml_ints; ++i) d.nml_ints.push_back(int32_t((i * 7919) % 2000001) - 1000000);
    for (size_t i = 0; i < nml_singles; ++i) d.nml_singles.push_back(float(d.reals[nml_reals + i]));
    d.nml_reals_read.assign(nml_reals, 0.0);
    d.nml_ints_read.assign(nml_ints, 0);
    d.nml_singles_read.assign(nml_singles, 0.0f);
}

bool prepare_inputs(bench_data &d) {
    d.reals = make_reals(value_count);
    d.ints = make_ints(value_count);
    d.reals_read.assign(value_count, 0.0);
    d.ints_read.assign(value_count, 0);
    prepare_namelist(d);
    if (!prepare_listed(d)) return false;
    std::string e25 = text_records(d.reals, 4, e_field);
    for (double v : d.reals) d.reals_in_text.push_back(std::strtod(e_field(v).c_str(), nullptr));
    std::string i12 = text_records(d.ints, 6, int_field);
    return bench::write_bytes(d.path("reals.bin"), d.reals.data(), d.reals.size() * sizeof(double)) &&
           bench::write_bytes(d.path("ints.bin"), d.ints.data(), d.ints.size() * sizeof(int32_t)) &&
           bench::write_bytes(d.path("e25.txt"), e25.data(), e25.size()) &&
           bench::write_bytes(d.path("i12.txt"), i12.data(), i12.size());
}

} // namespace

int main(int argc, char **argv) {
    const bench::arguments args = bench::parse_arguments(argc, argv, default_runs);
    bench::start_console_program(block_size);

    bench_data d;
    d.dir = bench::make_scratch_dir();
    if (d.dir.empty() || !prepare_inputs(d)) {
        std::fprintf(stderr, "format_bench: cannot prepare the input files\n");
        if (!d.dir.empty()) bench::remove_scratch_dir(d.dir);
        return 1;
    }
    const std::string peer = bench::find_peer("format_peer", "format_bench");

    for (const format_case &c : cases)
        if (args.chosen(c.id)) bench::print_row(run_case(c, args.runs, d, peer));
    bench::remove_scratch_dir(d.dir);
    return 0;
}
