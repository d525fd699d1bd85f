// The end of every statement: this runtime's status handed to the program
// as IOSTAT=, IOMSG= and the ERR=/END=/EOR= branch, or reported; and the
// error for what this runtime does not have.
#pragma once
#include <cstddef>
#include <cstdint>

#include "adapter/abi.h"

namespace vg {

// The statuses of this runtime that the adapter itself tells apart.
inline constexpr int32_t status_end_of_file = -1;    // end of file on input (END=)
inline constexpr int32_t status_end_of_record = -2;  // end of record (EOR=)
inline constexpr int32_t status_in_progress = 115;   // a statement started inside another's I/O list

// Stores status for the program, or reports it and ends the process when
// the statement has no specifier that takes it.
void finish_statement(common_block &common, int32_t status);

// Ends the process (exit code 2) with a message naming what is not
// supported and the statement's source line.
[[noreturn]] void not_supported(const common_block &common, const char *what);

// Ends the process, as not_supported does, naming what (e.g. "an item")
// with its type and kind: "an item of REAL(KIND=10)".
[[noreturn]] void refuse_kind(const common_block &common, const char *what, int8_t type, int32_t kind);

// A specifier this runtime does not have, by its flag in the statement's
// parameter block.
struct refused_specifier {
    uint32_t flag;
    const char *name;
};

// Ends the process, as not_supported does, at the first of the specifiers
// whose flag is among flags.
template <size_t n>
void refuse_specifiers(const common_block &common, uint32_t flags, const refused_specifier (&refused)[n]) {
    for (const refused_specifier &r : refused)
        if (flags & r.flag) not_supported(common, r.name);
}

} // namespace vg
