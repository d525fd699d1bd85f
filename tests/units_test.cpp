// Unit table: unit checks, creation, names, growth, detaching, console units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "vunowiod/statement.h"

namespace {

// The text is copied because the descriptor takes a writable pointer. The length passed is the
// string's full size, so blanks and embedded NULs reach _vn_set_name. The name goes to
// vn::stmt.unit, so a case must create or select an FCB first.
void name_current(const std::string &text) {
    std::string copy = text;
    vn_chardesc d{copy.data(), int32_t(copy.size())};
    _vn_set_name(&d);
}

// Walks the table from its head without _vn_fndunit, so the current unit is left as it was. With
// duplicate unit numbers the first match is the newest or last grown FCB.
vn_fcb *unit_fcb(uint16_t unit) {
    for (vn_fcb *f = vn::io.unit_list; f; f = f->next)
        if (f->unit == unit) return f;
    return nullptr;
}

struct unit_case {
    int32_t unit;
    int32_t status;
};

TEST(Units, UnitCheck) {
    // The range 0 to 32767 is accepted, and so are the negative numbers -32763 and -32762. Their
    // unsigned 16-bit forms pass too: 65536 - 32763 = 32773 and 65536 - 32762 = 32774. The same
    // reading does not help -1, refused both as -1 and as 65535.
    const unit_case cases[] = {
        {0, 0}, {7, 0}, {32767, 0}, {-32763, 0}, {-32762, 0}, {32773, 0}, {32774, 0},
        {-5, vn::st_bad_unit}, {32768, vn::st_bad_unit}, {40000, vn::st_bad_unit},
        {-1, vn::st_bad_unit}, {65535, vn::st_bad_unit},
    };
    for (const auto &c : cases) {
        // Starts a new statement for each case, so that the status checked below is not one left
        // by an earlier refusal.
        _vn_set_iostat(_vn_check_for_io());
        _vn_unit_check(c.unit);
        EXPECT_EQ(vn::stmt.status, c.status) << c.unit;
    }
}

TEST(Units, NewFcbIsZeroedWithSizeAndUnit) {
    vn_fcb *f = _vn_alocfcb(12, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->unit, 12);
    // A requested name capacity of 0 still gets 64 bytes, beside the 96 for the rest. The request
    // for 200 below is above that minimum and gives 200 + 96 = 296.
    EXPECT_EQ(f->fcb_size, 64u + 96u);
    EXPECT_EQ(f->handle, 0);
    EXPECT_EQ(f->name_length, 0);
    EXPECT_EQ(vn::stmt.unit, f);
    EXPECT_EQ(vn::io.unit_list, f);
    EXPECT_EQ(_vn_alocfcb(13, 200)->fcb_size, 296u);
}

TEST(Units, HugeNameCapacityIsRefused) {
    // Capacity plus 96 comes to exactly 0x7FFFFFFF here, and that is already too large. A refusal
    // leaves neither a current unit nor an entry in the table.
    EXPECT_EQ(_vn_alocfcb(3, 0x7FFFFFFFu - 96u), nullptr);
    EXPECT_EQ(vn::stmt.status, vn::st_fcb_too_large);
    EXPECT_EQ(vn::stmt.unit, nullptr);
    EXPECT_EQ(vn::io.unit_list, nullptr);
}

TEST(Units, NewestFcbOfAUnitIsFoundFirst) {
    vn_fcb *older = _vn_alocfcb(4, 0);
    vn_fcb *newer = _vn_alocfcb(4, 0);
    ASSERT_NE(older, newer);
    _vn_release_fcb();
    EXPECT_EQ(_vn_fndunit(4), newer);
}

TEST(Units, NamesAreTrimmed) {
    _vn_alocfcb(1, 0);
    name_current("  data.txt  ");
    EXPECT_STREQ(vn::stmt.unit->name, "data.txt");
    EXPECT_EQ(vn::stmt.unit->name_length, 8);
    // The explicit count of 8 keeps the two NULs at the end, where a plain literal would stop at
    // the first. Tabs and trailing NULs are trimmed as blanks are.
    name_current(std::string("\tx.dat\0\0", 8));
    EXPECT_STREQ(vn::stmt.unit->name, "x.dat");
    EXPECT_EQ(vn::stmt.status, 0);
    name_current(std::string("a.txt\0b", 7));  // the host would see another name
    EXPECT_EQ(vn::stmt.status, vn::st_open_failed);
    EXPECT_STREQ(vn::stmt.unit->name, "x.dat");
    // Cleared by hand, so that the blank name is seen to set its own status after the refusal
    // above.
    vn::stmt.status = 0;
    name_current("   ");
    EXPECT_EQ(vn::stmt.status, vn::st_blank_name);
}

TEST(Units, LongNameGrowsTheFcbAndKeepsItsFields) {
    vn_fcb *f = _vn_alocfcb(21, 0);
    f->record_length = 1234;
    f->carriage_control = 1;
    f->buffer_size = 4096;
    f->handle = 77;
    f->unbuffered = 1;
    name_current("short");
    // "short" fits the 64 bytes the FCB began with, but 150 characters do not, so this name forces
    // growth. The fields set above must survive it, and the new size is exactly 150 + 96 = 246.
    std::string longname(150, 'n');
    name_current(longname);
    vn_fcb *g = vn::stmt.unit;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->unit, 21);
    EXPECT_EQ(g->fcb_size, 150u + 96u);
    EXPECT_EQ(g->record_length, 1234);
    EXPECT_EQ(g->carriage_control, 1);
    EXPECT_EQ(g->buffer_size, 4096);
    EXPECT_EQ(g->handle, 77);
    EXPECT_EQ(g->unbuffered, 1);
    EXPECT_EQ(g->name_length, 150);
    EXPECT_EQ(std::string(g->name), longname);
    EXPECT_EQ(unit_fcb(21), g);  // the old block is out of the table
    int count = 0;
    // Growth must relink the one FCB: a second entry here would mean that the unit is in the table
    // twice.
    for (vn_fcb *p = vn::io.unit_list; p; p = p->next) ++count;
    EXPECT_EQ(count, 1);
}

// A grown FCB stays where it is, so that every caller holding it still
// holds it, and answers first, as the newest FCB of the table does.
TEST(Units, GrownFcbKeepsItsPlaceInMemoryAndLeadsTheTable) {
    vn_fcb *older = _vn_alocfcb(22, 0);
    vn_fcb *newer = _vn_alocfcb(22, 0);
    ASSERT_EQ(unit_fcb(22), newer);
    // Naming acts on the current unit, so the older FCB is selected by hand. The table reads
    // newer, older before the growth and older, newer after it.
    vn::stmt.unit = older;
    name_current(std::string(200, 'g'));
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(vn::stmt.unit, older);
    EXPECT_EQ(older->fcb_size, 200u + 96u);
    EXPECT_EQ(vn::io.unit_list, older);
    EXPECT_EQ(older->next, newer);
    EXPECT_EQ(unit_fcb(22), older);
}

TEST(Units, DetachedFcbsAreDeletedAtTheNextCreation) {
    vn_fcb *a = _vn_alocfcb(30, 0);
    _vn_tag_fcb();
    EXPECT_EQ(a->unit, vn::unit_detached);
    // Once unit holds the detached mark, the old unit number is kept in line_length.
    EXPECT_EQ(a->line_length, 30);
    // This creation may delete the FCB detached above, so a must not be used from here on.
    _vn_alocfcb(31, 0);
    _vn_tag_fcb();
    _vn_release_fcb();
    EXPECT_EQ(_vn_fndunit(30), nullptr);  // no longer answers to its unit
    _vn_alocfcb(32, 0);
    // The creation of 32 has to clear out what is still detached, which leaves unit 32 as the sole
    // entry.
    for (vn_fcb *p = vn::io.unit_list; p; p = p->next) EXPECT_NE(p->unit, vn::unit_detached);
    EXPECT_EQ(vn::io.unit_list->unit, 32);
    EXPECT_EQ(vn::io.unit_list->next, nullptr);
}

TEST(Units, ErrorFcbNeverDanglesAfterItsFcbIsDeleted) {
    _vn_set_iostat(_vn_check_for_io());
    _vn_alocfcb(40, 0);
    // Set while the FCB of unit 40 is current, which ties the failure to that FCB. Detaching only
    // marks the block, so error_fcb is still set after the release.
    _vn_set_iostat(16534);
    _vn_tag_fcb();
    _vn_release_fcb();
    ASSERT_NE(vn::io.error_fcb, nullptr);
    // The program handled the failure; the next statement creates an FCB.
    _vn_set_iostat(_vn_check_for_io());
    // Deletes the detached block of unit 40, so a pointer to it must be null afterwards.
    _vn_alocfcb(41, 0);
    EXPECT_EQ(vn::io.error_fcb, nullptr);
}

TEST(Units, FindByNameSkipsLeadingBlanksAndIgnoresCase) {
    _vn_alocfcb(50, 0);
    name_current("Report.TXT");
    _vn_alocfcb(51, 0);
    name_current("other");
    _vn_release_fcb();
    char text[] = "  report.txt   ";
    vn_chardesc d{text, int32_t(std::strlen(text))};
    vn_fcb *f = _vn_fndname(&d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->unit, 50);
    EXPECT_EQ(d.addr, text + 2);  // the caller's descriptor was advanced
    char missing[] = "nothing";
    vn_chardesc m{missing, 7};
    EXPECT_EQ(_vn_fndname(&m), nullptr);
    EXPECT_EQ(vn::stmt.unit, nullptr);
}

TEST(Units, ConsoleInputUnitIsCreatedOnceAndReused) {
    // The 512 in the second element is the buffer size expected of the console unit below.
    int32_t block[16] = {0, 512};
    _vn_setup_flg2rt(block);
    for (int pass = 0; pass < 2; ++pass) {
        _vn_set_iostat(_vn_check_for_io());
        _vn_unit_check(5);
        // The lookup comes before _vn_ensure_tty, which creates the console FCB on the first pass
        // and must reuse it on the second. The count of one after the loop proves the reuse.
        _vn_fndunit(5);
        _vn_ensure_tty(5);
        ASSERT_EQ(vn::stmt.status, 0);
        vn_fcb *f = vn::stmt.unit;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->unit, vn::unit_console_in);
        EXPECT_STREQ(f->name, "STDIN");
        EXPECT_EQ(f->buffer_size, 512);
        EXPECT_NE(f->buffer, nullptr);
        EXPECT_EQ(f->carriage_control, 1);
        EXPECT_EQ(f->device, vn::device_char);
        EXPECT_EQ(f->line_length, 80);
        _vn_release_fcb();
    }
    int count = 0;
    for (vn_fcb *p = vn::io.unit_list; p; p = p->next) ++count;
    EXPECT_EQ(count, 1);
}

TEST(Units, ConsoleOutputBeforeTheOptionBlockStillHasABuffer) {
    _vn_set_iostat(_vn_check_for_io());
    // The console output unit is named by its own number here, and no option block has been set
    // up, so the buffer size has to come from elsewhere and still be above zero.
    _vn_ensure_tty(-32762);
    vn_fcb *f = vn::stmt.unit;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "STDOUT");
    EXPECT_GT(f->buffer_size, 0);
    EXPECT_NE(f->buffer, nullptr);
    _vn_release_fcb();
}

// Serves only as an address to store and compare, since the test transfers no data on unit 60.
int32_t dummy_io(int32_t, void *, int32_t) { return 0; }

TEST(Units, PerUnitSwitches) {
    _vn_alocfcb(60, 0);
    _vn_release_fcb();
    EXPECT_EQ(_vn_set_unbuffered(60), 0);
    EXPECT_EQ(unit_fcb(60)->unbuffered, 1);
    EXPECT_EQ(_vn_set_io_callback(60, dummy_io, dummy_io), 0);
    // Masked because device may hold other bits beside the callback one.
    EXPECT_EQ(unit_fcb(60)->device & vn::device_callback, vn::device_callback);
    EXPECT_EQ(unit_fcb(60)->read_callback, &dummy_io);
    EXPECT_EQ(_vn_set_device(-9), vn::st_bad_unit);
    EXPECT_EQ(vn::stmt.unit, nullptr);
    EXPECT_EQ(_vn_set_unbuffered(61), 0);  // no such unit: nothing happens
}

} // namespace
