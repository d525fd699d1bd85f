// Standard handles, console reads and writes, and message boxes on POSIX.
// What the Win32 calls become here:
// - a standard handle exists when its descriptor was open as the library
//   was loaded (0 otherwise);
// - a message box writes "caption: text" and a line end to standard error
//   and answers 1 (IDOK), as there is nobody to click it;
// - alloc_console creates nothing: it succeeds when standard output exists;
//   free_console does nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "host/posix/fd.h"

namespace vn::host {

namespace {

// The standard handles the process started with, by std_stream. A file
// opened later takes the lowest free descriptor, so it would take the number
// of a stream the process was started without (`prog >&-`), and the library
// would take it for that stream: write console output into it and never
// close it. So the three are taken once, as the library (or a program linked
// with it) is loaded, before anything can open a file; a closed one is
// filled with the null device, close-on-exec, to keep its number from any
// file, and stays missing.
handle standard[3];

__attribute__((constructor(101))) void take_standard_handles() {
    constexpr int fds[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    for (int i = 0; i < 3; ++i) {
        if (fcntl(fds[i], F_GETFD) != -1) standard[i] = handle_of(fds[i]);
        // The lower numbers are all taken by now: open gives this one.
        else open("/dev/null", O_RDWR | O_CLOEXEC);
    }
}

} // namespace

handle std_handle(std_stream which) { return standard[int(which)]; }

// A write that stops part-way is a failure: the caller cannot tell which
// bytes reached the device.
int32_t write(handle h, const void *data, uint32_t n) {
    if (!h) return -1;
    const char *p = static_cast<const char *>(data);
    uint32_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd_of(h), p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        done += uint32_t(r);
    }
    return int32_t(done);
}

// The console read call of Win32 hands each line over ending in CR LF, and
// the record layer ends an input record only at a CR. Terminals and pipes
// here end lines with LF alone, so a lone LF becomes CR LF. The bytes are
// read into the upper half of the buffer and expanded forward into it, which
// always fits; a CR that ended the previous read is remembered so that its LF
// gets no second CR.
int32_t console_read(handle h, void *data, uint32_t n) {
    static bool last_was_cr = false;
    if (!h || n == 0) return h ? 0 : -1;
    auto *p = static_cast<char *>(data);
    uint32_t want = n > 1 ? n / 2 : 1;
    char *src = p + (n - want);
    ssize_t r;
    do {
        r = ::read(fd_of(h), src, want);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    uint32_t out = 0;
    for (ssize_t i = 0; i < r; ++i) {
        char c = src[i];
        if (c == '\n' && !last_was_cr && n > 1) p[out++] = '\r';
        p[out++] = c;
        last_was_cr = c == '\r';
    }
    return int32_t(out);
}

bool is_char_device(handle h) {
    struct stat st;
    if (!h || fstat(fd_of(h), &st) != 0) return false;
    return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

int32_t message_box(void *, const char *text, const char *caption, uint32_t) {
    handle err = std_handle(std_stream::error);
    if (caption && *caption) {
        write(err, caption, uint32_t(std::strlen(caption)));
        write(err, ": ", 2);
    }
    if (text) write(err, text, uint32_t(std::strlen(text)));
    write(err, "\n", 1);
    return 1;
}

bool alloc_console() { return std_handle(std_stream::output) != 0; }

void free_console() {}

} // namespace vn::host
