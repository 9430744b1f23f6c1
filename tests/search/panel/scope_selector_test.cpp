// The scope row's taps: which flags each tap changes, which strip area it
// reports, and the pictures the strip shows for the flags.
#include "../../../search/panel/scope_selector.h"

#include "../../../search/resources/resource.h"
#include "panel_device.h"

namespace ppc::testing {
namespace {

// Builds a scope selector on a fresh headless device, taps it, and after a tap compares the flag
// word, the reported rectangle and the strip's pixels with what is expected. A table covers single
// taps from the start state, and separate tests cover runs of taps and freeing. The fixture makes
// the selector once the device and main window exist and frees it before the device goes down. Tap
// positions in the table are panel coordinates, while the selector and its rectangles work in
// strip coordinates.
constexpr DWORD Start = 0x27;
constexpr LONG Untouched = -7;  // the caller's left, kept when nothing was hit

// One table row: where the tap lands, then the whole flag word and the rectangle expected
// afterwards.
struct Tap {
    int x, y;  // panel coordinates: the strip starts at panel row 28
    // Start is 0x27. The table shows calendar clearing 0x01 (0x26), contacts 0x02 (0x25) and tasks
    // 0x04 (0x23), while begins-with swaps 0x20 for 0x10 (0x17).
    DWORD flags;
    RECT changed;
};
// Equal to the rectangle the test passes in, so a miss must leave the caller with exactly these
// four values.
constexpr RECT Nothing{Untouched, 0, 0, 0};
// Strip coordinates with right and bottom exclusive, so the top is 0 and not 28. The areas are
// whole pictures, which can be wider than the columns that react: tasks reports 72 to 91 but
// answers only from 73 to 90. Both radio buttons share one area, 165 to 186 + 19 = 205, because
// selecting one also changes the other's picture.
constexpr RECT Calendar{30, 0, 49, 19}, Contacts{51, 0, 70, 19}, Tasks{72, 0, 91, 19}, Radios{165, 0, 205, 19};

// Every edge of every zone and the gaps between them, one tap from the start.
const Tap Taps[] = {
    {29, 37, Start, Nothing},          {30, 37, 0x26, Calendar},         {49, 37, 0x26, Calendar},
    {50, 37, Start, Nothing},          {51, 37, 0x25, Contacts},         {70, 37, 0x25, Contacts},
    {71, 37, Start, Nothing},          {72, 37, Start, Nothing},         {73, 37, 0x23, Tasks},
    {90, 37, 0x23, Tasks},             {91, 37, Start, Nothing},         {128, 37, Start, Nothing},
    {165, 37, Start, Nothing},         {166, 37, 0x17, Radios},          {183, 37, 0x17, Radios},
    {184, 37, Start, Nothing},         {185, 37, Start, Nothing},        {186, 37, Start, Nothing},
    {187, 37, Start, Radios},          {204, 37, Start, Radios},         {205, 37, Start, Nothing},
    {209, 37, Start, Nothing},         {213, 37, Start, Nothing},        {214, 37, Start, Nothing},
    {233, 37, Start, Nothing},         {234, 37, Start, Nothing},        {235, 37, Start, Nothing},
    {40, 28, Start, Nothing},          {40, 29, 0x26, Calendar},         {40, 46, 0x26, Calendar},
    {40, 47, Start, Nothing},          {40, 48, Start, Nothing},         {60, 29, 0x25, Contacts},
    {60, 46, 0x25, Contacts},          {60, 47, Start, Nothing},         {80, 28, Start, Nothing},
    {80, 29, 0x23, Tasks},             {80, 46, 0x23, Tasks},            {175, 28, Start, Nothing},
    {175, 29, 0x17, Radios},           {175, 46, 0x17, Radios},          {175, 47, Start, Nothing},
    {195, 29, Start, Radios},          {195, 48, Start, Nothing},
};

class ScopeSelectorTest : public PanelDevice {
protected:
    // The base class must run first, since it supplies the window and instance that the selector
    // is built from.
    void SetUp() override {
        PanelDevice::SetUp();
        CreateScopeSelector(&scope, mainWindow, instance);
    }
    // The selector's drawing objects are released while the device they were made on still exists.
    void TearDown() override {
        FreeScopeSelector(&scope);
        PanelDevice::TearDown();
    }
    // The strip shows the pictures that belong to the flags.
    void ExpectStripShows(DWORD flags) {
        struct Place {
            int x;
            int picture;
        };
        // Both radio pictures are chosen from this one bit, so they are always expected as
        // opposites. MATCH_CONTAINS is not looked at here; the tests compare the flag word itself
        // for that.
        bool begins = flags & MATCH_BEGINS_WITH;
        const Place places[] = {
            {30, (flags & SCOPE_CALENDAR) ? IDB_CALENDAR_CHECKED : IDB_CALENDAR_UNCHECKED},
            {51, (flags & SCOPE_CONTACTS) ? IDB_CONTACTS_CHECKED : IDB_CONTACTS_UNCHECKED},
            {72, (flags & SCOPE_TASKS) ? IDB_TASKS_CHECKED : IDB_TASKS_UNCHECKED},
            {165, begins ? IDB_BEGINS_WITH_SELECTED : IDB_BEGINS_WITH_NOT_SELECTED},
            {186, begins ? IDB_CONTAINS_NOT_SELECTED : IDB_CONTAINS_SELECTED},
            {214, IDB_OPTIONS_BUTTON},
        };
        // Each place is compared as a full 19 x 19 block from strip row 0, so a picture drawn one
        // pixel off fails as well.
        for (const Place& place : places)
            EXPECT_EQ(Pixels(GetScopeStrip(&scope), place.x, 0, 19, 19), PicturePixels(instance, place.picture))
                << "picture " << place.picture << " at x " << place.x << ", flags " << flags;
    }
    ScopeSelector scope;
};

TEST_F(ScopeSelectorTest, StartsWithEveryScopeCheckedAndContainsSelected) {
    EXPECT_EQ(scope.flags, Start);
    EXPECT_TRUE(IsCalendarChecked(&scope));
    EXPECT_TRUE(IsContactsChecked(&scope));
    EXPECT_TRUE(IsTasksChecked(&scope));
    EXPECT_FALSE(IsBeginsWith(&scope));
    ExpectStripShows(Start);
}

TEST_F(ScopeSelectorTest, EachTapChangesItsFlagsAndReportsItsArea) {
    for (const Tap& tap : Taps) {
        // Only the flags are set back, not the pictures. After the tap at 49 has cleared the
        // calendar, the miss at 50 must still find it shown as checked, so the strip has to follow
        // the flags even when a tap hits nothing.
        scope.flags = Start;
        RECT changed{Untouched, 0, 0, 0};
        // Panel row 37 becomes strip row 9. The first row that reacts, panel row 29, is strip row
        // 1.
        TapScopeSelector(&scope, tap.x, tap.y - 28, &changed);
        EXPECT_EQ(scope.flags, tap.flags) << "tap at " << tap.x << ", " << tap.y;
        EXPECT_TRUE(EqualRect(&changed, &tap.changed))
            << "tap at " << tap.x << ", " << tap.y << " reports " << changed.left << " " << changed.top << " "
            << changed.right << " " << changed.bottom;
        ExpectStripShows(tap.flags);
    }
}

TEST_F(ScopeSelectorTest, CheckBoxesToggleIndependentlyAndMayAllBeClear) {
    RECT changed{};
    // The flags go from 0x27 to 0x26, 0x24 and 0x20, leaving only the match mode.
    for (int x : {40, 60, 80}) TapScopeSelector(&scope, x, 5, &changed);
    EXPECT_EQ(scope.flags, DWORD(MATCH_CONTAINS));
    EXPECT_FALSE(IsCalendarChecked(&scope) || IsContactsChecked(&scope) || IsTasksChecked(&scope));
    ExpectStripShows(MATCH_CONTAINS);
    TapScopeSelector(&scope, 60, 5, &changed);
    EXPECT_EQ(scope.flags, DWORD(MATCH_CONTAINS | SCOPE_CONTACTS));
}

TEST_F(ScopeSelectorTest, RadiosKeepExactlyOneMatchModeSelected) {
    RECT changed{};
    TapScopeSelector(&scope, 170, 5, &changed);
    // A second tap on the selected radio must change nothing: the flags stay 0x17, where a check
    // box would have toggled back.
    TapScopeSelector(&scope, 170, 5, &changed);
    EXPECT_EQ(scope.flags, DWORD(0x17));
    EXPECT_TRUE(IsBeginsWith(&scope));
    ExpectStripShows(0x17);
    TapScopeSelector(&scope, 190, 5, &changed);
    EXPECT_EQ(scope.flags, Start);
    EXPECT_FALSE(IsBeginsWith(&scope));
}

TEST_F(ScopeSelectorTest, FreeingReleasesEverythingOnceAndAnUnbuiltSelectorHasNothing) {
    // TearDown frees the same selector again, so a second call has to find nothing left to
    // release.
    FreeScopeSelector(&scope);
    EXPECT_EQ(GetScopeStrip(&scope), nullptr);
    EXPECT_EQ(scope.calendarChecked.context, nullptr);
    EXPECT_EQ(scope.optionsButton.picture, nullptr);
    ScopeSelector unbuilt;
    FreeScopeSelector(&unbuilt);  // nothing made, nothing released
    EXPECT_EQ(unbuilt.flags, Start);
}

}  // namespace
}  // namespace ppc::testing
