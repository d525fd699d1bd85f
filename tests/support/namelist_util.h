// Test helper: namelist descriptors laid out as compiled code lays them
// out, entry by entry, with the address table beside them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vntest {

struct nml_group {
    std::vector<uint8_t> bytes;
    std::vector<void *> addresses;

    void word(std::vector<uint8_t> &e, uint32_t w) {
        for (int i = 0; i < 4; ++i) e.push_back(uint8_t(w >> (8 * i)));
    }
    // The entry's size byte covers it and its padding to a multiple of 4;
    // a structure's entry ends with its member count, unpadded.
    void finish_entry(std::vector<uint8_t> e, bool padded = true) {
        while (padded && e.size() % 4) e.push_back(0);
        e[0] = uint8_t(e.size());
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    std::vector<uint8_t> head(const std::string &name) {
        std::vector<uint8_t> e{0, 0, 0, 0};
        word(e, uint32_t(name.size()));
        e.insert(e.end(), name.begin(), name.end());
        return e;
    }

    explicit nml_group(const std::string &name) { finish_entry(head(name)); }

    // An item (or member) of a type code at an address; bounds per
    // dimension; `length` the character length or the structure size;
    // `members` the member entries that follow a structure.
    nml_group &item(const std::string &name, uint32_t code, void *address,
                    std::vector<std::pair<int32_t, int32_t>> bounds = {}, uint32_t length = 0,
                    uint32_t members = 0) {
        std::vector<uint8_t> e = head(name);
        word(e, code);
        word(e, uint32_t(addresses.size()));
        addresses.push_back(address);
        word(e, uint32_t(bounds.size()));
        if (code == 10 || code == 64) word(e, length);
        for (const auto &b : bounds) {
            word(e, uint32_t(b.first));
            word(e, uint32_t(b.second));
        }
        if (code == 64) word(e, members);
        finish_entry(std::move(e), code != 64);
        return *this;
    }

    // The descriptor with its terminating entry.
    std::vector<uint8_t> descriptor() const {
        std::vector<uint8_t> d = bytes;
        d.push_back(0);
        return d;
    }
};

} // namespace vntest
