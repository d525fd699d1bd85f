// The argument text of the command line and the environment lookups, each
// in its fixed-size library-wide buffer.
#include "support/environment.h"

#include <cstring>

#include "host/host.h"
#include "support/fchar.h"
#include "vunowiod/environment.h"

namespace {

constexpr int32_t argument_capacity = 1024;
constexpr uint32_t lookup_capacity = 256;
constexpr int32_t name_capacity = 256;

struct environment_state {
    char arguments[argument_capacity];
    int32_t argument_length;
    char lookup[lookup_capacity];       // _vn_getenv's answer
    char name[name_capacity];           // host form of a Fortran name
    char value[lookup_capacity];        // kept from _vn_get_env_size for _vn_get_env
    int32_t value_length;
};
environment_state env;

// Looks name up into buf; the value's length, or -1 when it does not fit
// with its NUL. A missing variable is an empty value.
int32_t lookup(const char *name, char *buf) {
    uint32_t n = vn::host::get_env(name, buf, lookup_capacity);
    if (n >= lookup_capacity) {
        buf[0] = '\0';
        return -1;
    }
    buf[n] = '\0';
    return int32_t(n);
}

} // namespace

namespace vn {

void set_command_line_text(const char *line) {
    env.argument_length = 0;
    env.arguments[0] = '\0';
    if (!line) return;
    const char *p = line;
    if (*p == '"') {
        const char *close = std::strchr(p + 1, '"');
        p = close ? close : p + std::strlen(p);
    }
    p = std::strchr(p, ' ');
    if (!p) return;
    while (*p == ' ') ++p;
    size_t n = std::strlen(p);
    if (n > size_t(argument_capacity - 1)) n = argument_capacity - 1;
    std::memcpy(env.arguments, p, n);
    env.arguments[n] = '\0';
    env.argument_length = int32_t(n);
}

} // namespace vn

VN_API void _vn_init_command_line(void) { vn::set_command_line_text(vn::host::command_line()); }

VN_API char *_vn_getcl(char *dst, int32_t dst_len) {
    // The stored text starts after its leading blanks already.
    if (dst && dst_len >= 1) vn::assign_padded(dst, dst_len, env.arguments, env.argument_length);
    return dst;
}

VN_API char *_vn_getenv(const char *name) {
    if (!name) {
        env.lookup[0] = '\0';
        return env.lookup;
    }
    return lookup(name, env.lookup) < 0 ? nullptr : env.lookup;
}

VN_API int32_t _vn_get_env_size(const char *name, int32_t name_len) {
    env.value[0] = '\0';
    env.value_length = 0;
    if (!name || name_len <= 0) return 0;
    int32_t n = name_len;
    if (n >= name_capacity) {
        // Only 255 characters fit beside the NUL, so everything from the
        // 256th on must be blank: a cut name would be another variable.
        for (int32_t i = name_capacity - 1; i < name_len; ++i)
            if (name[i] != ' ') return 0;
        n = name_capacity - 1;
    }
    // A NUL would end the host name early and look up another variable.
    if (std::memchr(name, '\0', size_t(n))) return 0;
    while (n > 1 && name[n - 1] == ' ') --n;
    std::memcpy(env.name, name, size_t(n));
    env.name[n] = '\0';
    int32_t length = lookup(env.name, env.value);
    env.value_length = length < 0 ? 0 : length;
    return env.value_length;
}

VN_API void _vn_get_env(char *dst, int32_t dst_len) {
    if (!dst || dst_len < 1) return;
    vn::assign_padded(dst, dst_len, env.value, env.value_length);
}
