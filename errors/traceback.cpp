// The traceback's walk: the frames from the one of the error up the
// frame-pointer chain (or, where the program keeps no frame pointer, from
// the host's unwinder), each routine attributed to its module and named
// from the module's file.
#include <cstring>

#include "core/state.h"
#include "errors/codeview.h"
#include "errors/elf_symbols.h"
#include "errors/modules.h"
#include "errors/report_text.h"
#include "errors/traceback.h"
#include "host/host.h"
#include "vunowiod/strings.h"

namespace vn {

namespace {

namespace mf = msgfile;

constexpr char main_program[] = "_vn_main";
constexpr char library_prefix[] = "_vn";
constexpr char map_file_hint[] = "Try locating a routine in the .MAP file for ";
constexpr char map_file_address[] = " which contains address ";
// An address this close to the module's base names no routine.
constexpr uintptr_t least_offset = 8;
// Routines the unwinder is asked for at most.
constexpr uint32_t unwound_capacity = 256;
constexpr uint32_t least_hex_digits = 8;

struct walk {
    line_composer &c;
    const message_file &m;
    bool first_line;
    module_reader &reader;
};

// Kept apart from the stack of a report that may be deep already.
module_reader reader;

// T as at least 8 upper-case hexadecimal digits.
void compose_address(line_composer &c, uintptr_t t) {
    char text[2 * sizeof t];
    uint32_t n = 0;
    for (uint32_t shift = 8 * sizeof t; shift > 0;) {
        shift -= 4;
        uint32_t digit = uint32_t(t >> shift) & 0xF;
        if (n == 0 && digit == 0 && shift >= 4 * least_hex_digits) continue;
        text[n++] = "0123456789ABCDEF"[digit];
    }
    compose_plain(c, text, n);
}

// Each line of the traceback is wrapped by itself: what the composer holds
// goes out before the line end, so that the width counts from the line's start.
void new_line(line_composer &c) {
    compose_flush(c);
    compose_plain(c, "\r\n", 2);
    compose_flush(c);
}

void compose_map_hint(walk &w, uintptr_t t) {
    compose_text(w.c, map_file_hint);
    compose_text(w.c, w.reader.path);
    compose_text(w.c, map_file_address);
    compose_address(w.c, t);
}

bool is_main_program(const routine_name &name) {
    return _vn_strcmpr(name.text, int32_t(name.length), main_program, int32_t(sizeof main_program - 1)) != 0;
}

bool is_library_routine(const routine_name &name) {
    return std::strncmp(name.text, library_prefix, sizeof library_prefix - 1) == 0;
}

// The name of t in the open module file, whichever format it has; the
// module has no names when its file has neither format's tables.
struct module_names {
    bool readable;
    name_match match;
};

module_names lookup(module_reader &r, uintptr_t offset, routine_name &name) {
    if (is_elf(r)) return {true, lookup_elf_symbol(r, offset, name)};
    codeview_directory d;
    if (!find_codeview(r, d)) return {false, name_match::none};
    return {true, lookup_public(r, d, offset, name)};
}

// One routine's line. False when the walk stops after it.
bool trace_routine(walk &w, uintptr_t t) {
    module_entry e;
    if (!module_of(modules, t, e)) return false;
    char path[module_path_capacity + 1];
    host::module_file_name(e.handle, path, sizeof path);
    bool line_given = process.error_at.line != 0;
    bool go_on = true;
    routine_name name;
    module_names found{false, name_match::none};
    if (open_module(w.reader, path)) found = lookup(w.reader, t - e.base, name);
    if (!found.readable) {
        if (!line_given) {
            new_line(w.c);
            compose_map_hint(w, t);
        }
        go_on = false;
    } else if (t != 0 && t - e.base > least_offset) {
        new_line(w.c);
        if (found.match == name_match::none) {
            if (!line_given) compose_map_hint(w, t);
            go_on = false;
        } else if (!is_library_routine(name) || is_main_program(name)) {
            compose_text(w.c, w.m.fragments[w.first_line ? mf::frag_traceback_first : mf::frag_traceback_next]);
            w.first_line = false;
            if (found.match == name_match::nearest) compose_text(w.c, w.m.fragments[mf::frag_nearest]);
            compose_plain(w.c, name.text, name.length);
            go_on = !is_main_program(name);
        }
    }
    close_module(w.reader);
    return go_on;
}

// A frame of the chain lies on the stack, between the stack pointer and
// the top recorded at start-up.
bool on_stack(uintptr_t f) {
    return f % sizeof(uintptr_t) == 0 && f >= host::stack_pointer() && f <= process.traceback_top;
}

// The frame-pointer chain from the error's frame. Each frame's caller must
// be above it, so that a broken chain ends the walk instead of looping.
void walk_frames(walk &w, uintptr_t f) {
    while (f <= process.traceback_top) {
        uintptr_t caller = host::saved_frame(f);
        if (!trace_routine(w, host::called_routine(host::frame_return_address(f), caller))) return;
        if (caller <= f || !on_stack(caller)) return;
        f = caller;
    }
}

// Without a frame: the routine at the error's site, by the nearest name,
// then its callers as the host's unwinder finds them.
void walk_unwound(walk &w, uintptr_t site) {
    if (!trace_routine(w, site)) return;
    uintptr_t entries[unwound_capacity];
    uint32_t n = host::unwound_routines(site, entries, unwound_capacity);
    for (uint32_t i = 1; i < n; ++i)
        if (!trace_routine(w, entries[i])) return;
}

} // namespace

void compose_traceback(line_composer &c, const message_file &m) {
    walk w{c, m, true, reader};
    const error_location &at = process.error_at;
    // A frame above the top is none of the program's: no walk at all.
    if (at.frame != 0 && on_stack(at.frame)) walk_frames(w, at.frame);
    else if (at.frame <= process.traceback_top) walk_unwound(w, at.site);
    close_module(w.reader);
    compose_text(c, report_line_end);
    compose_flush(c);
}

} // namespace vn
