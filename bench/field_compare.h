// Field-by-field comparison of two text outputs, line-end bytes ignored:
// fixed-width fields compared as text, list-directed values by their value.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct field_count {
    uint64_t fields = 0;     // fields of the longer side
    uint64_t differing = 0;  // a field missing on one side counts as differing
    uint64_t sign_only = 0;  // of those, fields that differ only by a minus sign (a negative zero)
};

// The records of a text, each without its CR LF or LF.
inline std::vector<std::string_view> split_records(std::string_view text) {
    std::vector<std::string_view> records;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        records.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return records;
}

// The fields of each record, cut at every width characters (the last field
// of a record may be shorter).
inline std::vector<std::string_view> fixed_fields(std::string_view text, size_t width) {
    std::vector<std::string_view> fields;
    for (std::string_view record : split_records(text))
        for (size_t at = 0; at < record.size(); at += width) fields.push_back(record.substr(at, width));
    return fields;
}

// The blank-separated words of a text, line ends counting as blanks.
inline std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \r\n", at);
        if (at == std::string_view::npos) break;
        size_t end = std::min(text.find_first_of(" \r\n", at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// A list-directed real as its value rounded to 15 significant digits: the
// two sides choose different forms (digit counts, D or E), so only the
// digits both must get right are compared. Text that is not a number
// stays as it is.
inline std::string value_key(std::string_view word) {
    std::string text(word);
    for (char &c : text)
        if (c == 'D' || c == 'd') c = 'E';
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return text;
    char key[40];
    std::snprintf(key, sizeof key, "%.14e", v);
    return key;
}

// Whether two fields differ only by minus signs (and the blanks that make
// room for them).
inline bool sign_only_difference(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view f) {
        std::string out;
        for (char c : f)
            if (c != '-' && c != ' ') out += c;
        return out;
    };
    return strip(a) == strip(b);
}

// Counts the differing fields and shows the first few of each kind on
// stderr, so that a wrong digit is not hidden behind many negative zeros.
template <typename Key>
field_count compare_fields(const char *name, const std::vector<std::string_view> &library,
                           const std::vector<std::string_view> &peer, Key key) {
    constexpr uint64_t shown = 4;
    field_count count;
    count.fields = std::max(library.size(), peer.size());
    for (uint64_t i = 0; i < count.fields; ++i) {
        std::string_view a = i < library.size() ? library[i] : std::string_view("<none>");
        std::string_view b = i < peer.size() ? peer[i] : std::string_view("<none>");
        if (i < library.size() && i < peer.size() && key(a) == key(b)) continue;
        bool sign_only = sign_only_difference(a, b);
        uint64_t seen = sign_only ? count.sign_only++ : count.differing - count.sign_only;
        ++count.differing;
        if (seen < shown)
            std::fprintf(stderr, "%s: field %llu: library \"%.*s\", peer \"%.*s\"\n", name,
                         (unsigned long long)i + 1, int(a.size()), a.data(), int(b.size()), b.data());
    }
    return count;
}

inline field_count compare_fixed(const char *name, std::string_view library, std::string_view peer,
                                 size_t width) {
    return compare_fields(name, fixed_fields(library, width), fixed_fields(peer, width),
                          [](std::string_view f) { return f; });
}

inline field_count compare_list_values(const char *name, std::string_view library, std::string_view peer) {
    return compare_fields(name, words(library), words(peer), value_key);
}

} // namespace bench
