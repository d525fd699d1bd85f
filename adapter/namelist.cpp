// NAMELIST: the group's objects collected from their calls, turned into
// this runtime's namelist descriptor and address table, and the statement
// run by _vn_otnaml or _vn_innaml.
#include "adapter/namelist.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/outcome.h"
#include "vunowiod/list.h"

namespace vg {

namespace {

// The namelist type code of each type and kind this runtime has.
struct type_code {
    int8_t type;
    int32_t kind;
    uint32_t code;
};

constexpr type_code type_codes[] = {
    {type_integer, 1, 1}, {type_logical, 1, 2}, {type_integer, 2, 3},  {type_integer, 4, 5},
    {type_logical, 4, 6}, {type_real, 4, 9},    {type_character, 1, 10}, {type_real, 8, 11},
    {type_complex, 4, 13}, {type_complex, 8, 15},
};
constexpr uint32_t character_code = 10;

// Limits of the descriptor: names of up to 31 characters, designators of
// up to seven subscripts.
constexpr size_t max_name = 31;
constexpr int max_rank = 7;

struct bounds {
    int64_t stride = 0; // in elements
    int64_t lower = 1;
    int64_t upper = 0;
};

struct object {
    std::string name; // upper case
    uint32_t code;
    void *address;
    uint32_t length; // the character length (code 10)
    int rank;
    bounds dim[max_rank];
};

// The objects announced for one statement's block.
struct group {
    const transfer_block *block = nullptr;
    std::vector<object> objects;
    bool closed = false; // the statement has started
};

group &collected() {
    static group g;
    return g;
}

std::string upper_name(const common_block &common, const char *text, size_t length) {
    if (length > max_name) not_supported(common, "a NAMELIST name of more than 31 characters");
    std::string name(text, length);
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

uint32_t code_of(const common_block &common, int8_t type, int32_t kind) {
    if (type == type_derived) not_supported(common, "a derived-type NAMELIST object");
    for (const type_code &t : type_codes)
        if (t.type == type && t.kind == kind) return t.code;
    refuse_kind(common, "a NAMELIST object", type, kind);
}

int64_t extent(const bounds &d) { return d.upper >= d.lower ? d.upper - d.lower + 1 : 0; }

// The elements must lie back to back, as the descriptor's bounds describe
// them; bounds and the element count must fit the descriptor's 32-bit
// words.
void check_shape(const common_block &common, const object &o) {
    int64_t count = 1;
    for (int r = 0; r < o.rank; ++r) {
        const bounds &d = o.dim[r];
        if (d.lower < INT32_MIN || d.upper > INT32_MAX) not_supported(common, "a NAMELIST array bound beyond 32 bits");
        count *= extent(d);
        if (count > INT32_MAX) not_supported(common, "a NAMELIST array of 2^31 elements");
    }
    if (count == 0) return;
    int64_t expected = 1;
    for (int r = 0; r < o.rank; ++r) {
        if (extent(o.dim[r]) > 1 && o.dim[r].stride != expected) not_supported(common, "a non-contiguous NAMELIST array");
        expected *= extent(o.dim[r]);
    }
}

void put_word(std::vector<uint8_t> &bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// One entry: its size byte, the name, the words; padded with zeros to a
// multiple of four bytes. The group's entry always gets padding, so that
// the byte after its name is never the next entry's size (which the
// reader would take for a type code).
void put_entry(std::vector<uint8_t> &bytes, const std::string &name, const std::vector<uint32_t> &words,
               bool pad_always) {
    size_t start = bytes.size();
    put_word(bytes, 0);
    put_word(bytes, static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    for (uint32_t w : words) put_word(bytes, w);
    if (pad_always) bytes.push_back(0);
    while ((bytes.size() - start) % 4) bytes.push_back(0);
    bytes[start] = static_cast<uint8_t>(bytes.size() - start);
}

std::vector<uint32_t> words_of(const object &o, uint32_t index) {
    std::vector<uint32_t> w = {o.code, index, static_cast<uint32_t>(o.rank)};
    if (o.code == character_code) w.push_back(o.length);
    for (int r = 0; r < o.rank; ++r) {
        // An empty dimension is described as 1:0, whatever its bounds.
        bool empty = extent(o.dim[r]) == 0;
        w.push_back(static_cast<uint32_t>(empty ? 1 : o.dim[r].lower));
        w.push_back(static_cast<uint32_t>(empty ? 0 : o.dim[r].upper));
    }
    return w;
}

} // namespace

void close_namelist_group(const transfer_block &block) {
    group &g = collected();
    if (g.block == &block) g.closed = true;
}

int32_t run_namelist(const transfer_block &block, namelist_direction direction) {
    group &g = collected();
    if (g.block != &block || !g.closed) g = group{};
    std::vector<uint8_t> descriptor;
    std::vector<void *> addresses;
    put_entry(descriptor, upper_name(block.common, block.namelist_name, static_cast<size_t>(block.namelist_name_len)),
              {}, true);
    for (const object &o : g.objects) {
        check_shape(block.common, o);
        put_entry(descriptor, o.name, words_of(o, static_cast<uint32_t>(addresses.size())), false);
        addresses.push_back(o.address);
    }
    descriptor.push_back(0);
    g = group{};
    int32_t unit = block.common.unit;
    return direction == namelist_direction::write
               ? _vn_otnaml(unit, descriptor.data(), addresses.data(), nullptr, 0, 0)
               : _vn_innaml(unit, descriptor.data(), addresses.data(), nullptr, 0, 0);
}

} // namespace vg

using namespace vg;

extern "C" {

// One object of the group, before the statement's start; its bounds
// follow in one _gfortran_st_set_nml_var_dim call per dimension.
void _gfortran_st_set_nml_var(transfer_block *b, void *address, const char *name, int kind, size_t length,
                              data_type type) {
    group &g = collected();
    if (g.block != b || g.closed) g = group{b, {}, false};
    if (type.type == type_character && length > INT32_MAX)
        not_supported(b->common, "a NAMELIST object of 2^31 characters");
    if (type.rank > max_rank) not_supported(b->common, "a NAMELIST array of more than seven dimensions");
    object o{upper_name(b->common, name, std::strlen(name)), code_of(b->common, type.type, kind), address,
             static_cast<uint32_t>(length), type.rank, {}};
    g.objects.push_back(o);
}

void _gfortran_st_set_nml_var_dim(transfer_block *b, int dimension, int64_t stride, int64_t lower, int64_t upper) {
    group &g = collected();
    if (g.block != b || g.closed || g.objects.empty() || dimension < 0 || dimension >= g.objects.back().rank) return;
    g.objects.back().dim[dimension] = {stride, lower, upper};
}

void _gfortran_st_set_nml_dtio_var(transfer_block *b) {
    not_supported(b->common, "a derived-type NAMELIST object with defined I/O");
}

} // extern "C"
