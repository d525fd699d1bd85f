// Direct-access connections: the header record by which a direct file names
// its kind and record length (written for a new file, checked for an
// existing one), the headerless variant, and the sizing of the buffer.
#include <cstdint>

#include "core/fcb.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "statements/file_peek.h"
#include "statements/open_request.h"

namespace vn {

namespace {

constexpr uint8_t header_formatted = 0xF8;
constexpr uint8_t header_unformatted = 0xF4;
constexpr uint8_t header_length_bits = 0x03;  // the record length itself, or 3: it follows
constexpr uint8_t header_length_follows = 0x03;
constexpr uint16_t header_size = 3;
constexpr int32_t max_record_length = 32767;
constexpr int32_t shared_buffer_limit = 128;  // records up to this length share a buffer

struct direct_header {
    uint8_t kind;  // the first byte with its length bits cleared
    int32_t record_length;
};

// Bytes beyond the n that could be read count as 0.
direct_header decode_header(const uint8_t *b, int32_t n) {
    direct_header h{uint8_t(b[0] & ~header_length_bits), b[0] & header_length_bits};
    if (h.record_length == header_length_follows)
        h.record_length = (n > 1 ? b[1] : 0) + 256 * (n > 2 ? b[2] : 0);
    return h;
}

uint8_t header_kind(const vn_fcb &f) {
    return (f.formatted & fmt_formatted) ? header_formatted : header_unformatted;
}

// Records of up to 128 bytes share the buffer, as many whole records as the
// block size holds; the buffer holds at least one record even when the
// block size is smaller than the record.
void size_buffer(statement &s, vn_fcb &f) {
    if (!s.ok()) return;
    int32_t length = f.record_length;
    if (length > max_record_length) {
        s.fail(st_recl_too_large);
        return;
    }
    int32_t records = length <= shared_buffer_limit ? working_block_size() / length : 1;
    f.buffer_size = uint16_t((records > 0 ? records : 1) * length);
    alloc_buffer(s);
}

// A new file's header goes at the start of record 0, which positioning for
// writing has filled with the fill byte.
void write_header(statement &s, vn_fcb &f) {
    position_record(s, 0, 'w');
    if (!s.ok()) return;
    int32_t length = f.record_length;
    uint8_t kind = header_kind(f);
    if (length < header_length_follows) {
        put_byte(s, uint8_t(kind | length));
        return;
    }
    put_byte(s, kind | header_length_follows);
    put_byte(s, uint8_t(length & 0xFF));
    put_byte(s, uint8_t(length >> 8));
}

// The header as record 0 holds it, read through the buffer: the window of
// record 0 also answers whether the connection may read at all.
direct_header read_header_record(statement &s, vn_fcb &f) {
    position_record(s, 0, 'r');
    if (!s.ok()) return {};
    const int32_t n = int32_t(f.buffer_count) - int32_t(f.buffer_pos);
    if (n <= 0) {
        s.fail(st_read_failed);
        return {};
    }
    return decode_header(f.buffer + f.buffer_pos, n < header_size ? n : header_size);
}

// Without RECL= the header is read before the buffer exists: its length decides the buffer.
direct_header peek_header(statement &s, vn_fcb &f) {
    uint8_t area[header_size] = {};
    int32_t n = peek_file(&f, 0, area, header_size);
    if (n <= 0) {
        s.fail(st_read_failed);
        return {};
    }
    return decode_header(area, n);
}

} // namespace

void set_up_direct(statement &s, const open_request &rq, const open_flags &flags) {
    vn_fcb *f = s.unit;
    if (!s.ok() || !f) return;
    if (flags.append) {
        s.fail(st_append_direct);
        return;
    }
    f->buffer_file_pos = -1;
    int32_t size = f->file_records;
    bool headerless = f->direct & direct_headerless;
    if (headerless || size == 0 || rq.recl) {
        if (!rq.recl || *rq.recl <= 0) {
            s.fail(st_bad_recl);
            return;
        }
        f->record_length = *rq.recl;
        size_buffer(s, *f);
    }
    if (headerless) {
        if (s.ok()) f->file_records = size / f->record_length;
        return;
    }
    if (size == 0) {
        write_header(s, *f);
        return;
    }
    direct_header h{};
    if (rq.recl) {
        h = read_header_record(s, *f);
        if (s.ok() && h.record_length != f->record_length) s.fail(st_recl_mismatch);
    } else {
        h = peek_header(s, *f);
        f->record_length = h.record_length;
        if (h.record_length > 0) size_buffer(s, *f);
    }
    if (!s.ok()) return;
    // A header declaring record length 0 describes no record: its connection
    // would have no buffer for a transfer to go through, so it is refused.
    if (h.kind != header_kind(*f) || h.record_length == 0) {
        s.fail(st_bad_header);
        return;
    }
    f->file_records = size / f->record_length;
}

} // namespace vn
