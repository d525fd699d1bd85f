// Fuzz target: the traceback's module readers on arbitrary file bytes. Each
// input is written as a module file, which is opened and read as the walk
// reads it: the ELF symbol tables when it is an ELF file, else the PE
// header, debug directory and CodeView publics; names are looked up at
// offsets that the input's first bytes give, and the names found must fit
// their buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors/codeview.h"
#include "errors/elf_symbols.h"
#include "errors/module_reader.h"
#include "fuzz_util.h"

namespace {

constexpr size_t offsets_taken = 4;

// Offsets to look up: words of the input, and a few fixed ones.
uint32_t offset_from(const uint8_t *data, size_t size, size_t i) {
    uint32_t v = 0x40;
    if (size >= 4 * (i + 1)) std::memcpy(&v, data + 4 * i, 4);
    return v;
}

vn::module_reader reader;

void check(vn::name_match match, const vn::routine_name &name) {
    if (match == vn::name_match::none) return;
    if (name.length > vn::longest_routine_name || name.text[name.length] != '\0') std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string &path = fuzz::make_input("vn_modfuzz", "module.exe").path;
    if (!fuzz::write_file(data, size)) std::abort();
    for (size_t i = 0; i < offsets_taken; ++i) {
        if (!vn::open_module(reader, path.c_str())) std::abort();
        uint32_t offset = offset_from(data, size, i);
        vn::routine_name name;
        if (vn::is_elf(reader)) {
            check(vn::lookup_elf_symbol(reader, offset, name), name);
        } else {
            vn::codeview_directory d;
            if (vn::find_codeview(reader, d)) check(vn::lookup_public(reader, d, offset, name), name);
        }
        vn::close_module(reader);
    }
    return 0;
}
