// The message file as the reports read it: found once (the current
// directory, then each directory of PATH), validated by its header, its
// fragments loaded, its message records read on demand.
#pragma once
#include <cstdint>

#include "core/statement.h"
#include "errors/message_layout.h"

struct vn_fcb;

namespace vn {

enum class message_file_state : uint8_t { not_opened, ready, missing, incompatible };

struct message_file {
    message_file_state state;
    vn_fcb *fcb;                              // private: never in the unit table
    uint8_t record[msgfile::record_size];     // the last record read
    char fragments[msgfile::fragment_count][msgfile::longest_fragment + 1];
};
extern message_file messages;

// Opens the file on first use (its private FCB becomes the current one)
// and settles the state.
void open_message_file(statement &s, message_file &m);

// Reads message record n into m.record; false when it cannot be read.
bool read_message(statement &s, message_file &m, uint32_t n);

// The text of the record read last: up to its NUL, never past byte 146.
struct record_text {
    const char *text;
    uint32_t length;
};
record_text message_text(const message_file &m);

// Closes the file; the next use opens and validates it again.
void close_message_file(statement &s, message_file &m);

} // namespace vn
