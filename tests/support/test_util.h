// Helpers shared by the tests: temporary directories, file bytes, the
// environment, and the export list.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace vntest {

// A fresh directory under the temporary directory, removed with its files.
struct temp_dir {
    temp_dir();
    ~temp_dir();
    std::string path;
    // A name in the directory, joined with the host's own separator.
    std::string file(const std::string &name) const;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);

// Sets or removes a variable of the process environment, where the host's
// own lookups see it too.
void set_env(const char *name, const char *value);
void unset_env(const char *name);

// The variable that names the host's directory for temporary files.
#ifdef _WIN32
inline constexpr const char temp_dir_variable[] = "TMP";  // GetTempPathA reads it first
#else
inline constexpr const char temp_dir_variable[] = "TMPDIR";
#endif

// What the process writes to its standard output or error (through the
// host's standard handle) while run runs, captured in a file.
enum class standard_stream { output, error };
std::string capture_standard(standard_stream which, const std::function<void()> &run);

// A pipe as two host handles, both closed with the object (or before, by
// close_read / close_write).
struct host_pipe {
    host_pipe();
    ~host_pipe();
    host_pipe(const host_pipe &) = delete;
    host_pipe &operator=(const host_pipe &) = delete;
    vn::host::handle read_end = 0, write_end = 0;
    // Writes all of bytes to the write end; false on failure.
    bool put(const std::string &bytes);
    // What has arrived at the read end, without waiting for more.
    std::string available();
    void close_read();
    void close_write();
};

// The built shared library (the .so or the DLL) loaded as a program loads
// it; symbol() finds an export by name, null when there is none.
struct loaded_library {
    explicit loaded_library(const char *path);
    ~loaded_library();
    loaded_library(const loaded_library &) = delete;
    loaded_library &operator=(const loaded_library &) = delete;
    void *handle = nullptr;
    std::string error;  // why it could not be loaded
    void *symbol(const char *name) const;
};

// The names of the export list, with a flag for data exports.
struct export_entry {
    std::string name;
    bool data;
};
std::vector<export_entry> read_export_list(const std::string &path);

} // namespace vntest
