// The report's line composer: text gathered into lines of at most the wrap
// width, cut at the last blank before it, each piece handed to the message
// buffer.
#pragma once
#include <cstdint>

#include "errors/message_file.h"

namespace vn {

inline constexpr int32_t composer_capacity = 468;

struct line_composer {
    char line[composer_capacity];
    int32_t fill;
    int32_t width;
};

// Appends n bytes, expanding the escapes of message texts from m's
// fragments; false on an escape that is none of them (the report is then
// abandoned).
bool compose(line_composer &c, const message_file &m, const char *text, uint32_t n);

// Appends a text that holds no escapes ("%" stands for itself).
void compose_plain(line_composer &c, const char *text, uint32_t n);

// The same for a NUL-terminated text.
void compose_text(line_composer &c, const char *text);

// Emits what the line holds, without a line end.
void compose_flush(line_composer &c);

} // namespace vn
