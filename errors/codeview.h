// Routine names from the CodeView debug information of a PE module file:
// the directory found through the PE header and the debug directory, and
// the public symbols of its subsections (signatures NB05 and NB09).
#pragma once
#include <cstdint>

#include "errors/module_reader.h"

namespace vn {

struct codeview_directory {
    uint64_t base;        // the file offset of the CodeView data
    uint64_t entries_at;  // the file offset of the first directory entry
    uint32_t count;       // directory entries
};

// Finds the CodeView directory of the open module file; false when the file
// has none that can be read.
bool find_codeview(module_reader &r, codeview_directory &d);

enum class name_match : uint8_t { none, nearest, exact };

// The public symbol of code segment 1 at `offset` into the module's code,
// else the last one of the greatest offset below it.
name_match lookup_public(module_reader &r, const codeview_directory &d, uint64_t offset, routine_name &name);

} // namespace vn
