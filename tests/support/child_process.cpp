// Second real processes for tests: the role table, and the test program
// started again with pipes for its standard input and output.
#include "support/child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Runs the current test program a second time as a real process in a named role and exchanges text
// lines with it over two pipes. The parent puts the role option first on the command line and the
// arguments after it; in the child, run_child_role recognises that option and looks the role up in
// a table that child_role objects fill. The Win32 and POSIX halves keep the same contract: -1
// marks a pipe end that is not open, and a failed start leaves both ends so. Output has to be read
// before wait, which closes the child's input, collects the exit code and then closes the output
// pipe.
extern char **environ;
#endif

namespace vntest {

namespace {

constexpr const char role_option[] = "--vntest-child=";

struct role_entry {
    const char *name;
    child_role_fn fn;
};

// Filled at static initialisation, before main looks at it.
std::vector<role_entry> &roles() {
    // Built on the first call, so child_role objects in different source files may register in
    // whatever order their static initialisation runs.
    static std::vector<role_entry> table;
    return table;
}

#ifdef _WIN32

HANDLE win(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// One argument as the C runtime's command-line parser reads it back,
// quoted only when it must be.
void append_quoted(std::string &cmd, const std::string &arg) {
    // An empty argument has to be quoted or it would vanish from the command line. Backslashes
    // alone need no quotes.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        cmd += arg;
        return;
    }
    cmd += '"';
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            // The run is held back until the next character shows whether it must be doubled. For
            // a\"b the one backslash becomes 2 * 1 + 1 = 3 before the quote, giving "a\\\"b".
            ++slashes;
            continue;
        }
        // Backslashes count double only before a quote.
        cmd.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        cmd += c;
    }
    // The closing quote follows these, so a trailing run is doubled too; otherwise the last
    // backslash would escape that quote.
    cmd.append(2 * slashes, '\\');
    cmd += '"';
}

#endif

} // namespace

std::string program_path() {
#ifdef _WIN32
    char buf[MAX_PATH];
    // A path that does not fit returns the full buffer size, so truncation gives an empty string,
    // just as failure (0) does.
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n < sizeof buf ? n : 0);
#else
    char buf[4096];
    // readlink adds no terminator, so its result is the string's length; a failure (-1) gives an
    // empty path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    return std::string(buf, n > 0 ? size_t(n) : 0);
#endif
}

child_role::child_role(const char *name, child_role_fn fn) { roles().push_back({name, fn}); }

bool run_child_role(int argc, char **argv, int &exit_code) {
    // sizeof counts the terminating null, hence the - 1 to compare the prefix alone. On false,
    // exit_code is left untouched.
    if (argc < 2 || std::strncmp(argv[1], role_option, sizeof role_option - 1) != 0) return false;
    const char *name = argv[1] + sizeof role_option - 1;
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto &r : roles()) {
        if (std::strcmp(r.name, name) != 0) continue;
        exit_code = r.fn(args);
        std::cout.flush();
        return true;
    }
    // Still returns true, so a child with a misspelt role ends with code 2 instead of going on as
    // an ordinary run. The message goes to standard error, which keeps it out of the pipe.
    std::fprintf(stderr, "no child role %s\n", name);
    exit_code = 2;
    return true;
}

int32_t status_from(const std::optional<std::string> &line) {
    // strtol would turn an empty line into 0, so it is caught here.
    if (!line || line->empty()) return INT32_MIN;
    char *end = nullptr;
    long v = std::strtol(line->c_str(), &end, 10);
    // The whole line must be the number: "-5" gives -5, "12x" gives INT32_MIN.
    return *end == '\0' ? int32_t(v) : INT32_MIN;
}

#ifdef _WIN32

child_process::child_process(const std::string &role, const std::vector<std::string> &args,
                             missing_stream missing) {
    std::string exe = program_path();
    std::string cmd;
    append_quoted(cmd, exe);
    cmd += ' ';
    append_quoted(cmd, role_option + role);
    for (const auto &a : args) {
        cmd += ' ';
        append_quoted(cmd, a);
    }
    // Only the child's ends are inheritable, and they are closed here right
    // after the start: a later child never inherits an earlier one's pipe.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
        CloseHandle(in_read);
        CloseHandle(in_write);
        return;
    }
    // If the child inherited this end, it would itself hold its input pipe open and never see the
    // end after close_input.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = missing == missing_stream::input ? nullptr : in_read;
    si.hStdOutput = missing == missing_stream::output ? nullptr : out_write;
    si.hStdError = missing == missing_stream::error ? nullptr : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    started_ = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent must drop its copy of the write end, or reading would never reach the end of the
    // output.
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (!started_) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        return;
    }
    CloseHandle(pi.hThread);
    process_ = reinterpret_cast<intptr_t>(pi.hProcess);
    to_child_ = reinterpret_cast<intptr_t>(in_write);
    from_child_ = reinterpret_cast<intptr_t>(out_read);
}

bool child_process::send(const std::string &line) {
    if (to_child_ == -1) return false;
    std::string text = line + "\n";
    DWORD done = 0;
    return WriteFile(win(to_child_), text.data(), DWORD(text.size()), &done, nullptr) && done == text.size();
}

// Reads byte by byte so that nothing past the newline is taken; a later receive or read_all starts
// exactly at the next line. An empty line gives an empty string, not nullopt.
std::optional<std::string> child_process::receive() {
    if (from_child_ == -1) return std::nullopt;
    std::string line;
    char c;
    DWORD got;
    while (ReadFile(win(from_child_), &c, 1, &got, nullptr) && got == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // a text-mode child
            return line;
        }
        line += c;
    }
    // A last line without a newline is still returned; the next call then gives nullopt.
    if (line.empty()) return std::nullopt;
    return line;
}

std::string child_process::read_all() {
    std::string out;
    if (from_child_ == -1) return out;
    char buf[4096];
    DWORD got;
    while (ReadFile(win(from_child_), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    return out;
}

// May be called repeatedly: the -1 keeps wait and the destructor from closing the handle again.
void child_process::close_input() {
    if (to_child_ == -1) return;
    CloseHandle(win(to_child_));
    to_child_ = -1;
}

int child_process::wait() {
    if (!started_) return -1;
    // A child that reads until the end of its input would never exit while this pipe is open, and
    // the wait below has no time limit.
    close_input();
    if (!waited_) {
        WaitForSingleObject(win(process_), INFINITE);
        DWORD code = DWORD(-1);
        GetExitCodeProcess(win(process_), &code);
        exit_code_ = int(code);
        CloseHandle(win(process_));
        CloseHandle(win(from_child_));
        from_child_ = -1;
        waited_ = true;
    }
    return exit_code_;
}

#else

child_process::child_process(const std::string &role, const std::vector<std::string> &args,
                             missing_stream missing) {
    std::string exe = program_path();
    std::vector<std::string> words{exe, role_option + role};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers lead into words, which must not change between here and the spawn.
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Close-on-exec everywhere: the child keeps only its own two ends, as
    // its standard input and output.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    // The actions run in the child before the exec. The descriptors dup2 makes there do not carry
    // close-on-exec, so they survive while the pipe ends themselves are closed.
    posix_spawn_file_actions_init(&actions);
    // The missing stream's descriptor is closed in the child, whatever the
    // child would otherwise inherit on it.
    if (missing == missing_stream::input) posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (missing == missing_stream::output) posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (missing == missing_stream::error) posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    pid_t pid;
    // posix_spawn returns an error number directly, 0 for success.
    started_ = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (!started_) {
        close(in[1]);
        close(out[0]);
        return;
    }
    process_ = pid;
    to_child_ = in[1];
    from_child_ = out[0];
}

bool child_process::send(const std::string &line) {
    if (to_child_ == -1) return false;
    std::string text = line + "\n";
    size_t done = 0;
    // A write may take only part of the text or be interrupted by a signal, so the loop goes on
    // from done.
    while (done < text.size()) {
        ssize_t w = ::write(int(to_child_), text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

std::optional<std::string> child_process::receive() {
    if (from_child_ == -1) return std::nullopt;
    std::string line;
    char c;
    for (;;) {
        ssize_t r = ::read(int(from_child_), &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

std::string child_process::read_all() {
    std::string out;
    if (from_child_ == -1) return out;
    char buf[4096];
    for (;;) {
        ssize_t r = ::read(int(from_child_), buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, size_t(r));
    }
    return out;
}

void child_process::close_input() {
    if (to_child_ == -1) return;
    close(int(to_child_));
    to_child_ = -1;
}

int child_process::wait() {
    if (!started_) return -1;
    close_input();
    if (!waited_) {
        int status = 0;
        while (waitpid(pid_t(process_), &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by a signal gives 128 plus its number, as shells report it: signal 9
        // gives 137.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        close(int(from_child_));
        from_child_ = -1;
        waited_ = true;
    }
    return exit_code_;
}

#endif

// Blocks until the child exits; does nothing more if wait was already called or the start failed.
child_process::~child_process() { wait(); }

} // namespace vntest
