// Statement state: in-progress check, first error wins, release, option block.
#include <gtest/gtest.h>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "vunowiod/statement.h"

namespace {

// The result of the check is stored as the status before the lookup, so a start that is refused
// finds no unit. The statement stays in progress until the caller calls _vn_release_fcb.
vn_fcb *start_on(uint16_t unit) {
    _vn_set_iostat(_vn_check_for_io());
    _vn_unit_check(unit);
    return _vn_fndunit(unit);
}

TEST(Statement, FirstErrorWins) {
    _vn_set_iostat(_vn_check_for_io());
    _vn_set_iostat(104);
    // The first nonzero status stays: 104 replaced the 0 of the check, and neither another error
    // nor a 0 replaces 104.
    _vn_set_iostat(16516);
    _vn_set_iostat(0);
    EXPECT_EQ(vn::stmt.status, 104);
}

TEST(Statement, SecondStartInsideAStatementGets115AndSelectsNothing) {
    _vn_set_iostat(_vn_check_for_io());
    // Allocation leaves the new FCB selected, so it is released before start_on begins the outer
    // statement.
    _vn_alocfcb(7, 0);
    _vn_release_fcb();
    vn_fcb *outer = start_on(7);
    ASSERT_NE(outer, nullptr);
    _vn_set_iostat(-1);  // the outer statement's own status is cleared by the check
    EXPECT_EQ(_vn_check_for_io(), vn::st_in_progress);
    EXPECT_EQ(vn::stmt.status, 0);
    _vn_set_iostat(vn::st_in_progress);
    EXPECT_EQ(_vn_fndunit(7), nullptr);
    EXPECT_EQ(_vn_get_current_fcb(), nullptr);
    EXPECT_EQ(outer->unit, 7);  // the unit's FCB is not changed
    _vn_release_fcb();
    EXPECT_EQ(vn::stmt.status, vn::st_in_progress);
}

TEST(Statement, ReleaseKeepsTheFailedUnitUntilASuccessfulStatement) {
    _vn_alocfcb(7, 0);
    // Read before unit 8 is allocated, because stmt.unit then moves on to that FCB.
    vn_fcb *u7 = vn::stmt.unit;
    _vn_alocfcb(8, 0);
    _vn_release_fcb();

    start_on(7);
    _vn_set_iostat(16534);
    _vn_release_fcb();
    EXPECT_EQ(vn::io.error_fcb, u7);
    EXPECT_EQ(vn::stmt.unit, nullptr);

    start_on(8);
    _vn_release_fcb();
    // Success on another unit is enough to forget the failure of unit 7.
    EXPECT_EQ(vn::io.error_fcb, nullptr);
}

TEST(Statement, ReleaseOfADirectUnitRecordsThePosition) {
    vn_fcb *f = _vn_alocfcb(9, 0);
    _vn_release_fcb();
    f->direct = vn::direct_access;
    // Set by hand, as no record is read or written here; a failing release copies it to error_pos.
    f->record_pos = 17;
    start_on(9);
    _vn_set_iostat(22620);
    _vn_release_fcb();
    EXPECT_EQ(vn::io.error_fcb, f);
    EXPECT_EQ(vn::io.error_pos, 17);
}

TEST(Statement, OptionBlockIsTakenOnce) {
    // Entries 10 to 15 hold their own index, so 12 in fp_trap_mask and 15 in stored[5] tell which
    // entry each came from. The 4096 of entry 1 reaches both block sizes.
    int32_t first[16] = {1, 4096, 4, 0, 8, 0, 99, 1, 1, 1, 10, 11, 12, 13, 14, 15};
    int32_t second[16] = {0, 512, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vn::options.block_size, 0);  // nothing until the block arrives
    _vn_setup_flg2rt(first);
    _vn_setup_flg2rt(second);
    EXPECT_EQ(vn::options.headerless_direct, 1);
    EXPECT_EQ(vn::options.block_size, 4096);
    EXPECT_EQ(vn::options.saved_block_size, 4096);
    EXPECT_EQ(vn::options.fp_trap_mask, 12);
    EXPECT_EQ(vn::options.association_check, 1);
    EXPECT_EQ(vn::options.strict_file_names, 1);
    EXPECT_EQ(vn::options.traceback, 1);
    EXPECT_EQ(vn::options.stored[5], 15);
}

} // namespace
