// INQUIRE by unit and by file over this runtime's one-call INQUIRE: each
// answer the block asks for becomes this runtime's argument, the 64-bit
// ones through 32-bit temporaries.
#include <climits>

#include "adapter/outcome.h"
#include "vunowiod/inquire.h"

namespace vg {

namespace {

// INQUIRE specifiers this runtime does not have, in the flags word and in
// the second one.
constexpr refused_specifier refused_specifiers[] = {
    {inq_pos, "POS= (stream access)"},
    {inq_convert, "CONVERT="},
};
constexpr refused_specifier refused_specifiers2[] = {
    {inq2_asynchronous, "ASYNCHRONOUS="}, {inq2_decimal, "DECIMAL="}, {inq2_encoding, "ENCODING="},
    {inq2_round, "ROUND="},               {inq2_sign, "SIGN="},       {inq2_pending, "PENDING="},
    {inq2_id, "ID="},                     {inq2_stream, "STREAM="},   {inq2_share, "SHARE="},
    {inq2_carriagecontrol, "CARRIAGECONTROL="},
};

// A text answer's variable, or none (length 0) when not asked for.
struct text_answer {
    char *address = nullptr;
    int32_t length = 0;
};

text_answer text(const inquire_block &b, uint32_t flag, char *address, int64_t length) {
    if (!(b.common.flags & flag)) return {};
    if (length > INT32_MAX) not_supported(b.common, "an INQUIRE variable of 2^31 characters");
    return {address, static_cast<int32_t>(length)};
}

int32_t *number(const inquire_block &b, uint32_t flag, int32_t *address) {
    return (b.common.flags & flag) ? address : nullptr;
}

// No answer of this runtime takes this value: a temporary that still holds
// it was not answered.
constexpr int32_t no_answer = INT32_MIN;

// A 64-bit variable answered through a 32-bit temporary; like every answer
// of this runtime, it is left as it was when there is no answer.
struct wide_answer {
    int64_t *variable;
    int32_t value = no_answer;
    int32_t *argument() { return variable ? &value : nullptr; }
    void store() const {
        if (variable && value != no_answer) *variable = value;
    }
};

int32_t inquire(inquire_block &b) {
    uint32_t f = b.common.flags;
    uint32_t f2 = (f & inq_flags2) ? b.flags2 : 0;
    refuse_specifiers(b.common, f, refused_specifiers);
    refuse_specifiers(b.common, f2, refused_specifiers2);
    // By file: FILE= of no characters is a name of blanks to this runtime.
    int32_t unit = b.common.unit;
    const char *file = nullptr;
    int32_t file_len = 0;
    if (f & inq_file) {
        if (b.file_len > INT32_MAX) not_supported(b.common, "a FILE= of 2^31 characters");
        file = b.file_len ? b.file : " ";
        file_len = b.file_len ? static_cast<int32_t>(b.file_len) : 1;
    }
    wide_answer recl{(f & inq_recl) ? b.recl_out : nullptr};
    wide_answer nextrec{(f & inq_nextrec) ? b.nextrec : nullptr};
    wide_answer size{(f2 & inq2_size) ? b.size : nullptr};
    text_answer access = text(b, inq_access, b.access, b.access_len);
    text_answer form = text(b, inq_form, b.form, b.form_len);
    text_answer blank = text(b, inq_blank, b.blank, b.blank_len);
    text_answer name = text(b, inq_name, b.name, b.name_len);
    text_answer sequential = text(b, inq_sequential, b.sequential, b.sequential_len);
    text_answer direct = text(b, inq_direct, b.direct, b.direct_len);
    text_answer formatted = text(b, inq_formatted, b.formatted, b.formatted_len);
    text_answer unformatted = text(b, inq_unformatted, b.unformatted, b.unformatted_len);
    text_answer read = text(b, inq_read, b.read, b.read_len);
    text_answer write = text(b, inq_write, b.write, b.write_len);
    text_answer readwrite = text(b, inq_readwrite, b.readwrite, b.readwrite_len);
    text_answer position = text(b, inq_position, b.position, b.position_len);
    text_answer pad = text(b, inq_pad, b.pad, b.pad_len);
    text_answer delim = text(b, inq_delim, b.delim, b.delim_len);
    text_answer action = text(b, inq_action, b.action, b.action_len);
    int32_t status = _vn_inquire(
        file ? nullptr : &unit, file, file_len, number(b, inq_number, b.number), access.address,
        access.length, form.address, form.length, recl.argument(), blank.address, blank.length,
        number(b, inq_named, b.named), number(b, inq_opened, b.opened), name.address, name.length,
        sequential.address, sequential.length, direct.address, direct.length, formatted.address, formatted.length,
        unformatted.address, unformatted.length, read.address, read.length, write.address, write.length,
        readwrite.address, readwrite.length, nextrec.argument(), number(b, inq_exist, b.exist), size.argument(),
        position.address, position.length, pad.address, pad.length, delim.address, delim.length, action.address,
        action.length, nullptr);
    recl.store();
    nextrec.store();
    size.store();
    return status;
}

} // namespace

} // namespace vg

using namespace vg;

extern "C" {

void _gfortran_st_inquire(inquire_block *b) { finish_statement(b->common, inquire(*b)); }

} // extern "C"
