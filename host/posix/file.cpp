// Host files on POSIX: opens with Win32 access, sharing and disposition,
// temporary files, devices by their reserved names, and the errno mapping.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/posix/fd.h"

namespace vn::host {

namespace {

struct errno_entry {
    int value;
    uint32_t error;
};

constexpr errno_entry errno_table[] = {
    {ENOENT, err_file_not_found},
    {ENOTDIR, err_path_not_found},
    // Permission denied is how POSIX says a file may not be written (root
    // aside); like write-protected media it lets the layer retry for reading.
    {EACCES, err_write_protect},
    {EROFS, err_write_protect},
    {EPERM, err_access_denied},
    {EISDIR, err_access_denied},
    {ETXTBSY, err_sharing_violation},  // a running program, as Win32 refuses it
    {EEXIST, err_file_exists},
    {EMFILE, err_too_many_open},
    {ENFILE, err_too_many_open},
    {ENOSPC, err_disk_full},
    {EDQUOT, err_disk_full},
    {ENAMETOOLONG, err_name_too_long},
    {ENXIO, err_device_missing},
    {ENODEV, err_device_missing},
};

// The one place where errno becomes a host error number.
uint32_t host_error(int e) {
    for (const auto &entry : errno_table)
        if (entry.value == e) return entry.error;
    return err_gen_failure;
}

// The reserved device names and the devices that stand for them here.
// "NUL" is no device to the library's name check, but the host still opens
// the null device for it, as Win32 does.
struct device_entry {
    const char *name;
    const char *path;
};

constexpr device_entry device_table[] = {
    {"CON", "/dev/tty"},    {"PRN", "/dev/lp0"},    {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},   {"LPT3", "/dev/lp2"},   {"AUX", "/dev/ttyS0"},
    {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"NUL", "/dev/null"},
};

bool same_device_name(const char *s, size_t n, const char *word) {
    if (std::strlen(word) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
        if (c != word[i]) return false;
    }
    return true;
}

// The device a name stands for, with a drive prefix and a trailing colon
// allowed as Win32 allows them; null for an ordinary file name.
const char *device_path(const char *name) {
    size_t n = std::strlen(name);
    if (n >= 2 && name[1] == ':') {
        name += 2;
        n -= 2;
    }
    if (n > 0 && name[n - 1] == ':') --n;
    for (const auto &d : device_table)
        if (same_device_name(name, n, d.name)) return d.path;
    return nullptr;
}

// Opens without waiting: a serial line would wait for its carrier, a pipe
// opened for reading for its first writer, and a program that opens one
// would hang for ever. Once open, the descriptor waits again in reads and
// writes, as the record layer expects.
int open_at_once(const char *path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path, flags | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Sharing, as Win32 keeps it for every open handle, is kept here with open
// file description locks on five bytes far beyond any data: an advisory
// protocol among users of this library that never locks a data byte. Every
// open of a regular file holds shared locks on the bytes that say what it
// does and what it refuses: "has read" (every open reads), "has write",
// "denies read", "denies write". An open conflicts when it wants an access
// that another open denies, or denies an access that another open has; a
// test for a lock held by another description (F_OFD_GETLK) answers both.
// Check-and-take runs under the guard byte, held exclusively when the
// descriptor may write and shared when it may only read (a read-only
// descriptor cannot hold an exclusive lock). An opener announces its locks
// before it checks and withdraws them on a conflict, so that two read-only
// openers passing the guard together can never both admit a conflict (they
// may both be refused). The locks belong to the open file description: two
// opens in one process conflict as two processes do, and closing the handle
// releases them. A file system that keeps no locks leaves sharing unchecked.
constexpr off_t lock_base = INT64_MAX - 7;

enum lock_byte : int { guard_byte, has_read_byte, has_write_byte, denies_read_byte, denies_write_byte };
constexpr int state_bytes = 4;

int set_lock(int fd, int cmd, short type, int byte, int count = 1) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = lock_base + byte;
    l.l_len = count;
    int r;
    do r = ::fcntl(fd, cmd, &l);
    while (r < 0 && errno == EINTR);
    return r;
}

// A lock another open file description holds on the byte; a failed test
// counts as held, so that doubt refuses rather than admits.
bool held_by_another(int fd, int byte) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = lock_base + byte;
    l.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &l) < 0) return true;
    return l.l_type != F_UNLCK;
}

uint32_t take_share(int fd, bool writes, file_share share) {
    bool deny_read = share == file_share::none || share == file_share::write;
    bool deny_write = share == file_share::none || share == file_share::read;
    if (set_lock(fd, F_OFD_SETLKW, writes ? F_WRLCK : F_RDLCK, guard_byte) < 0) return 0;
    uint32_t error = 0;
    auto announce = [&](int byte) {
        if (!error && set_lock(fd, F_OFD_SETLK, F_RDLCK, byte) < 0) error = host_error(errno);
    };
    announce(has_read_byte);
    if (writes) announce(has_write_byte);
    if (deny_read) announce(denies_read_byte);
    if (deny_write) announce(denies_write_byte);
    if (!error && (held_by_another(fd, denies_read_byte) ||
                   (writes && held_by_another(fd, denies_write_byte)) ||
                   (deny_read && held_by_another(fd, has_read_byte)) ||
                   (deny_write && held_by_another(fd, has_write_byte))))
        error = err_sharing_violation;
    if (error) set_lock(fd, F_OFD_SETLK, F_UNLCK, has_read_byte, state_bytes);
    set_lock(fd, F_OFD_SETLK, F_UNLCK, guard_byte);
    return error;
}

// Completes an open descriptor: refuses directories (Win32 cannot open them
// as files), takes the sharing of a regular file and, when asked, empties it.
open_result finish_open(int fd, bool writes, file_share share, bool empty) {
    struct stat st;
    uint32_t error = 0;
    if (::fstat(fd, &st) < 0) {
        error = host_error(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = err_access_denied;
    } else if (S_ISREG(st.st_mode)) {
        error = take_share(fd, writes, share);
        // Emptied only once the sharing admits this open: a refused open
        // must not destroy the data of the open that refused it.
        if (!error && empty && ::ftruncate(fd, 0) < 0) error = host_error(errno);
    }
    if (error) {
        ::close(fd);
        return {0, error};
    }
    return {handle_of(fd), 0};
}

// Devices are shared by nature and never created: a missing one is an
// error of its own, not a missing file.
open_result open_device(const char *path, file_access access) {
    int flags = (access == file_access::read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
    int fd = open_at_once(path, flags, 0);
    if (fd < 0) {
        uint32_t error = host_error(errno);
        return {0, error == err_file_not_found ? err_device_missing : error};
    }
    struct stat st;
    if (::fstat(fd, &st) < 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return {0, err_device_missing};
    }
    return {handle_of(fd), 0};
}

// TMPDIR when it names a directory this process can create files in and
// leaves room for a name, else /tmp.
const char *temp_directory(size_t room) {
    const char *d = std::getenv("TMPDIR");
    struct stat st;
    if (d && *d && std::strlen(d) < room && ::stat(d, &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(d, W_OK | X_OK) == 0)
        return d;
    return "/tmp";
}

} // namespace

// temporary has no counterpart here: the library deletes such files by name
// when it closes them.
open_result open_file(const char *name, file_access access, file_share share,
                      file_disposition disposition, bool /*temporary*/) {
    if (const char *dev = device_path(name)) return open_device(dev, access);
    bool writes = access == file_access::read_write;
    int flags = (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    if (disposition == file_disposition::must_not_exist) flags |= O_CREAT | O_EXCL;
    else if (disposition != file_disposition::must_exist) flags |= O_CREAT;
    int fd = open_at_once(name, flags, 0666);
    if (fd < 0) {
        // An open that may create the file finds it missing only when its
        // directory is: a missing path, as Win32 says, not a missing file.
        uint32_t error = host_error(errno);
        if (error == err_file_not_found && (flags & O_CREAT)) error = err_path_not_found;
        return {0, error};
    }
    return finish_open(fd, writes, share, disposition == file_disposition::create_anew);
}

open_result create_temp_file(const char *prefix, file_share share, char *path, uint32_t size) {
    constexpr char unique[] = "XXXXXX";
    size_t p = std::strlen(prefix);
    size_t fixed = 1 + p + sizeof unique;  // slash, prefix, unique part and NUL
    if (size < fixed + 1) return {0, err_name_too_long};
    const char *dir = temp_directory(size - fixed);
    size_t d = std::strlen(dir);
    std::memcpy(path, dir, d);
    path[d++] = '/';
    std::memcpy(path + d, prefix, p);
    std::memcpy(path + d + p, unique, sizeof unique);
    // mkostemp creates the name exclusively (O_EXCL, mode 0600): a name
    // someone else has planted is never taken over.
    int fd = ::mkostemp(path, O_CLOEXEC);
    if (fd < 0) {
        path[0] = '\0';
        return {0, host_error(errno)};
    }
    open_result r = finish_open(fd, true, share, false);
    if (!r.h) ::unlink(path);
    return r;
}

bool close_file(handle h) {
    // Linux releases the descriptor even when close reports EINTR; a second
    // close could hit a descriptor opened since.
    return ::close(fd_of(h)) == 0 || errno == EINTR;
}

int64_t seek(handle h, int64_t offset, seek_origin origin) {
    constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t r = ::lseek(fd_of(h), off_t(offset), whence[int(origin)]);
    return r < 0 ? -1 : int64_t(r);
}

int64_t file_size(handle h) {
    struct stat st;
    if (::fstat(fd_of(h), &st) < 0) return -1;
    return S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

int32_t read_file(handle h, void *data, uint32_t n) {
    int fd = fd_of(h);
    // A terminal is read as the console is: Win32 hands a console's lines
    // over ending in CR LF, and only a CR ends an input record.
    if (::isatty(fd)) return console_read(h, data, n);
    if (n > INT32_MAX) n = INT32_MAX;
    auto *p = static_cast<char *>(data);
    uint32_t got = 0;
    int regular = -1;  // not known yet
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += uint32_t(r);
        if (got == n) break;
        // A device or pipe delivers what it has (a terminal: one line);
        // waiting for the rest would hang an interactive read.
        if (regular < 0) {
            struct stat st;
            regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular) break;
    }
    return int32_t(got);
}

// Only a regular file, or a link to one, is a file to delete: a device node,
// a pipe or a socket would be lost for every program that uses it, and a
// STATUS='REPLACE' that deleted one would make a plain file in its place.
bool delete_file(const char *name) {
    struct stat st;
    if (device_path(name) || ::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(name) == 0;
}

bool set_end_of_file(handle h) {
    int fd = fd_of(h);
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos < 0) return false;
    int r;
    do r = ::ftruncate(fd, pos);
    while (r < 0 && errno == EINTR);
    return r == 0;
}

} // namespace vn::host
