// Second real processes for tests: the test program runs again in a named
// role, talking with its parent line by line over its standard streams.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vntest {

// What a child does in its role: args are the words after the role's name;
// it reads its standard input and writes its standard output; its result
// is the exit code.
using child_role_fn = int (*)(const std::vector<std::string> &args);

// Registers a role at static initialisation, for example
//   const vntest::child_role holder("hold", hold_main);
struct child_role {
    child_role(const char *name, child_role_fn fn);
};

// Called first by the test programs' main: when this process was started
// for a role, runs it and returns true with its exit code.
bool run_child_role(int argc, char **argv, int &exit_code);

// A standard stream a child may be started without, as a shell starts
// `prog <&-`, `prog >&-` or `prog 2>&-`.
enum class missing_stream { none, input, output, error };

// A child started by a test. Destroying it ends its input and waits for it.
// Its standard input and output are pipes to the test, its standard error
// the test's own, except for the one stream it is started without.
struct child_process {
    child_process(const std::string &role, const std::vector<std::string> &args,
                  missing_stream missing = missing_stream::none);
    ~child_process();
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;

    bool started() const { return started_; }
    // One line to the child; false when it cannot be written.
    bool send(const std::string &line);
    // The child's next line without its end; nothing once its output ended.
    std::optional<std::string> receive();
    // Every byte the child writes from now until its output ends, as written.
    std::string read_all();
    // The child sees the end of its input.
    void close_input();
    // Waits for the child and returns its exit code (-1 when it did not start).
    int wait();

private:
    bool started_ = false;
    bool waited_ = false;
    int exit_code_ = -1;
    // A pid or file descriptor on POSIX, a HANDLE on Win32; -1 for none on
    // both (INVALID_HANDLE_VALUE).
    intptr_t process_ = -1;
    intptr_t to_child_ = -1;
    intptr_t from_child_ = -1;
};

// The full path of the running test program.
std::string program_path();

// Parses a status line as a role writes it; INT32_MIN for none.
int32_t status_from(const std::optional<std::string> &line);

} // namespace vntest
