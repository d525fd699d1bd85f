// Per-call-site format cache over the run-time format compiler.
#include "adapter/format_cache.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vunowiod/format.h"

namespace vg {

namespace {

struct entry {
    std::string text;
    std::vector<uint8_t> code;
    int32_t status;
};

// Keyed by the text's address: a literal format has one per call site.
std::unordered_map<const char *, entry> &cache() {
    static std::unordered_map<const char *, entry> formats;
    return formats;
}

// Two bytes a character suffice (see the format compiler's header); the
// extra room covers the closing code of a very short text.
constexpr int64_t bytes_per_character = 2;
constexpr int64_t spare_bytes = 16;

} // namespace

compiled_format compiled(const char *text, int64_t length) {
    std::string_view now(text, static_cast<size_t>(length));
    entry &e = cache()[text];
    if (e.code.empty() || e.text != now) {
        e.text.assign(now);
        e.code.assign(static_cast<size_t>(bytes_per_character * length + spare_bytes), 0);
        e.status = _vn_fmtck(text, static_cast<uint32_t>(length), e.code.data(),
                             static_cast<uint32_t>(e.code.size()));
    }
    return {e.status ? nullptr : e.code.data(), e.status};
}

} // namespace vg
