// Helpers shared by the tests: temporary directories, file bytes, and the
// export list.
#pragma once
#include <string>
#include <vector>

namespace vntest {

// A fresh directory under the temporary directory, removed with its files.
struct temp_dir {
    temp_dir();
    ~temp_dir();
    std::string path;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);

// The names of the export list, with a flag for data exports.
struct export_entry {
    std::string name;
    bool data;
};
std::vector<export_entry> read_export_list(const std::string &path);

} // namespace vntest
