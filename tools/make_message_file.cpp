// Build step: writes the message file from its text source (one message a
// line: number | condition | "text" [| references selector]), in the fixed
// record layout the library reads. Any line it cannot take stops the build.
//   make_message_file errors/messages.txt VUNO.EER
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "errors/message_layout.h"

namespace {

namespace mf = vn::msgfile;

// Turns the text source into one memory image of fixed-size records and writes it out in a single
// step once everything has checked out. Control runs from main's line loop into put_line, which
// splits a line into fields, checks them, undoes the quoting and fills the record its number
// selects. A bad line throws source_error, which main reports with the line number before
// stopping. The image and the table of numbers already seen are shared across lines, so a
// message's place depends on its number and not on its order in the source.
struct source_error {
    int line;
    std::string what;
};

// Carriage return counts as blank, so a source with CRLF line ends reads the same.
std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The quoted text with its escapes undone; false when it is not one.
bool unquote(const std::string &field, std::string &out) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') return false;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        char c = field[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash may not escape the closing quote: something must still follow the escaped
        // character.
        if (++i + 1 >= field.size()) return false;
        c = field[i];
        if (c == '"' || c == '\\') {
            // Both hex digits must lie before the closing quote. In "\x41" the x is at 2 and the
            // quote at 5, so 'A' is added and i ends on the last digit.
            out += c;
        } else if (c == 'x' && i + 3 < field.size()) {
            char hex[3] = {field[i + 1], field[i + 2], 0};
            char *end;
            long v = std::strtol(hex, &end, 16);
            if (*end) return false;
            out += char(v);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Splits at " | " boundaries outside the quoted text.
std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // An escape is copied whole, backslash included, for unquote to undo later; an escaped
        // quote therefore does not end the quoted state.
        if (quoted && c == '\\' && i + 1 < line.size()) {
            fields.back() += c;
            fields.back() += line[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    for (auto &f : fields) f = trim(f);
    return fields;
}

int fragment_length(long number) {
    for (const auto &f : mf::fragment_records)
        if (f.record == number) return f.max_length;
    return -1;
}

// "9.4.1 0": the reference bytes and the selector.
bool parse_references(const std::string &field, uint8_t *record) {
    size_t blank = field.find(' ');
    if (blank == std::string::npos) return false;
    std::string refs = field.substr(0, blank), sel = trim(field.substr(blank));
    char *end;
    long selector = std::strtol(sel.c_str(), &end, 10);
    if (sel.empty() || *end || selector < 0 || selector > 255) return false;
    record[mf::selector_at] = uint8_t(selector);
    uint32_t n = 0;
    // The bound includes refs.size() so that a trailing dot yields an empty part and is refused.
    // "9.4.1 0" stores 9, 4, 1 and selector 0.
    for (size_t at = 0; at <= refs.size();) {
        size_t dot = refs.find('.', at);
        std::string part = refs.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end || v < 1 || v > 255 || n == mf::reference_count) return false;
        record[mf::references_at + n++] = uint8_t(v);
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return true;
}

void put_line(const std::string &line, int line_no, std::vector<uint8_t> &file, std::vector<bool> &seen) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() != 3 && f.size() != 4) throw source_error{line_no, "expected 3 or 4 fields"};
    char *end;
    // The range check must come before number is used to index seen and the image.
    long number = std::strtol(f[0].c_str(), &end, 10);
    if (f[0].empty() || *end || number < 1 || number >= long(mf::record_count))
        throw source_error{line_no, "number outside 1-268"};
    // Ordinary messages leave at least one byte of the text area zero; a fragment has its own
    // limit from the table.
    int limit = number > long(mf::last_message) ? fragment_length(number) : int(mf::text_size - 1);
    if (limit < 0) throw source_error{line_no, "no fragment has this record"};
    if (seen[size_t(number)]) throw source_error{line_no, "number given twice"};
    seen[size_t(number)] = true;
    if (f[1].empty()) throw source_error{line_no, "no condition"};
    std::string text;
    if (!unquote(f[2], text)) throw source_error{line_no, "the text is not a quoted string"};
    if (text.size() > size_t(limit) || text.find('\0') != std::string::npos)
        throw source_error{line_no, "text too long for its record (or holds a NUL)"};
    uint8_t *record = file.data() + size_t(number) * mf::record_size;
    std::memcpy(record, text.data(), text.size());
    // Only ordinary messages may carry references; a fourth field on a fragment is refused without
    // being parsed.
    if (f.size() == 4 && (number > long(mf::last_message) || !parse_references(f[3], record)))
        throw source_error{line_no, "references must be numbers joined by '.', a blank and a selector"};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: make_message_file SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    // Zero fill supplies the end of each text and the content of records no line names. Numbers
    // start at 1, so put_line never writes to record 0, where the header begins.
    std::vector<uint8_t> file(size_t(mf::record_count) * mf::record_size, 0);
    std::memcpy(file.data(), mf::header, mf::header_length);
    std::vector<bool> seen(mf::record_count, false);
    std::string line;
    int line_no = 0;
    try {
        while (std::getline(in, line)) {
            // Blank and comment lines are counted too, so reported numbers match the source.
            ++line_no;
            std::string t = trim(line);
            if (t.empty() || t[0] == '#') continue;
            put_line(t, line_no, file, seen);
        }
    } catch (const source_error &e) {
        std::cerr << argv[1] << ":" << e.line << ": " << e.what << "\n";
        return 1;
    }
    // Each fragment must be present, while an ordinary message may be left out.
    for (const auto &f : mf::fragment_records) {
        if (!seen[f.record]) {
            std::cerr << argv[1] << ": fragment " << f.record << " is missing\n";
            return 1;
        }
    }
    // Opened only after all checks, so a bad source leaves an existing output file as it was.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    // Flushing here brings out buffered write errors, and a failed open, while the exit status can
    // still report them.
    if (!out.flush()) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
