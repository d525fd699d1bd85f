// Sharing between opens: every pair of sharing code and access, held by a
// second real process; opens racing each other; two units of one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/hostfile.h"
#include "support/child_process.h"
#include "support/fcb_setup.h"
#include "support/test_util.h"

namespace {

using vntest::open_unit;

constexpr uint8_t read_only = vn::action_read;
constexpr uint8_t read_write = vn::action_read | vn::action_write;

// The ten ways to open: no sharing code, DENYBOTH, DENYWRITE, DENYREAD and
// DENYNONE, each for reading and for reading and writing.
constexpr uint8_t modes[] = {
    read_only, read_write,
    read_only | vn::share_deny_both, read_write | vn::share_deny_both,
    read_only | vn::share_deny_write, read_write | vn::share_deny_write,
    read_only | vn::share_deny_read, read_write | vn::share_deny_read,
    read_only | vn::share_deny_none, read_write | vn::share_deny_none,
};

// Row: the mode the first open holds; column: the mode of the second open.
// '.' admitted, 'x' refused (16543).
constexpr const char *outcome[] = {
    "xxxxxxxxxx",  // R
    "xxxxxxxxxx",  // RW
    "xxxxxxxxxx",  // R  DENYBOTH
    "xxxxxxxxxx",  // RW DENYBOTH
    "xxxx.xxx.x",  // R  DENYWRITE
    "xxxxxxxx.x",  // RW DENYWRITE
    "xxxxxxxxxx",  // R  DENYREAD
    "xxxxxxxxxx",  // RW DENYREAD
    "xxxx..xx..",  // R  DENYNONE
    "xxxxxxxx..",  // RW DENYNONE
};

// The second process: "hold NAME ACTION [wait]" opens the file with that
// action (after a line on its input when "wait" is given), writes the
// status, and keeps the file open until its input ends.
int hold_main(const std::vector<std::string> &args) {
    if (args.size() < 2) return 2;
    std::string line;
    if (args.size() > 2 && !std::getline(std::cin, line)) return 3;
    open_unit({.name = args[0], .action = uint8_t(std::strtol(args[1].c_str(), nullptr, 10))});
    std::cout << vn::stmt.status << std::endl;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
const vntest::child_role hold_role("hold", hold_main);

// A process holding name with action; the status of its open.
std::unique_ptr<vntest::child_process> hold(const std::string &name, uint8_t action, int32_t &status) {
    auto p = std::make_unique<vntest::child_process>("hold", std::vector<std::string>{name, std::to_string(action)});
    status = vntest::status_from(p->receive());
    return p;
}

TEST(Sharing, EveryPairOfModesBetweenProcesses) {
    vntest::temp_dir dir;
    std::string name = dir.file("shared.dat");
    vntest::write_file(name, "shared bytes");
    for (size_t h = 0; h < std::size(modes); ++h) {
        int32_t held = INT32_MIN;
        auto other = hold(name, modes[h], held);
        ASSERT_EQ(held, 0) << "holder " << h;
        for (size_t o = 0; o < std::size(modes); ++o) {
            vn_fcb *f = open_unit({.name = name, .action = modes[o]});
            bool admitted = outcome[h][o] == '.';
            EXPECT_EQ(vn::stmt.status, admitted ? 0 : vn::st_sharing_violation) << "holder " << h << ", opener " << o;
            EXPECT_EQ(f->handle != 0, admitted) << "holder " << h << ", opener " << o;
            vntest::drop_unit();
        }
    }
    // What sharing keeps never touches the data.
    EXPECT_EQ(vntest::read_file(name), "shared bytes");
}

// Processes told to open at the same moment; how many got the file.
long simultaneous_opens(const std::string &name, uint8_t action, int count) {
    std::vector<std::unique_ptr<vntest::child_process>> racers;
    for (int i = 0; i < count; ++i)
        racers.push_back(std::make_unique<vntest::child_process>(
            "hold", std::vector<std::string>{name, std::to_string(action), "wait"}));
    for (auto &r : racers) r->send("go");
    long admitted = 0;
    for (auto &r : racers) {
        int32_t st = vntest::status_from(r->receive());
        EXPECT_TRUE(st == 0 || st == vn::st_sharing_violation) << st;
        admitted += st == 0;
    }
    return admitted;
}

TEST(Sharing, SimultaneousOpensNeverAdmitAConflict) {
    vntest::temp_dir dir;
    std::string name = dir.file("race.dat");
    vntest::write_file(name, "");
    constexpr int count = 8;
    EXPECT_EQ(simultaneous_opens(name, read_write, count), 1);
    // Read-only opens may both lose a race, as the layer says; never both win.
    EXPECT_LE(simultaneous_opens(name, read_only, count), 1);
    EXPECT_EQ(simultaneous_opens(name, read_write | vn::share_deny_none, count), count);
}

TEST(Sharing, ClosingReleasesTheFile) {
    vntest::temp_dir dir;
    std::string name = dir.file("released.dat");
    {
        int32_t held = INT32_MIN;
        auto other = hold(name, read_write, held);
        ASSERT_EQ(held, 0);
        open_unit({.name = name, .action = read_only | vn::share_deny_none});
        EXPECT_EQ(vn::stmt.status, vn::st_sharing_violation);
        vntest::drop_unit();
    }
    open_unit({.name = name, .action = read_write});
    EXPECT_EQ(vn::stmt.status, 0);
    vntest::drop_unit();
    open_unit({.name = name, .action = read_write});
    EXPECT_EQ(vn::stmt.status, 0);
}

TEST(Sharing, TwoUnitsOfOneProcess) {
    vntest::temp_dir dir;
    std::string name = dir.file("twice.dat");
    struct {
        uint8_t first, second;
        int32_t status;
    } cases[] = {
        {read_write, read_write, vn::st_sharing_violation},
        {read_only, read_only, vn::st_sharing_violation},
        {read_only | vn::share_deny_write, read_only | vn::share_deny_write, 0},
        {read_write | vn::share_deny_none, read_write | vn::share_deny_none, 0},
        {read_write | vn::share_deny_write, read_only | vn::share_deny_none, 0},
        {read_write | vn::share_deny_write, read_write | vn::share_deny_none, vn::st_sharing_violation},
    };
    for (const auto &c : cases) {
        vn_fcb *first = open_unit({.unit = 1, .name = name, .action = c.first});
        ASSERT_EQ(vn::stmt.status, 0);
        open_unit({.unit = 2, .name = name, .action = c.second});
        EXPECT_EQ(vn::stmt.status, c.status) << int(c.first) << " then " << int(c.second);
        vntest::drop_unit();
        vn::stmt.unit = first;
        vntest::drop_unit();
    }
}

TEST(Sharing, TemporaryFileLetsOthersReadOnly) {
    vn_fcb *scratch = open_unit({.unit = 1});
    ASSERT_EQ(vn::stmt.status, 0);
    std::string name = scratch->name;
    struct {
        uint8_t action;
        int32_t status;
    } cases[] = {
        {read_only | vn::share_deny_none, 0},
        {read_only | vn::share_deny_write, vn::st_sharing_violation},  // the scratch unit writes
        {read_write | vn::share_deny_none, vn::st_sharing_violation},  // the scratch unit denies writing
    };
    for (const auto &c : cases) {
        int32_t st = INT32_MIN;
        auto other = hold(name, c.action, st);
        EXPECT_EQ(st, c.status) << int(c.action);
    }
    vn::stmt.unit = scratch;
    _vn___close();
    EXPECT_EQ(_vn__unlink(), 0);
}

TEST(Sharing, DevicesAreNotShareChecked) {
    open_unit({.unit = 1, .name = "NUL"});
    ASSERT_EQ(vn::stmt.status, 0);
    open_unit({.unit = 2, .name = "NUL"});
    EXPECT_EQ(vn::stmt.status, 0);
}

} // namespace
