// The shared library exports exactly the names of the export list: the ELF
// dynamic symbols, or the DLL's export directory read from the PE file,
// whose import directory names only the system's DLLs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_util.h"

namespace {

std::set<std::string> listed_names() {
    std::set<std::string> listed;
    for (const auto &e : vntest::read_export_list(VN_EXPORT_LIST)) {
        EXPECT_TRUE(listed.insert(e.name).second) << "listed twice: " << e.name;
    }
    return listed;
}

#ifdef _WIN32

uint32_t u16(const std::string &b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t u32(const std::string &b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// A 32-bit PE file as far as its export and import directories go.
struct pe_image {
    struct section {
        uint32_t rva, size, raw, characteristics;
    };
    std::string bytes;
    size_t opt = 0;  // the optional header; 0 when the file is no PE32 image
    std::vector<section> sections;

    explicit pe_image(std::string file) : bytes(std::move(file)) {
        constexpr uint32_t pe32_magic = 0x10B;
        size_t pe = u32(bytes, 0x3C);
        if (bytes.size() < 0x40 || pe + 24 > bytes.size() || bytes.compare(0, 2, "MZ") != 0 ||
            bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || u16(bytes, pe + 24) != pe32_magic)
            return;
        size_t coff = pe + 4;
        opt = coff + 20;
        size_t table = opt + u16(bytes, coff + 16);
        for (uint32_t i = 0; i < u16(bytes, coff + 2); ++i) {
            size_t at = table + 40 * i;
            sections.push_back({u32(bytes, at + 12), u32(bytes, at + 8), u32(bytes, at + 20), u32(bytes, at + 36)});
        }
    }
    section section_of(uint32_t rva) const {
        for (const auto &s : sections)
            if (rva >= s.rva && rva < s.rva + s.size) return s;
        return {0, 0, 0, 0};
    }
    size_t offset(uint32_t rva) const {
        section s = section_of(rva);
        return s.size ? size_t(rva - s.rva + s.raw) : bytes.size();
    }
    std::string text_at(uint32_t rva) const {
        size_t at = offset(rva);
        return at < bytes.size() ? std::string(bytes.c_str() + at) : std::string();
    }
    // Data directory i: 0 exports, 1 imports.
    uint32_t directory_rva(int i) const { return u32(bytes, opt + 96 + 8 * i); }
    uint32_t directory_size(int i) const { return u32(bytes, opt + 100 + 8 * i); }
};

// One export of the DLL: where it points and whether that is code.
struct pe_export {
    uint32_t rva;
    bool code;
};

std::map<std::string, pe_export> exports_of(const pe_image &image) {
    constexpr uint32_t scn_execute = 0x20000000;
    std::map<std::string, pe_export> out;
    uint32_t dir_rva = image.directory_rva(0), dir_size = image.directory_size(0);
    if (!image.opt || !dir_rva) return out;
    size_t dir = image.offset(dir_rva);
    uint32_t names = u32(image.bytes, dir + 24);
    size_t functions = image.offset(u32(image.bytes, dir + 28)), name_table = image.offset(u32(image.bytes, dir + 32)),
           ordinals = image.offset(u32(image.bytes, dir + 36));
    for (uint32_t i = 0; i < names; ++i) {
        std::string name = image.text_at(u32(image.bytes, name_table + 4 * i));
        uint32_t rva = u32(image.bytes, functions + 4 * u16(image.bytes, ordinals + 2 * i));
        // A forwarder points into the export directory itself.
        bool forwarded = rva >= dir_rva && rva < dir_rva + dir_size;
        out[name] = {rva, !forwarded && (image.section_of(rva).characteristics & scn_execute) != 0};
    }
    return out;
}

std::set<std::string> imported_dlls(const pe_image &image) {
    std::set<std::string> out;
    uint32_t dir_rva = image.directory_rva(1);
    if (!image.opt || !dir_rva) return out;
    // Import descriptors of 20 bytes, the DLL's name at 12, up to an empty one.
    for (size_t at = image.offset(dir_rva); u32(image.bytes, at + 12) != 0; at += 20) {
        std::string name = image.text_at(u32(image.bytes, at + 12));
        for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        out.insert(name);
    }
    return out;
}

TEST(Exports, DllExportsExactlyTheList) {
    std::map<std::string, pe_export> exported = exports_of(pe_image(vntest::read_file(VN_SHARED_LIB)));
    ASSERT_FALSE(exported.empty()) << VN_SHARED_LIB << " has no export directory";
    std::set<std::string> listed = listed_names();
    ASSERT_FALSE(listed.empty());
    // The console start-up is exported under its Win32 name as well.
    listed.insert("main");
    for (const auto &e : vntest::read_export_list(VN_EXPORT_LIST)) {
        auto it = exported.find(e.name);
        if (it == exported.end()) {
            ADD_FAILURE() << "listed but not exported: " << e.name;
            continue;
        }
        EXPECT_EQ(it->second.code, !e.data) << e.name << (e.data ? " is data but points at code" : " is no code");
    }
    for (const auto &[name, entry] : exported) EXPECT_TRUE(listed.count(name)) << "exported but not listed: " << name;
    ASSERT_TRUE(exported.count("main") && exported.count("_vn_console_main"));
    EXPECT_EQ(exported["main"].rva, exported["_vn_console_main"].rva);
}

TEST(Exports, DllNeedsOnlyTheSystemsDlls) {
    // The C and C++ runtimes are linked in; nothing of the toolchain's DLLs.
    const std::set<std::string> system{"kernel32.dll", "user32.dll", "msvcrt.dll"};
    std::set<std::string> imports = imported_dlls(pe_image(vntest::read_file(VN_SHARED_LIB)));
    EXPECT_TRUE(imports.count("kernel32.dll"));
    for (const auto &dll : imports) EXPECT_TRUE(system.count(dll)) << dll;
}

#else

std::set<std::string> dynamic_symbols(const std::string &lib) {
    std::set<std::string> names;
    std::string cmd = "nm -D --defined-only '" + lib + "'";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[400];
        if (sscanf(line, "%63s %7s %399s", addr, type, name) == 3) {
            std::string n = name;
            auto at = n.find('@');
            if (at != std::string::npos) n.resize(at);
            names.insert(n);
        }
    }
    pclose(p);
    return names;
}

TEST(Exports, SharedLibraryExportsExactlyTheList) {
    std::set<std::string> listed = listed_names();
    ASSERT_FALSE(listed.empty());
    std::set<std::string> exported = dynamic_symbols(VN_SHARED_LIB);
    // The version script names the node; it is not a symbol of ours.
    for (auto it = exported.begin(); it != exported.end();) {
        if (it->rfind("VN", 0) == 0 && it->find("_vn_") == std::string::npos) it = exported.erase(it);
        else ++it;
    }
    for (const auto &n : listed) EXPECT_TRUE(exported.count(n)) << "listed but not exported: " << n;
    for (const auto &n : exported) EXPECT_TRUE(listed.count(n)) << "exported but not listed: " << n;
}

#endif

} // namespace
