// What the fuzz targets share: the check that traps, buffers with guard
// bytes around them, small buffer windows, and the real file written anew
// for every input.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vunowiod/statement.h"

namespace fuzz {

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}

// An area of bytes with guard bytes on both sides that must stay as they are.
struct guarded {
    static constexpr uint8_t guard_byte = 0xA5;
    static constexpr size_t guard_size = 32;
    std::vector<uint8_t> bytes;
    explicit guarded(size_t n, uint8_t fill = 0) : bytes(guard_size + n + guard_size, guard_byte) {
        std::memset(bytes.data() + guard_size, fill, n);
    }
    uint8_t *body() { return bytes.data() + guard_size; }
    void check() const {
        const size_t n = bytes.size() - guard_size;
        for (size_t i = 0; i < guard_size; ++i) require(bytes[i] == guard_byte && bytes[n + i] == guard_byte);
    }
};

// The program's option block, once: a block of 64 bytes, so that records
// and values cross the windows.
inline void small_windows() {
    static const bool ready = [] {
        int32_t block[16] = {0, 64};
        _vn_setup_flg2rt(block);
        return true;
    }();
    (void)ready;
}

// The target's input as a file of the given name in a directory of its
// own (/tmp/<prefix>.XXXXXX), made on first use; both go at exit.
struct input_file {
    std::string dir, path;
};

inline input_file &the_input() {
    static input_file f;
    return f;
}

inline void remove_input() {
    unlink(the_input().path.c_str());
    rmdir(the_input().dir.c_str());
}

inline const input_file &make_input(const char *prefix, const char *name) {
    input_file &f = the_input();
    if (!f.path.empty()) return f;
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    f.dir = pattern;
    f.path = f.dir + "/" + name;
    std::atexit(remove_input);
    return f;
}

inline const std::string &file_path() { return make_input("vn_fuzz", "input").path; }

// Writes the file anew with bytes; false when it cannot be written.
inline bool write_file(const void *bytes, size_t size) {
    std::FILE *f = std::fopen(file_path().c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline bool write_file(const std::string &bytes) { return write_file(bytes.data(), bytes.size()); }

} // namespace fuzz
