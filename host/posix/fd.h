// POSIX handles: the file descriptor plus one, since handle 0 means "not open".
#pragma once
#include "host/host.h"

namespace vn::host {

inline int fd_of(handle h) { return int(h - 1); }
inline handle handle_of(int fd) { return handle(fd) + 1; }

} // namespace vn::host
