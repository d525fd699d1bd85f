// Win32 host files: CreateFileA with a connection's access, sharing and
// disposition, temporary files, positions, sizes, reads and writes.
#include <cstring>

#include "host/win32/win.h"

namespace vn::host {

namespace {

constexpr DWORD share_flags[] = {
    0,                                   // none
    FILE_SHARE_READ,                     // read
    FILE_SHARE_WRITE,                    // write
    FILE_SHARE_READ | FILE_SHARE_WRITE,  // read_write
};

constexpr DWORD dispositions[] = {
    OPEN_EXISTING,  // must_exist
    CREATE_NEW,     // must_not_exist
    OPEN_ALWAYS,    // open_or_create
    CREATE_ALWAYS,  // create_anew
};

constexpr DWORD move_methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};

constexpr DWORD access_flags(file_access access) {
    return access == file_access::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

// Host errors go up as the GetLastError numbers themselves.
open_result create(const char *name, DWORD access, file_share share, DWORD disposition, DWORD attributes) {
    HANDLE h = CreateFileA(name, access, share_flags[int(share)], nullptr, disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {0, uint32_t(GetLastError())};
    return {handle_of(h), 0};
}

// Pipes and character devices deliver what they have; only disk files are
// read until the request is filled.
bool is_disk(HANDLE h) { return GetFileType(h) == FILE_TYPE_DISK; }

} // namespace

open_result open_file(const char *name, file_access access, file_share share, file_disposition disposition,
                      bool temporary) {
    // No name names no file. Win32 calls it a missing path, which the
    // library would report as an unexplained failure.
    if (!*name) return {0, err_file_not_found};
    return create(name, access_flags(access), share, dispositions[int(disposition)],
                  temporary ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL);
}

open_result create_temp_file(const char *prefix, file_share share, char *path, uint32_t size) {
    char dir[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0) return {0, uint32_t(GetLastError())};
    if (n > MAX_PATH) return {0, err_name_too_long};
    char name[MAX_PATH];
    // Creates the empty file under its unique name, so that no other
    // creator can take the name before the open below.
    if (!GetTempFileNameA(dir, prefix, 0, name)) return {0, uint32_t(GetLastError())};
    size_t len = std::strlen(name);
    open_result r = len < size ? create(name, GENERIC_READ | GENERIC_WRITE, share, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY)
                               : open_result{0, err_name_too_long};
    if (!r.h) {
        DeleteFileA(name);
        if (size) path[0] = '\0';
        return r;
    }
    std::memcpy(path, name, len + 1);
    return r;
}

bool close_file(handle h) { return CloseHandle(win_handle(h)) != 0; }

int64_t seek(handle h, int64_t offset, seek_origin origin) {
    LONG high = LONG(offset >> 32);
    // INVALID_SET_FILE_POINTER is also the low half of a valid position:
    // only the error number tells them apart.
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(win_handle(h), LONG(uint32_t(offset)), &high, move_methods[int(origin)]);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return int64_t((uint64_t(uint32_t(high)) << 32) | low);
}

int64_t file_size(handle h) {
    HANDLE w = win_handle(h);
    DWORD type = GetFileType(w);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return 0;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(w, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return int64_t((uint64_t(high) << 32) | low);
}

int32_t read_file(handle h, void *data, uint32_t n) {
    HANDLE w = win_handle(h);
    if (n > INT32_MAX) n = INT32_MAX;
    auto *p = static_cast<char *>(data);
    uint32_t got = 0;
    bool disk = is_disk(w);
    while (got < n) {
        DWORD r = 0;
        if (!ReadFile(w, p + got, n - got, &r, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer has gone: end of file
            return -1;
        }
        got += r;
        if (r == 0 || !disk) break;
    }
    return int32_t(got);
}

int32_t write(handle h, const void *data, uint32_t n) {
    HANDLE w = win_handle(h);
    if (n > INT32_MAX) n = INT32_MAX;
    auto *p = static_cast<const char *>(data);
    uint32_t done = 0;
    while (done < n) {
        DWORD r = 0;
        if (!WriteFile(w, p + done, n - done, &r, nullptr)) return -1;
        if (r == 0) break;  // a device that takes nothing more: the caller sees the short count
        done += r;
    }
    return int32_t(done);
}

bool is_char_device(handle h) {
    // A pipe cannot be positioned either: it is a device to the library.
    DWORD type = GetFileType(win_handle(h));
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// Win32 itself never opens a reserved device name as a file, so none is deleted.
bool delete_file(const char *name) { return DeleteFileA(name) != 0; }

bool set_end_of_file(handle h) { return SetEndOfFile(win_handle(h)) != 0; }

} // namespace vn::host
