// The message file: the search for it (as "vuno.eer", and as "VUNO.EER" too
// on hosts whose names differ by case), the header check, the fragments,
// and message records read through the host-file operations on a private
// FCB.
#include <cstring>

#include "core/fcb.h"
#include "files/hostfile.h"
#include "errors/message_file.h"
#include "host/host.h"
#include "vunowiod/environment.h"
#include "vunowiod/heap.h"
#include "vunowiod/hostfile.h"

namespace vn {

// Only the fragment between line number and file name has a text before
// the file is loaded.
message_file messages = {message_file_state::not_opened, nullptr, {}, {{' ', 'o', 'f', ' ', '\0'}}};

namespace {

namespace mf = msgfile;

constexpr const char file_name[] = "vuno.eer";
constexpr const char shown_name[] = "VUNO.EER";
constexpr uint32_t longest_segment = 1014;
// Room for the longest directory, a separator, the name and its NUL.
constexpr uint32_t path_capacity = longest_segment + 1 + sizeof file_name;

// The private FCB, made once: read-only, the record as its buffer.
vn_fcb *private_fcb(message_file &m) {
    constexpr uint32_t size = fcb_fixed_size + path_capacity;
    if (!m.fcb) {
        auto *f = static_cast<vn_fcb *>(_vn_malloc(int32_t(sizeof(vn_fcb))));
        auto *name = static_cast<char *>(_vn_malloc(int32_t(name_block_bytes(size))));
        if (!f || !name) {
            if (f) _vn_free(f);
            if (name) _vn_free(name);
            return nullptr;
        }
        f->name = name;
        m.fcb = f;
    }
    vn_fcb *f = m.fcb;
    char *name = f->name;
    std::memset(f, 0, sizeof(vn_fcb));
    std::memset(name, 0, name_block_bytes(size));
    f->name = name;
    f->fcb_size = size;
    f->action = action_read;
    f->buffer = m.record;
    f->buffer_size = mf::record_size;
    f->record_length = int32_t(mf::record_size);
    return f;
}

// Tries to open directory + name (directory empty: the name alone).
bool try_open(vn_fcb *f, const char *dir, size_t dir_length, const char *name) {
    size_t n = 0;
    if (dir_length) {
        std::memcpy(f->name, dir, dir_length);
        n = dir_length;
        char sep = host::path_conventions().directory_separator;
        if (dir[dir_length - 1] != sep) f->name[n++] = sep;
    }
    size_t name_length = std::strlen(name);
    std::memcpy(f->name + n, name, name_length + 1);
    f->name_length = uint16_t(n + name_length);
    return reopen_unit(f, false) == 0;
}

// Both spellings where case counts, the one name elsewhere.
bool try_names(vn_fcb *f, const char *dir, size_t dir_length) {
    if (try_open(f, dir, dir_length, file_name)) return true;
    return host::path_conventions().case_sensitive && try_open(f, dir, dir_length, shown_name);
}

bool search_path(vn_fcb *f) {
    const char *path = _vn_getenv("PATH");
    if (!path) return false;
    const char sep = host::path_conventions().list_separator;
    for (const char *at = path; *at;) {
        const char *end = std::strchr(at, sep);
        size_t length = end ? size_t(end - at) : std::strlen(at);
        if (length > 0 && length <= longest_segment && try_names(f, at, length)) return true;
        if (!end) break;
        at = end + 1;
    }
    return false;
}

bool read_record(vn_fcb *f, uint32_t n) {
    return seek_unit(f, int32_t(n * mf::record_size), 0) >= 0 && read_unit(f) == int32_t(mf::record_size);
}

bool load_fragments(message_file &m) {
    if (!read_record(m.fcb, 0) || std::memcmp(m.record, mf::header, mf::header_length) != 0) return false;
    for (mf::fragment which : mf::load_order) {
        const mf::fragment_record &r = mf::fragment_records[which];
        if (!read_record(m.fcb, r.record)) return false;
        std::memcpy(m.fragments[which], m.record, r.max_length);
        m.fragments[which][r.max_length] = '\0';
    }
    return true;
}

} // namespace

void open_message_file(statement &s, message_file &m) {
    if (m.state != message_file_state::not_opened) {
        s.unit = m.fcb;
        return;
    }
    vn_fcb *f = private_fcb(m);
    s.unit = f;
    m.state = message_file_state::missing;
    if (!f || !(try_names(f, nullptr, 0) || search_path(f))) return;
    m.state = load_fragments(m) ? message_file_state::ready : message_file_state::incompatible;
}

bool read_message(statement &s, message_file &m, uint32_t n) {
    s.unit = m.fcb;
    return m.state == message_file_state::ready && read_record(m.fcb, n);
}

record_text message_text(const message_file &m) {
    const void *nul = std::memchr(m.record, '\0', mf::text_size);
    uint32_t length = nul ? uint32_t(static_cast<const uint8_t *>(nul) - m.record) : mf::text_size;
    return {reinterpret_cast<const char *>(m.record), length};
}

void close_message_file(statement &s, message_file &m) {
    if (m.fcb && m.fcb->handle) {
        s.unit = m.fcb;
        close_unit_file(m.fcb);
    }
    s.unit = nullptr;
    m.state = message_file_state::not_opened;
}

} // namespace vn
