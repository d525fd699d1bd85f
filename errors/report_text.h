// The text of a report, composed from the message file's record read last.
#pragma once
#include <cstdint>

#include "errors/line_composer.h"
#include "errors/message_file.h"

namespace vn {

// What ends a report's last line.
inline constexpr char report_line_end[] = ".\r\n";

// A number in decimal, without leading zeros.
struct decimal_text {
    char text[24];
    uint32_t length;
};
decimal_text decimal_of(int64_t v);

// Composes the report of code from the message text in m.record: false,
// with nothing more composed, when the text holds an unknown escape.
bool compose_report(line_composer &c, const message_file &m, int32_t code);

} // namespace vn
