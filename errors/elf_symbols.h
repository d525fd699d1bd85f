// Routine names from the symbol tables of an ELF module file (.symtab and
// .dynsym, 32-bit and 64-bit files).
#pragma once
#include <cstdint>

#include "errors/codeview.h"
#include "errors/module_reader.h"

namespace vn {

// True when the open module file is an ELF file.
bool is_elf(module_reader &r);

// The function symbol whose value is `address` (an address as the module
// was linked), else the last one of the greatest value below it.
name_match lookup_elf_symbol(module_reader &r, uint64_t address, routine_name &name);

} // namespace vn
