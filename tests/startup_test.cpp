// Start-up states: a program started without one of its standard streams.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "host/host.h"
#include "support/child_process.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "vunowiod/startup.h"

namespace {

using vntest::missing_stream;

struct missing_case {
    const char *name;  // as the child role takes it
    missing_stream missing;
    vn::host::std_stream stream;
    int32_t console_unit;    // the console unit that would use the stream, else unit 6
    int32_t console_status;  // what a statement on that unit gives
};

const missing_case missing_cases[] = {
    {"input", missing_stream::input, vn::host::std_stream::input, 5, vn::st_open_failed},
    {"output", missing_stream::output, vn::host::std_stream::output, 6, vn::st_open_failed},
    {"error", missing_stream::error, vn::host::std_stream::error, 6, 0},
};

// A statement on a console unit: WRITE(6,'(A)') ' console', or the start
// of a READ(5), which connects the unit.
int32_t use_console(int32_t unit) {
    if (unit == 6) return vntest::write_record(6, " console");
    vn::begin_unit_statement(vn::stmt, unit, true);
    _vn_release_fcb();
    return vn::stmt.status;
}

// The second process: "without STREAM DATA REPORT", started without STREAM,
// is a console program that opens DATA on unit 10, writes a record to it,
// uses a console unit, closes unit 10 and opens DATA once more. The
// statuses and whether the stream's handle is missing go to REPORT: the standard output may be the missing stream.
int without_main(const std::vector<std::string> &args) {
    if (args.size() < 3) return 2;
    const missing_case *c = nullptr;
    for (const auto &m : missing_cases)
        if (args[0] == m.name) c = &m;
    if (!c) return 2;
    _vn_console_main();
    vntest::set_options(0, 512);
    std::ostringstream report;
    report << vntest::run_open(10, {.file = args[1]}) << ' ' << vntest::write_record(10, "data") << ' '
           << use_console(c->console_unit) << ' ' << vntest::run_close(10) << ' '
           << vntest::run_open(11, {.file = args[1], .status = "OLD"}) << ' ' << vntest::run_close(11) << ' '
           << (vn::host::std_handle(c->stream) == 0);
#ifndef _WIN32
    // Here a console exists exactly when the standard output does.
    report << ' ' << vn::host::alloc_console();
#endif
    std::ofstream(args[2]) << report.str();
    return 0;
}
const vntest::child_role without_role("without", without_main);

// The standard handles are the ones the process started with: a missing one
// stays missing (its console unit gets 16520), and a file opened later is
// never taken for it, so that CLOSE closes the file and it can be opened again.
TEST(StartUp, MissingStandardStreamIsNeverAFile) {
    for (const auto &c : missing_cases) {
        SCOPED_TRACE(c.name);
        vntest::temp_dir dir;
        const std::string data = dir.file("data.txt"), report = dir.file("report");
        {
            vntest::child_process child("without", {c.name, data, report}, c.missing);
            ASSERT_TRUE(child.started());
            EXPECT_EQ(child.wait(), 0);
        }
        std::ostringstream want;
        want << "0 0 " << c.console_status << " 0 0 0 1";
#ifndef _WIN32
        want << ' ' << (c.missing != missing_stream::output);
#endif
        EXPECT_EQ(vntest::read_file(report), want.str());
        EXPECT_EQ(vntest::read_file(data), "data\r\n");
    }
}

} // namespace
