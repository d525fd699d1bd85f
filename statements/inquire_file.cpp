// INQUIRE's answers for a file that no unit is connected to: the file is
// opened read-only beside the unit table, and its first bytes tell what
// kind of file the library made of it.
#include <cstdint>
#include <iterator>

#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "files/record.h"
#include "host/host.h"
#include "statements/file_peek.h"
#include "statements/inquire_request.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

constexpr uint16_t header_bytes = 3;
constexpr uint8_t header_kind_mask = 0xFC;
constexpr uint8_t header_length_bits = 0x03;
constexpr uint8_t header_length_follows = 0x03;

// What a file's first byte says, by its high six bits; any other byte
// begins a formatted sequential file.
struct header_kind {
    uint8_t bits;
    bool direct;     // the byte opens a direct file's header record: RECL follows from it
    bool formatted;
};
constexpr header_kind header_kinds[] = {
    {0xFC, false, false},  // 0xFC, 0xFD: unformatted sequential layouts
    {0xF4, true, false},   // unformatted direct header
    {0xF8, true, true},    // formatted direct header
};
constexpr header_kind formatted_sequential{0, false, true};

const header_kind &kind_of(uint8_t first) {
    for (const header_kind &k : header_kinds)
        if ((first & header_kind_mask) == k.bits) return k;
    return formatted_sequential;
}

struct first_bytes {
    int32_t count;  // 0: an empty, unreadable or missing file
    uint8_t b[header_bytes];
};

// Opens the temporary FCB's file read-only; EXIST=, NAMED= and the size
// answer from it, and up to three bytes from its start. A device is not
// read: it counts as one byte that is no header.
first_bytes look_at_file(const inquire_request &rq, vn_fcb &f) {
    first_bytes h{0, {}};
    if (reopen_unit(&f, false) != 0) {
        store(rq.exist, 0);
        return h;
    }
    store(rq.exist, 1);
    store(rq.named, 1);
    if (host::is_char_device(f.handle)) {
        f.device |= device_char;
        h.count = 1;
    } else {
        const int32_t n = peek_file(&f, 0, h.b, header_bytes);
        h.count = n > 0 ? n : 0;
    }
    store(rq.size, int32_t(unit_file_size(&f)));
    close_unit_file(&f);
    return h;
}

void kind_answers(const inquire_request &rq, const first_bytes &h) {
    if (h.count == 0) {
        for (text_answer t : {rq.sequential, rq.direct, rq.formatted, rq.unformatted}) store(t, answer::unknown);
        return;
    }
    const header_kind &k = kind_of(h.b[0]);
    store(rq.form, k.formatted ? answer::formatted : answer::unformatted);
    store(rq.formatted, k.formatted ? answer::yes : answer::no);
    store(rq.unformatted, k.formatted ? answer::no : answer::yes);
    store(rq.access, k.direct ? answer::direct : answer::sequential);
    store(rq.direct, k.direct ? answer::yes : answer::no);
    store(rq.sequential, k.direct ? answer::no : answer::yes);
    if (!k.direct) return;
    int32_t length = h.b[0] & header_length_bits;
    if (length == header_length_follows && h.count == header_bytes) length = h.b[1] + 256 * h.b[2];
    store(rq.recl, length);
}

} // namespace

void unconnected_file_answers(statement &s, const inquire_request &rq) {
    store(rq.opened, 0);
    store_text(rq.name, rq.file.addr, rq.file.len);
    store(rq.position, answer::undefined);
    store(rq.action, answer::undefined);
    for (text_answer t : {rq.read, rq.readwrite, rq.write}) store(t, answer::unknown);
    store(rq.nextrec, 1);
    vn_fcb *f = create_fcb(s, unit_detached, uint32_t(rq.file.len), nullptr);
    if (!f) return;
    vn_chardesc name{const_cast<char *>(rq.file.addr), rq.file.len};  // only read
    set_name(s, &name);
    f = s.unit;
    if (!f || !s.ok()) return;
    kind_answers(rq, look_at_file(rq, *f));
    store(rq.delim, answer::undefined);
    store(rq.pad, answer::yes);
    // A failed look keeps the FCB, detached already, for the error report.
    if (s.ok() && s.unit) free_fcb(s, s.unit);
}

} // namespace vn
