// Stands in for the adapter under the layout program: each entry prints the
// fields it finds through adapter/abi.h, so that a wrong offset shows as a
// wrong value in the program's output.
#include <cstdio>

#include "adapter/abi.h"

using namespace vg;

namespace {

void text(const char *name, const char *address, int64_t length) {
    std::printf(" %s='%.*s'", name, static_cast<int>(length), address);
}

void common(const char *statement, const common_block &c, uint32_t flags) {
    std::printf("%s %s:%d unit=%d flags=%u", statement, c.filename, c.line, c.unit, flags);
    if (c.flags & flag_iomsg)
        std::printf(" iomsg_len=%lld iomsg=%s", static_cast<long long>(c.iomsg_len), c.iomsg ? "set" : "null");
    if (c.flags & flag_iostat) std::printf(" iostat=%s", c.iostat ? "set" : "null");
}

void transfer(const char *statement, const transfer_block &b) {
    common(statement, b.common, b.common.flags);
    if (b.common.flags & dt_format) text("format", b.format, b.format_len);
    if (b.common.flags & dt_advance) text("advance", b.advance, b.advance_len);
    if (b.common.flags & dt_rec) std::printf(" rec=%lld", static_cast<long long>(b.rec));
    if (b.common.flags & dt_size) std::printf(" size=%s", b.size ? "set" : "null");
    if (b.common.flags & dt_internal_unit) {
        std::printf(" internal_len=%lld", static_cast<long long>(b.internal_unit_len));
        if (auto *d = static_cast<const array_descriptor *>(b.internal_unit_desc))
            std::printf(" records=%lld", static_cast<long long>(d->dim[0].ubound - d->dim[0].lbound + 1));
    }
    std::printf("\n");
}

} // namespace

extern "C" {

void _gfortran_st_write(transfer_block *b) { transfer("write", *b); }
void _gfortran_st_read(transfer_block *b) { transfer("read", *b); }
void _gfortran_st_write_done(transfer_block *) {}
void _gfortran_st_read_done(transfer_block *) {}
void _gfortran_transfer_integer_write(transfer_block *, int32_t *p, int kind) {
    std::printf("integer value=%d kind=%d\n", *p, kind);
}
void _gfortran_transfer_character(transfer_block *, char *, size_t length) {
    std::printf("character length=%zu\n", length);
}
void _gfortran_transfer_array_write(transfer_block *, array_descriptor *d, int kind, size_t) {
    std::printf("array rank=%d type=%d elem_len=%lld span=%lld stride=%lld lbound=%lld ubound=%lld kind=%d\n",
                d->rank, d->type, static_cast<long long>(d->elem_len), static_cast<long long>(d->span),
                static_cast<long long>(d->dim[0].stride), static_cast<long long>(d->dim[0].lbound),
                static_cast<long long>(d->dim[0].ubound), kind);
}
void _gfortran_st_open(open_block *b) {
    common("open", b->common, b->common.flags & ~open_readonly);
    text("file", b->file, b->file_len);
    text("status", b->status, b->status_len);
    text("access", b->access, b->access_len);
    text("form", b->form, b->form_len);
    std::printf(" recl=%lld", static_cast<long long>(b->recl_in));
    text("blank", b->blank, b->blank_len);
    text("position", b->position, b->position_len);
    text("action", b->action, b->action_len);
    text("delim", b->delim, b->delim_len);
    text("pad", b->pad, b->pad_len);
    std::printf("\n");
}
void _gfortran_st_close(close_block *b) {
    common("close", b->common, b->common.flags);
    text("status", b->status, b->status_len);
    std::printf("\n");
}

} // extern "C"
