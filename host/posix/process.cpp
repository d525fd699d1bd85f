// The process on POSIX: version word, environment, command line and exit.
// What the Win32 calls become here:
// - the version word says Windows NT 4.0 (major 4, minor 0, top bit clear),
//   so the library never takes the Win32s paths;
// - the command line is the process's arguments (/proc/self/cmdline) joined
//   with blanks, each quoted as a Win32 command line would carry it: an
//   argument that is empty or holds a blank or tab is put in double quotes,
//   its double quotes (and the backslashes before them) escaped with backslashes;
// - ending the process runs the exit handlers, as ExitProcess runs DLL detach;
// - PATH separates directories with ':', names with '/', and case counts.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace vn::host {

namespace {

// The longest command line Win32 passes a process.
constexpr size_t command_line_capacity = 32768;

struct command_line_state {
    bool taken;
    char raw[command_line_capacity];   // the arguments, each ended by a NUL
    char text[command_line_capacity];
};
command_line_state cmdline;

// Appends to cmdline.text, dropping what does not fit beside the NUL.
struct text_writer {
    size_t n;
    void put(char c) {
        if (n < command_line_capacity - 1) cmdline.text[n++] = c;
    }
    void put(char c, size_t count) {
        while (count--) put(c);
    }
};

void put_argument(text_writer &w, const char *arg, size_t len) {
    bool quoted = len == 0 || std::memchr(arg, ' ', len) || std::memchr(arg, '\t', len);
    if (quoted) w.put('"');
    size_t backslashes = 0;
    for (size_t i = 0; i < len; ++i) {
        if (arg[i] == '\\') {
            ++backslashes;
        } else {
            if (arg[i] == '"') w.put('\\', backslashes + 1);
            backslashes = 0;
        }
        w.put(arg[i]);
    }
    if (quoted) {
        w.put('\\', backslashes);
        w.put('"');
    }
}

size_t read_raw_arguments() {
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t n = 0;
    while (n < command_line_capacity) {
        ssize_t r = read(fd, cmdline.raw + n, command_line_capacity - n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        n += size_t(r);
    }
    close(fd);
    return n;
}

} // namespace

uint32_t version() { return 4; }

path_syntax path_conventions() { return {':', '/', true}; }

// Names Win32 cannot hold (empty, or with "=") are never found.
uint32_t get_env(const char *name, char *buf, uint32_t size) {
    if (!name || !*name || std::strchr(name, '=')) return 0;
    const char *value = std::getenv(name);
    if (!value) return 0;
    size_t len = std::strlen(value);
    if (len >= size) return uint32_t(len + 1);
    std::memcpy(buf, value, len + 1);
    return uint32_t(len);
}

const char *command_line() {
    if (cmdline.taken) return cmdline.text;
    cmdline.taken = true;
    size_t raw = read_raw_arguments();
    text_writer w{0};
    for (size_t at = 0; at < raw;) {
        const char *end = static_cast<const char *>(std::memchr(cmdline.raw + at, '\0', raw - at));
        size_t len = end ? size_t(end - (cmdline.raw + at)) : raw - at;
        if (at) w.put(' ');
        put_argument(w, cmdline.raw + at, len);
        at += len + 1;
    }
    cmdline.text[w.n] = '\0';
    return cmdline.text;
}

// Entered again while the exit handlers run (an exit reached from a
// destructor), it ends the process at once instead of running them twice.
void exit_process(int32_t code) {
    static bool leaving;
    if (leaving) _exit(code);
    leaving = true;
    std::exit(code);
}

} // namespace vn::host
