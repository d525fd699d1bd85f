// Stands in for the adapter under the layout program: each entry prints the
// fields it finds through adapter/abi.h, so that a wrong offset shows as a
// wrong value in the program's output.
#include <cstdio>
#include <cstring>

#include "adapter/abi.h"

using namespace vg;

namespace {

// The length goes in as the precision because a Fortran character value has no terminating null:
// length 3 at "OLDxyz" prints 'OLD'. The precision argument must be an int, hence the cast.
void text(const char *name, const char *address, int64_t length) {
    std::printf(" %s='%.*s'", name, static_cast<int>(length), address);
}

// Prints the part shared by all statements and leaves the line open for the caller to finish. The
// flags parameter is only the value shown; the tests below read c.flags, so a caller may hide a
// bit from the output without changing which fields are printed.
void common(const char *statement, const common_block &c, uint32_t flags) {
    std::printf("%s %s:%d unit=%d flags=%u", statement, c.filename, c.line, c.unit, flags);
    // Pointers print as set or null, since an address could differ from run to run.
    if (c.flags & flag_iomsg)
        std::printf(" iomsg_len=%lld iomsg=%s", static_cast<long long>(c.iomsg_len), c.iomsg ? "set" : "null");
    if (c.flags & flag_iostat) std::printf(" iostat=%s", c.iostat ? "set" : "null");
}

// Serves both READ and WRITE. Each optional field is read only under its flag, so the output never
// depends on a field the statement did not supply.
void transfer(const char *statement, const transfer_block &b) {
    common(statement, b.common, b.common.flags);
    if (b.common.flags & dt_format) text("format", b.format, b.format_len);
    if (b.common.flags & dt_advance) text("advance", b.advance, b.advance_len);
    if (b.common.flags & dt_rec) std::printf(" rec=%lld", static_cast<long long>(b.rec));
    if (b.common.flags & dt_size) std::printf(" size=%s", b.size ? "set" : "null");
    if (b.common.flags & dt_namelist_name) text("namelist", b.namelist_name, b.namelist_name_len);
    if (b.common.flags & dt_internal_unit) {
        std::printf(" internal_len=%lld", static_cast<long long>(b.internal_unit_len));
        // The descriptor is null unless the internal unit is an array. The record count is the
        // extent of the first dimension: bounds 1 and 3 give 3 - 1 + 1 = 3.
        if (auto *d = static_cast<const array_descriptor *>(b.internal_unit_desc))
            std::printf(" records=%lld", static_cast<long long>(d->dim[0].ubound - d->dim[0].lbound + 1));
    }
    std::printf("\n");
}

// An INQUIRE answer of the probe's own: the specifier's name, cut or
// blank-filled to the variable's length, so that the program shows which
// variable each field reached.
void answer(const char *name, uint32_t flags, uint32_t flag, char *address, int64_t length) {
    // Tested before the address is touched, because a specifier that was not asked for has no
    // variable to fill.
    if (!(flags & flag)) return;
    std::printf(" %s_len=%lld", name, static_cast<long long>(length));
    // With length 6, READ is stored as "READ" and two blanks; with length 4, SEQUENTIAL is cut to
    // "SEQU". No terminator is written, so the byte after the variable stays untouched.
    for (int64_t i = 0; i < length; ++i) address[i] = i < static_cast<int64_t>(std::strlen(name)) ? name[i] : ' ';
}

// T is deduced from both the pointer and the value, so the two must agree exactly. That is why the
// calls for 64-bit fields pass int64_t{102} and not a plain 102.
template <typename T> void answer(uint32_t flags, uint32_t flag, T *address, T value) {
    if (flags & flag) *address = value;
}

} // namespace

extern "C" {

void _gfortran_st_write(transfer_block *b) { transfer("write", *b); }
void _gfortran_st_read(transfer_block *b) { transfer("read", *b); }
// The done entries print nothing, but compiled statements call them at their end, so they must
// exist for the program to link.
void _gfortran_st_write_done(transfer_block *) {}
void _gfortran_st_read_done(transfer_block *) {}
// The kind picks the width of the read, eight bytes for 8 and four otherwise; widening to long
// long lets one format serve both.
void _gfortran_transfer_integer_write(transfer_block *, void *p, int kind) {
    long long value = kind == 8 ? *static_cast<int64_t *>(p) : *static_cast<int32_t *>(p);
    std::printf("integer value=%lld kind=%d\n", value, kind);
}
void _gfortran_transfer_logical_write(transfer_block *, int32_t *p, int kind) {
    std::printf("logical value=%d kind=%d\n", *p, kind);
}
void _gfortran_transfer_character_write(transfer_block *, char *p, size_t length) {
    std::printf("character value='%.*s'\n", static_cast<int>(length), p);
}
// An input item: only the length is shown and nothing is stored, so the program's variable keeps
// its value.
void _gfortran_transfer_character(transfer_block *, char *, size_t length) {
    std::printf("character length=%zu\n", length);
}
// Only the first dimension's bounds are printed, whatever the rank.
void _gfortran_transfer_array_write(transfer_block *, array_descriptor *d, int kind, size_t) {
    std::printf("array rank=%d type=%d elem_len=%lld span=%lld stride=%lld lbound=%lld ubound=%lld kind=%d\n",
                d->rank, d->type, static_cast<long long>(d->elem_len), static_cast<long long>(d->span),
                static_cast<long long>(d->dim[0].stride), static_cast<long long>(d->dim[0].lbound),
                static_cast<long long>(d->dim[0].ubound), kind);
}
void _gfortran_st_open(open_block *b) {
    // open_readonly is dropped from the printed word only; common still tests the block's own
    // flags.
    common("open", b->common, b->common.flags & ~open_readonly);
    // Unlike in transfer, these fields are printed without a flag test, so an OPEN that comes here
    // has to supply every one of them.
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

// Works in two passes: the character answers print their lengths while filling the variables,
// then, after the line ends, the numeric and logical answers are stored silently for the program
// to print.
void _gfortran_st_inquire(inquire_block *b) {
    uint32_t f = b->common.flags;
    common("inquire", b->common, f);
    if (f & inq_flags2) std::printf(" flags2=%u", b->flags2);
    if (f & inq_file) text("file", b->file, b->file_len);
    answer("ACCESS", f, inq_access, b->access, b->access_len);
    answer("FORM", f, inq_form, b->form, b->form_len);
    answer("BLANK", f, inq_blank, b->blank, b->blank_len);
    answer("NAME", f, inq_name, b->name, b->name_len);
    answer("SEQUENTIAL", f, inq_sequential, b->sequential, b->sequential_len);
    answer("DIRECT", f, inq_direct, b->direct, b->direct_len);
    answer("FORMATTED", f, inq_formatted, b->formatted, b->formatted_len);
    answer("UNFORMATTED", f, inq_unformatted, b->unformatted, b->unformatted_len);
    answer("READ", f, inq_read, b->read, b->read_len);
    answer("WRITE", f, inq_write, b->write, b->write_len);
    answer("READWRITE", f, inq_readwrite, b->readwrite, b->readwrite_len);
    answer("POSITION", f, inq_position, b->position, b->position_len);
    answer("PAD", f, inq_pad, b->pad, b->pad_len);
    answer("DELIM", f, inq_delim, b->delim, b->delim_len);
    answer("ACTION", f, inq_action, b->action, b->action_len);
    std::printf("\n");
    // The numbers differ from one another, so a value that lands in the wrong variable can be told
    // by sight; opened gets 0 between two fields that get 1 for the same reason.
    answer(f, inq_number, b->number, 101);
    answer(f, inq_recl, b->recl_out, int64_t{102});
    answer(f, inq_nextrec, b->nextrec, int64_t{103});
    answer(f, inq_exist, b->exist, 1);
    answer(f, inq_opened, b->opened, 0);
    answer(f, inq_named, b->named, 1);
    // flags2 counts only when inq_flags2 is set, so that test has to come first.
    if ((f & inq_flags2) && (b->flags2 & inq2_size)) *b->size = 104;
}
void _gfortran_st_iolength(transfer_block *b) {
    common("iolength", b->common, b->common.flags);
    std::printf("\n");
}
// The length is stored when the statement ends, not when it begins; 105 continues the series of
// the INQUIRE answers.
void _gfortran_st_iolength_done(transfer_block *b) { *b->iolength = 105; }
// The type arrives by value, so the line also shows whether caller and callee agree on how that
// struct is passed.
void _gfortran_st_set_nml_var(transfer_block *, void *, const char *name, int kind, size_t length, data_type type) {
    std::printf("namelist object %s kind=%d length=%zu elem_len=%lld rank=%d type=%d\n", name, kind, length,
                static_cast<long long>(type.elem_len), type.rank, type.type);
}
void _gfortran_st_set_nml_var_dim(transfer_block *, int dimension, int64_t stride, int64_t lower, int64_t upper) {
    std::printf("namelist dimension %d stride=%lld lbound=%lld ubound=%lld\n", dimension, static_cast<long long>(stride),
                static_cast<long long>(lower), static_cast<long long>(upper));
}

} // extern "C"
