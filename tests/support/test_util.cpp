// Helpers shared by the tests.
#include "support/test_util.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include "host/posix/fd.h"
#endif

namespace vntest {

// Each try draws a random 64-bit name, and path is set only once create_directory has made the
// directory. An error counts as a failed try like a taken name does, and 100 failures in a row
// abort the process.
temp_dir::temp_dir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 pick(seed());
    // Room for 16 hex digits and the terminating NUL.
    char suffix[17];
    // create_directory reports whether it made the directory: a name taken
    // by another test is never shared.
    for (int tries = 0; tries < 100; ++tries) {
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(pick()));
        std::filesystem::path p = base / (std::string("vntest.") + suffix);
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) {
            path = p.string();
            return;
        }
    }
    std::abort();
}

temp_dir::~temp_dir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // directory is then left behind.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string temp_dir::file(const std::string &name) const {
    return path + char(std::filesystem::path::preferred_separator) + name;
}

// Binary mode keeps CR LF pairs and NULs as they are. A file that cannot be opened gives an empty
// string, the same result as an empty file.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string &path) { return std::filesystem::exists(path); }

// Win32 keeps two environments: the C runtime's (getenv) and the process's
// (GetEnvironmentVariableA, which the library reads). Both are set; only
// the latter can hold an empty value.
void set_env(const char *name, const char *value) {
#ifdef _WIN32
    _putenv_s(name, value);
    // This call has to come second: with an empty value _putenv_s removes the variable, and this
    // one then puts it back as empty in the process environment.
    SetEnvironmentVariableA(name, value);
#else
    setenv(name, value, 1);
#endif
}

void unset_env(const char *name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable
    SetEnvironmentVariableA(name, nullptr);
#else
    unsetenv(name);
#endif
}

std::string capture_standard(standard_stream which, const std::function<void()> &run) {
    temp_dir dir;
    std::string path = dir.file("captured");
    // Text already buffered by stdio goes to its real destination first, so that it does not end
    // up in the capture.
    std::fflush(nullptr);
#ifdef _WIN32
    // The library asks for the standard handle at each write: replacing the
    // handle is enough, and the C runtime's streams keep theirs.
    DWORD id = which == standard_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE saved = GetStdHandle(id);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    SetStdHandle(id, file);
    run();
    // The saved handle goes back before the file is closed, so the standard handle never names a
    // closed one.
    SetStdHandle(id, saved);
    CloseHandle(file);
#else
    int target = which == standard_stream::output ? STDOUT_FILENO : STDERR_FILENO;
    int saved = dup(target);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved < 0 || file < 0) std::abort();
    // The target descriptor now refers to the file and, unlike the one from open, stays open
    // across exec, so a child process started by run is captured too.
    dup2(file, target);
    close(file);
    run();
    // Whatever run left in stdio buffers must reach the file before the descriptor is switched
    // back.
    std::fflush(nullptr);
    dup2(saved, target);
    close(saved);
#endif
    return read_file(path);
}

#ifdef _WIN32
host_pipe::host_pipe() {
    HANDLE r, w;
    if (!CreatePipe(&r, &w, nullptr, 0)) std::abort();
    read_end = reinterpret_cast<vn::host::handle>(r);
    write_end = reinterpret_cast<vn::host::handle>(w);
}

std::string host_pipe::available() {
    std::string got;
    DWORD ready = 0;
    // ReadFile would block on an empty pipe, so it is called only when bytes are waiting and asks
    // for no more than those: 5000 waiting bytes are taken as 4096 and then 904.
    while (PeekNamedPipe(reinterpret_cast<HANDLE>(read_end), nullptr, 0, nullptr, &ready, nullptr) && ready) {
        char buf[4096];
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(read_end), buf, ready < sizeof buf ? ready : sizeof buf, &n, nullptr))
            break;
        got.append(buf, n);
    }
    return got;
}
#else
host_pipe::host_pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    // Only the read end is non-blocking: available() relies on read failing at once when the pipe
    // is empty, while writes still wait for room.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    read_end = vn::host::handle_of(fds[0]);
    write_end = vn::host::handle_of(fds[1]);
}

std::string host_pipe::available() {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(vn::host::fd_of(read_end), buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    return got;
}
#endif

host_pipe::~host_pipe() {
    close_read();
    close_write();
}

bool host_pipe::put(const std::string &bytes) {
    // A partial write counts as failure as well, since the count must equal the full size.
    return vn::host::write(write_end, bytes.data(), uint32_t(bytes.size())) == int32_t(bytes.size());
}

void host_pipe::close_read() {
    if (read_end) vn::host::close_file(read_end);
    // Zero marks the end as closed, so a repeated call, such as the destructor's, does nothing.
    read_end = 0;
}

void host_pipe::close_write() {
    if (write_end) vn::host::close_file(write_end);
    write_end = 0;
}

#ifdef _WIN32
loaded_library::loaded_library(const char *path) : handle(LoadLibraryA(path)) {
    if (!handle) error = "LoadLibraryA failed with " + std::to_string(GetLastError());
}
loaded_library::~loaded_library() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
}
void *loaded_library::symbol(const char *name) const {
    return handle ? reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}
#else
// The library's heap never gives its arenas back, and once the library is
// unloaded nothing refers to them: under the leak checker, what is
// allocated while the library is loaded is no leak.
namespace {
#if defined(__SANITIZE_ADDRESS__)
// Disable and enable calls must balance on the same thread, so a loaded_library has to be
// destroyed on the thread that created it.
void library_heap_unchecked() { __lsan_disable(); }
void library_heap_checked() { __lsan_enable(); }
#else
void library_heap_unchecked() {}
void library_heap_checked() {}
#endif
} // namespace
loaded_library::loaded_library(const char *path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    // Runs even when loading failed, because the destructor re-enables checking in either case.
    library_heap_unchecked();
    if (!handle) error = dlerror();
}
loaded_library::~loaded_library() {
    if (handle) dlclose(handle);
    library_heap_checked();
}
// A null handle must not reach dlsym, where glibc takes it as RTLD_DEFAULT and searches the whole
// process.
void *loaded_library::symbol(const char *name) const { return handle ? dlsym(handle, name) : nullptr; }
#endif

std::vector<export_entry> read_export_list(const std::string &path) {
    std::vector<export_entry> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, kind;
        // Blank lines and lines whose first word starts with # are skipped.
        if (!(words >> name) || name[0] == '#') continue;
        words >> kind;
        // A line "foo DATA" gives {foo, true}; "foo" alone leaves kind empty and gives false.
        out.push_back({name, kind == "DATA"});
    }
    return out;
}

} // namespace vntest
