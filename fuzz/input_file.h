// The fuzz targets' input as a file: written anew for each input in a
// directory of the target's own, both removed when the target ends.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vnfuzz {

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

// Makes the directory (/tmp/<prefix>.XXXXXX) and names the file in it.
inline const input_file &make_input(const char *prefix, const char *name) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    input_file &f = the_input();
    f.dir = pattern;
    f.path = f.dir + "/" + name;
    std::atexit(remove_input);
    return f;
}

inline void write_input(const uint8_t *data, size_t size) {
    FILE *f = std::fopen(the_input().path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace vnfuzz
