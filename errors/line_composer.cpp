// The line composer: escapes, the wrap at the last blank before the width,
// and the pieces that go to the message buffer.
#include <cstring>

#include "errors/line_composer.h"
#include "vunowiod/messages.h"

namespace vn {

namespace {

namespace mf = msgfile;

void emit(const char *text, int32_t n) { _vn_emit_message_string_f(text, n); }

// Ends lines while the line reaches the width. The cut is at the last blank
// at or before the width that leaves something to emit; a line without one
// (or whose only blank is the one kept from the last cut) is cut at the
// width itself, so every pass emits at least one byte. Bytes from `fill`
// on are never looked at.
void wrap(line_composer &c) {
    while (c.fill >= c.width && c.width > 0) {
        int32_t b = c.width < c.fill ? c.width : c.width - 1;
        while (b > 0 && c.line[b] != ' ') --b;
        if (b == 0) b = c.width;
        emit(c.line, b);
        emit("\r\n", 2);
        c.fill -= b;
        std::memmove(c.line, c.line + b, size_t(c.fill));
    }
}

// A full line that the width does not cut (a wide width) goes out early.
void put(line_composer &c, char ch) {
    if (c.fill == composer_capacity) wrap(c);
    if (c.fill == composer_capacity) compose_flush(c);
    c.line[c.fill++] = ch;
}

void put_text(line_composer &c, const char *text) {
    while (*text) put(c, *text++);
}

} // namespace

void compose_plain(line_composer &c, const char *text, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) put(c, text[i]);
    wrap(c);
}

void compose_text(line_composer &c, const char *text) { compose_plain(c, text, uint32_t(std::strlen(text))); }

bool compose(line_composer &c, const message_file &m, const char *text, uint32_t n) {
    bool ok = true;
    for (uint32_t i = 0; i < n && ok; ++i) {
        if (uint8_t(text[i]) != mf::escape_lead) {
            put(c, text[i]);
            continue;
        }
        uint8_t code = i + 1 < n ? uint8_t(text[++i]) : 0;
        switch (code) {
        case mf::escape_fragment_13: put_text(c, m.fragments[mf::frag_escape_13]); break;
        case mf::escape_fragment_14: put_text(c, m.fragments[mf::frag_after_refs_0]); break;
        case mf::escape_percent: put(c, '%'); break;
        default: ok = false; break;
        }
    }
    wrap(c);
    return ok;
}

void compose_flush(line_composer &c) {
    if (c.fill > 0) emit(c.line, c.fill);
    c.fill = 0;
}

} // namespace vn
