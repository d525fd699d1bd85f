// Compiled formats kept per call site: a statement's format text is
// compiled once and found again by the address of its text.
#pragma once
#include <cstdint>

namespace vg {

struct compiled_format {
    const uint8_t *code; // null when the text did not compile
    int32_t status;      // 0, or the compiler's status for the text
};

// The compiled form of text (length characters); compiled again when the
// text at that address has changed (a format held in a variable).
compiled_format compiled(const char *text, int64_t length);

} // namespace vg
