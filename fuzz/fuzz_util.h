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

// The target's file under /tmp, made on first use and removed at exit.
inline std::string &file_path() {
    static std::string path;
    return path;
}

inline void remove_file() { std::remove(file_path().c_str()); }

// Writes the file anew with bytes; false when it cannot be made.
inline bool write_file(const std::string &bytes) {
    std::string &path = file_path();
    if (path.empty()) {
        char name[] = "/tmp/vn_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return false;
        close(fd);
        path = name;
        std::atexit(remove_file);
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace fuzz
