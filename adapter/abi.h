// The compiler's run-time interface as its generated code uses it on
// x86-64: the parameter block of each kind of statement, the bits of its
// flags word, and the array descriptor. Found by compiling small programs
// (-fdump-tree-original for the fields and flags each statement sets, -S
// for their offsets); tests/fortran/layout checks every field the adapter
// reads.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vg {

// The part every statement's block opens with.
struct common_block {
    uint32_t flags;
    int32_t unit;
    const char *filename;
    int32_t line;
    int64_t iomsg_len;
    char *iomsg;
    int32_t *iostat;
};

// Bits of common_block::flags shared by all statements. The low two bits
// are the outcome that the compiled code branches on after the statement.
inline constexpr uint32_t flag_outcome = 3;
inline constexpr uint32_t flag_err = 1u << 2;
inline constexpr uint32_t flag_end = 1u << 3;
inline constexpr uint32_t flag_eor = 1u << 4;
inline constexpr uint32_t flag_iostat = 1u << 5;
inline constexpr uint32_t flag_iomsg = 1u << 6;

// The values of flag_outcome that send the program to ERR=, END= and EOR=.
inline constexpr uint32_t outcome_err = 1;
inline constexpr uint32_t outcome_end = 2;
inline constexpr uint32_t outcome_eor = 3;

// READ and WRITE (and PRINT).
struct transfer_block {
    common_block common;
    int64_t rec;
    int64_t *size;
    int64_t *iolength;
    void *internal_unit_desc;
    const char *format;
    int64_t format_len;
    int64_t advance_len;
    const char *advance;
    char *internal_unit;
    int64_t internal_unit_len;
    int64_t namelist_name_len;
    const char *namelist_name;
    int32_t *id;
    int64_t pos;
    const char *asynchronous;
    int64_t asynchronous_len;
    int64_t blank_len;
    const char *blank;
    const char *decimal;
    int64_t decimal_len;
    int64_t delim_len;
    const char *delim;
    const char *pad;
    int64_t pad_len;
    int64_t round_len;
    const char *round;
    const char *sign;
    int64_t sign_len;
};

inline constexpr uint32_t dt_list_format = 1u << 7;
inline constexpr uint32_t dt_namelist_read = 1u << 8;
inline constexpr uint32_t dt_rec = 1u << 9;
inline constexpr uint32_t dt_size = 1u << 10;
inline constexpr uint32_t dt_iolength = 1u << 11;
inline constexpr uint32_t dt_format = 1u << 12;
inline constexpr uint32_t dt_advance = 1u << 13;
inline constexpr uint32_t dt_internal_unit = 1u << 14;
inline constexpr uint32_t dt_namelist_name = 1u << 15;
inline constexpr uint32_t dt_id = 1u << 16;
inline constexpr uint32_t dt_pos = 1u << 17;
inline constexpr uint32_t dt_asynchronous = 1u << 18;
inline constexpr uint32_t dt_blank = 1u << 19;
inline constexpr uint32_t dt_decimal = 1u << 20;
inline constexpr uint32_t dt_delim = 1u << 21;
inline constexpr uint32_t dt_pad = 1u << 22;
inline constexpr uint32_t dt_round = 1u << 23;
inline constexpr uint32_t dt_sign = 1u << 24;

// OPEN.
struct open_block {
    common_block common;
    int64_t recl_in;
    int64_t file_len;
    const char *file;
    const char *status;
    int64_t status_len;
    int64_t access_len;
    const char *access;
    const char *form;
    int64_t form_len;
    int64_t blank_len;
    const char *blank;
    const char *position;
    int64_t position_len;
    int64_t action_len;
    const char *action;
    const char *delim;
    int64_t delim_len;
    int64_t pad_len;
    const char *pad;
    const char *convert;
    int64_t convert_len;
    int64_t decimal_len;
    const char *decimal;
    const char *encoding;
    int64_t encoding_len;
    int64_t round_len;
    const char *round;
    const char *sign;
    int64_t sign_len;
    int64_t asynchronous_len;
    const char *asynchronous;
    int32_t *newunit;
};

inline constexpr uint32_t open_recl = 1u << 7;
inline constexpr uint32_t open_file = 1u << 8;
inline constexpr uint32_t open_status = 1u << 9;
inline constexpr uint32_t open_access = 1u << 10;
inline constexpr uint32_t open_form = 1u << 11;
inline constexpr uint32_t open_blank = 1u << 12;
inline constexpr uint32_t open_position = 1u << 13;
inline constexpr uint32_t open_action = 1u << 14;
inline constexpr uint32_t open_delim = 1u << 15;
inline constexpr uint32_t open_pad = 1u << 16;
inline constexpr uint32_t open_convert = 1u << 17;
inline constexpr uint32_t open_decimal = 1u << 18;
inline constexpr uint32_t open_encoding = 1u << 19;
inline constexpr uint32_t open_round = 1u << 20;
inline constexpr uint32_t open_sign = 1u << 21;
inline constexpr uint32_t open_asynchronous = 1u << 22;
inline constexpr uint32_t open_newunit = 1u << 23;
    // Set on every OPEN (its field is always written); not a specifier.
inline constexpr uint32_t open_readonly = 1u << 24;

// CLOSE.
struct close_block {
    common_block common;
    const char *status;
    int64_t status_len;
};

inline constexpr uint32_t close_status = 1u << 7;

// INQUIRE. RECL=, NEXTREC= and SIZE= always arrive as 64-bit variables,
// NUMBER= and the logical answers as 32-bit ones: the compiled code passes
// its own temporaries for variables of other kinds and converts them
// after the call.
struct inquire_block {
    common_block common;
    int32_t *exist;
    int32_t *opened;
    int32_t *number;
    int32_t *named;
    int64_t *nextrec;
    int64_t *recl_out;
    int64_t *pos_out;
    const char *file;
    int64_t file_len;
    int64_t access_len;
    char *access;
    char *form;
    int64_t form_len;
    int64_t blank_len;
    char *blank;
    char *position;
    int64_t position_len;
    int64_t action_len;
    char *action;
    char *delim;
    int64_t delim_len;
    int64_t pad_len;
    char *pad;
    char *name;
    int64_t name_len;
    int64_t sequential_len;
    char *sequential;
    char *direct;
    int64_t direct_len;
    int64_t formatted_len;
    char *formatted;
    char *unformatted;
    int64_t unformatted_len;
    int64_t read_len;
    char *read;
    char *write;
    int64_t write_len;
    int64_t readwrite_len;
    char *readwrite;
    char *convert;
    int64_t convert_len;
    uint32_t flags2; // read only when inq_flags2 is set
    char *asynchronous;
    int64_t asynchronous_len;
    int64_t decimal_len;
    char *decimal;
    char *encoding;
    int64_t encoding_len;
    int64_t round_len;
    char *round;
    char *sign;
    int64_t sign_len;
    int32_t *pending;
    int64_t *size;
    int32_t *id;
    char *stream;
    int64_t stream_len;
    int64_t share_len;
    char *share;
    char *carriagecontrol;
    int64_t carriagecontrol_len;
};

inline constexpr uint32_t inq_exist = 1u << 7;
inline constexpr uint32_t inq_opened = 1u << 8;
inline constexpr uint32_t inq_number = 1u << 9;
inline constexpr uint32_t inq_named = 1u << 10;
inline constexpr uint32_t inq_nextrec = 1u << 11;
inline constexpr uint32_t inq_recl = 1u << 12;
inline constexpr uint32_t inq_pos = 1u << 13;
inline constexpr uint32_t inq_file = 1u << 14; // by file; otherwise by unit
inline constexpr uint32_t inq_access = 1u << 15;
inline constexpr uint32_t inq_form = 1u << 16;
inline constexpr uint32_t inq_blank = 1u << 17;
inline constexpr uint32_t inq_position = 1u << 18;
inline constexpr uint32_t inq_action = 1u << 19;
inline constexpr uint32_t inq_delim = 1u << 20;
inline constexpr uint32_t inq_pad = 1u << 21;
inline constexpr uint32_t inq_name = 1u << 22;
inline constexpr uint32_t inq_sequential = 1u << 23;
inline constexpr uint32_t inq_direct = 1u << 24;
inline constexpr uint32_t inq_formatted = 1u << 25;
inline constexpr uint32_t inq_unformatted = 1u << 26;
inline constexpr uint32_t inq_read = 1u << 27;
inline constexpr uint32_t inq_write = 1u << 28;
inline constexpr uint32_t inq_readwrite = 1u << 29;
inline constexpr uint32_t inq_convert = 1u << 30;
inline constexpr uint32_t inq_flags2 = 1u << 31; // inquire_block::flags2 holds more specifiers

// Bits of inquire_block::flags2.
inline constexpr uint32_t inq2_asynchronous = 1u << 0;
inline constexpr uint32_t inq2_decimal = 1u << 1;
inline constexpr uint32_t inq2_encoding = 1u << 2;
inline constexpr uint32_t inq2_round = 1u << 3;
inline constexpr uint32_t inq2_sign = 1u << 4;
inline constexpr uint32_t inq2_pending = 1u << 5;
inline constexpr uint32_t inq2_size = 1u << 6;
inline constexpr uint32_t inq2_id = 1u << 7;
inline constexpr uint32_t inq2_stream = 1u << 8;
inline constexpr uint32_t inq2_share = 1u << 9;
inline constexpr uint32_t inq2_carriagecontrol = 1u << 10;

// REWIND, BACKSPACE, ENDFILE and FLUSH take the common part alone.

// An array descriptor: element (j1, j2, ...) counted from 0 in each
// dimension lies at data + (j1 * stride1 + j2 * stride2 + ...) * span.
struct dimension {
    int64_t stride;
    int64_t lbound;
    int64_t ubound;
};

// An item's type: the part of an array descriptor that a NAMELIST object's
// call passes by value.
struct data_type {
    int64_t elem_len;
    int32_t version;
    int8_t rank;
    int8_t type;
    int16_t attribute;
};

struct array_descriptor {
    char *data;
    int64_t offset;
    int64_t elem_len;
    int32_t version;
    int8_t rank;
    int8_t type;
    int16_t attribute;
    int64_t span;
    dimension dim[15];
};

// array_descriptor::type
inline constexpr int8_t type_integer = 1;
inline constexpr int8_t type_logical = 2;
inline constexpr int8_t type_real = 3;
inline constexpr int8_t type_complex = 4;
inline constexpr int8_t type_derived = 5;
inline constexpr int8_t type_character = 6;

// The offsets the compiled code writes (see the file comment).
static_assert(offsetof(common_block, unit) == 4 && offsetof(common_block, filename) == 8 &&
              offsetof(common_block, line) == 16 && offsetof(common_block, iomsg_len) == 24 &&
              offsetof(common_block, iomsg) == 32 && offsetof(common_block, iostat) == 40);
static_assert(offsetof(transfer_block, rec) == 48 && offsetof(transfer_block, iolength) == 64 &&
              offsetof(transfer_block, format) == 80 && offsetof(transfer_block, namelist_name_len) == 128 &&
              offsetof(transfer_block, advance) == 104 && offsetof(transfer_block, internal_unit) == 112 &&
              offsetof(transfer_block, namelist_name) == 136 && offsetof(transfer_block, sign_len) == 264);
static_assert(offsetof(open_block, recl_in) == 48 && offsetof(open_block, file) == 64 &&
              offsetof(open_block, action) == 160 && offsetof(open_block, newunit) == 296);
static_assert(offsetof(inquire_block, exist) == 48 && offsetof(inquire_block, number) == 64 &&
              offsetof(inquire_block, nextrec) == 80 && offsetof(inquire_block, recl_out) == 88 &&
              offsetof(inquire_block, file) == 104 && offsetof(inquire_block, access_len) == 120 &&
              offsetof(inquire_block, name) == 232 && offsetof(inquire_block, readwrite) == 352 &&
              offsetof(inquire_block, flags2) == 376 && offsetof(inquire_block, asynchronous) == 384 &&
              offsetof(inquire_block, size) == 472 && offsetof(inquire_block, carriagecontrol_len) == 528 &&
              sizeof(inquire_block) == 536);
static_assert(offsetof(close_block, status) == 48 && offsetof(close_block, status_len) == 56);
static_assert(offsetof(array_descriptor, elem_len) == 16 && offsetof(array_descriptor, rank) == 28 &&
              offsetof(array_descriptor, type) == 29 && offsetof(array_descriptor, span) == 32 &&
              offsetof(array_descriptor, dim) == 40 && sizeof(dimension) == 24);
static_assert(offsetof(data_type, rank) == 12 && offsetof(data_type, type) == 13 && sizeof(data_type) == 16);

} // namespace vg
