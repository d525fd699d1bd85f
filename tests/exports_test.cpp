// The shared library exports exactly the names of the export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "support/test_util.h"

namespace {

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
    std::set<std::string> listed;
    for (const auto &e : vntest::read_export_list(VN_EXPORT_LIST)) {
        EXPECT_TRUE(listed.insert(e.name).second) << "listed twice: " << e.name;
    }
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

} // namespace
