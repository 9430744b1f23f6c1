// The results list on the screen after whole-program searches: header texts,
// summary icons, alternating bands, the arrows and scrolling by them.
#include <gtest/gtest.h>

#include "search_device.h"

namespace ppc::testing {
namespace {

// Columns of header text: leftmost and rightmost, in window x.
std::pair<int, int> HeaderTextSpan(const gdi::Surface& screen) {
    // These starting values make a header without text return left > right, which the caller's
    // check that the span's start lies before its end then reports.
    int left = 1000, right = -1;
    for (int y = 1; y < 17; ++y)
        for (int x = 1; x < 231; ++x) {
            uint32_t pixel = ListPixel(screen, x, y);
            // Only pixels of exactly the text colour widen the span; blended shades at a letter's
            // edge do not.
            if (pixel == TextColour) {
                left = std::min(left, x);
                right = std::max(right, x);
            } else {
                // Other shades may appear in the header, but the body's ground or an even band's
                // colour there would mean that the list is drawn over it.
                EXPECT_TRUE(pixel == HeaderGround || (pixel != ListGround && pixel != EvenBand))
                    << "header pixel at " << x << ", " << y;
            }
        }
    return {left, right};
}

void ExpectEmptyBody(const gdi::Surface& screen) {
    // The assertion ends this helper at the first wrong pixel, so a bad body gives one message
    // instead of up to 162 x 230. It does not end the calling test.
    for (int y = 17; y < 179; ++y)
        for (int x = 1; x < 231; ++x) ASSERT_EQ(ListPixel(screen, x, y), ListGround) << "body at " << x << ", " << y;
}

// Is the picture drawn at window (x, y), its red corners left transparent?
bool Shows(const gdi::Surface& screen, const Picture& picture, int x, int y, int width = 0) {
    // A width of 0 means the whole picture; a smaller width compares only its left columns.
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < (width ? width : picture.width); ++column) {
            uint32_t wanted = picture.At(column, row);
            if (wanted == Colour(255, 0, 0)) continue;
            if (ListPixel(screen, x + column, y + row) != wanted) return false;
        }
    return true;
}

// The colour runs down window column x from row 17: each band is one run.
std::vector<std::pair<uint32_t, int>> Runs(const gdi::Surface& screen, int x) {
    std::vector<std::pair<uint32_t, int>> runs;
    for (int y = 17; y < 179; ++y) {
        uint32_t pixel = ListPixel(screen, x, y);
        // A new run starts at length 0 because the line after it counts the current pixel. The
        // lengths therefore add up to the body's 162 rows.
        if (runs.empty() || runs.back().first != pixel) runs.push_back({pixel, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST(ResultsScreen, HeaderTextsBeforeAfterAndWhenTheStoreIsOutOfReach) {
    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Anna", u"Berg")};
    WriteStore(device, items);
    // One run gives two states: the list before any search, and after a search for "nobody", which
    // does not match the only contact.
    std::vector<gdi::Surface> screens = RunAndRead(
        device, Shot(device, "before.png") + SearchByTyping("nobody") + Shot(device, "nothing.png"),
        {"before.png", "nothing.png"});
    ExpectEmptyBody(screens[0]);
    ExpectEmptyBody(screens[1]);
    auto before = HeaderTextSpan(screens[0]);
    auto nothing = HeaderTextSpan(screens[1]);

    // A store that cannot be opened: the list keeps "Searching...".
    DeviceFolder unreachable;
    // A folder stands where the store's file belongs, so opening it as a file fails.
    std::filesystem::create_directories(unreachable.root / "pim.vol");
    gdi::Surface searching = RunAndRead(unreachable, SearchByTyping("anna") + Shot(unreachable, "searching.png"),
                                        {"searching.png"})[0];
    ExpectEmptyBody(searching);
    auto busy = HeaderTextSpan(searching);

    // Three different texts, each centred across the header (window x 1 to 230).
    for (auto [span, name] : {std::pair{before, "no results"}, {nothing, "nothing found"}, {busy, "searching"}}) {
        EXPECT_LT(span.first, span.second) << name;
        // For text centred in columns 1 to 230, the first and last columns add up to 231, as 50
        // and 181 do. The tolerance of 3 on the sum allows the middle to be off by one and a half
        // pixels.
        EXPECT_NEAR(span.first + span.second, 2 * 115 + 1, 3) << name;
    }
    int noResults = before.second - before.first, noItems = nothing.second - nothing.first,
        searchingWidth = busy.second - busy.first;
    // The pictures cannot be read as words, so the order of the widths tells the three texts
    // apart.
    EXPECT_GT(noResults, noItems) << "\"No search results to display\" is longer than \"No items were found\"";
    EXPECT_GT(noItems, searchingWidth) << "\"No items were found\" is longer than \"Searching...\"";
    KeepOnFailure(device, "nothing.png");
}

TEST(ResultsScreen, SummaryIconsStandByHowManyKindsWereFoundAndBandsAlternate) {
    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Zed", u"One"), ContactNamed(u"Zed", u"Two"),
                                               AppointmentAbout(u"Zed meeting"), TaskAbout(u"Zed task")};
    WriteStore(device, items);
    const std::string calendarBox = Tap(screen::CalendarBox), tasksBox = Tap(screen::TasksBox),
                      search = Tap(screen::SearchButton);
    // The box taps add up: the second search leaves out appointments, the third leaves out tasks
    // as well. Search is tapped again each time, before the picture is taken.
    std::vector<gdi::Surface> screens = RunAndRead(
        device,
        SearchByTyping("zed") + Shot(device, "three.png") + calendarBox + search + Shot(device, "two.png") +
            tasksBox + search + Shot(device, "one.png"),
        {"three.png", "two.png", "one.png"});
    Picture contact = ReadPicture("list_contact.bmp"), appointment = ReadPicture("list_appointment.bmp"),
            task = ReadPicture("list_task.bmp");
    ASSERT_EQ(contact.width, 12);
    ASSERT_EQ(appointment.width, 11);
    // Header (x, 2) is window (x + 1, 3).
    EXPECT_TRUE(Shows(screens[0], contact, 61, 3));
    // Icons stand 40 columns apart around 101: three at 61, 101 and 141, two at 81 and 121, one at
    // 101.
    EXPECT_TRUE(Shows(screens[0], appointment, 101, 3));
    EXPECT_TRUE(Shows(screens[0], task, 141, 3));
    EXPECT_TRUE(Shows(screens[1], contact, 81, 3));
    EXPECT_TRUE(Shows(screens[1], task, 121, 3));
    EXPECT_TRUE(Shows(screens[2], contact, 101, 3));
    // With one kind left, the contact icon must have moved from 81 to 101, not been drawn a second
    // time.
    EXPECT_FALSE(Shows(screens[2], contact, 81, 3));

    // Four hits: even, odd, even, odd bands from the first hit on, then ground.
    std::vector<std::pair<uint32_t, int>> runs = Runs(screens[0], 225);
    // Column 225 is expected to be free of text, which would split a band into several runs. Five
    // runs are four bands and the ground below them; the assertion also guards the indexing that
    // follows.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, EvenBand);
    EXPECT_EQ(runs[1].first, OddBand);
    EXPECT_EQ(runs[2].first, EvenBand);
    EXPECT_EQ(runs[3].first, OddBand);
    EXPECT_EQ(runs[4].first, ListGround);
    // Each band starts with its kind's icon at canvas (4, top + 1).
    const Picture* icons[] = {&contact, &contact, &appointment, &task};
    // Band heights are taken from the measured runs, not assumed. If the first run were 20 rows
    // long, the second band would start at row 37 and its icon at row 38.
    int top = 17;
    for (size_t band = 0; band < 4; ++band) {
        // Only 11 columns are compared, the width of the appointment picture, although the contact
        // picture has 12.
        EXPECT_TRUE(Shows(screens[0], *icons[band], 5, top + 1, 11)) << "band at window row " << top;
        top += runs[band].second;
    }
    KeepOnFailure(device, "three.png");
}

class ScrollingList : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<pimstore::ItemRecord> items;
        // Twenty contacts, "Number A" to "Number T", are more than the body can show at once.
        // Their different last letters make a scroll by the wrong distance visible.
        for (int index = 0; index < 20; ++index)
            items.push_back(ContactNamed(u"Zed", u"Number " + std::u16string(1, char16_t(u'A' + index))));
        WriteStore(device, items);
    }
    DeviceFolder device;
    Picture down = ReadPicture("list_down.bmp"), up = ReadPicture("list_up.bmp");
    // The down arrow's place, window (215, 165) to (227, 176).
    const std::string downArrow = std::to_string(ListX + 221) + " " + std::to_string(ListY + 171);
};

TEST_F(ScrollingList, HoldingTheDownArrowScrollsToTheEndAndStops) {
    // The stylus stays down for all of the first three pictures and lifts only before the last, so
    // "later" checks the hold at the end and "released" checks the lift.
    std::vector<gdi::Surface> screens = RunAndRead(
        device,
        SearchByTyping("zed") + Shot(device, "top.png") + "down " + downArrow + "\nwait 4000\n" +
            Shot(device, "held.png") + "wait 500\n" + Shot(device, "later.png") + "up " + downArrow + "\n" +
            Shot(device, "released.png"),
        {"top.png", "held.png", "later.png", "released.png"});
    EXPECT_TRUE(Shows(screens[0], down, 215, 165));
    EXPECT_FALSE(Shows(screens[0], up, 215, 20));
    EXPECT_FALSE(Shows(screens[1], down, 215, 165)) << "the last row is reached";
    EXPECT_TRUE(Shows(screens[1], up, 215, 20));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            ASSERT_EQ(screens[2].At(x, y), screens[1].At(x, y)) << "it stopped; " << x << ", " << y;
            ASSERT_EQ(screens[3].At(x, y), screens[1].At(x, y)) << "no run-out past the end; " << x << ", " << y;
        }
    // The last canvas row sits on the body's bottom row (window 178): a band.
    uint32_t bottom = ListPixel(screens[1], 200, 178);
    // Ground colour here would mean that the list had scrolled past its last row.
    EXPECT_TRUE(bottom == EvenBand || bottom == OddBand);
    KeepOnFailure(device, "held.png");
}

TEST_F(ScrollingList, AShortTapOnTheArrowScrollsNineRows) {
    std::vector<gdi::Surface> screens =
        RunAndRead(device, SearchByTyping("zed") + Shot(device, "top.png") + "tap " + downArrow + "\n" +
                               Shot(device, "tapped.png"),
                   {"top.png", "tapped.png"});
    // Window row 17 must now show what row 26 showed before. The loop ends nine rows early because
    // y + 9 must stay inside the body, and at column 215 because the arrows do not move with the
    // rows.
    for (int y = 17; y < 179 - 9; ++y)
        for (int x = 1; x < 215; ++x)
            ASSERT_EQ(ListPixel(screens[1], x, y), ListPixel(screens[0], x, y + 9)) << "window " << x << ", " << y;
    EXPECT_TRUE(Shows(screens[1], up, 215, 20));
    EXPECT_TRUE(Shows(screens[1], down, 215, 165));
    KeepOnFailure(device, "tapped.png");
}

// However fast or slow the host, a scripted hold scrolls by the clock: ten
// rows at each 70 ms, none a millisecond before, and the run-out of nine
// rows when the stylus lifts.
TEST_F(ScrollingList, HoldingTheArrowScrollsTheSameOnEveryRun) {
    // Each number is the total scrolled since the start, not the step's own share. The waits add
    // up to 69, 70, 209 and 210 ms, so the total is 0, 10, 20 and 30 rows; lifting adds nine,
    // which makes 39.
    const std::pair<const char*, int> steps[] = {
        {"wait 69", 0}, {"wait 1", 10}, {"wait 139", 20}, {"wait 1", 30}, {"up", 39}};
    std::string script = SearchByTyping("zed") + Shot(device, "top.png") + "down " + downArrow + "\n";
    std::vector<std::string> shots = {"top.png"};
    for (const auto& [step, rows] : steps) {
        // Only "up" needs a point after it; the waits already carry their time.
        script += std::string(step) + (std::string(step) == "up" ? " " + downArrow : "") + "\n";
        // The name is taken before the list grows, giving 1.png to 5.png after top.png. That is
        // why the picture at index + 1 belongs to the step at index.
        shots.push_back(std::to_string(shots.size()) + ".png");
        script += Shot(device, shots.back());
    }
    std::vector<gdi::Surface> screens = RunAndRead(device, script, shots);
    for (size_t index = 0; index < std::size(steps); ++index) {
        const int rows = steps[index].second;
        // The further the list has scrolled, the fewer rows both pictures share: after 39 rows,
        // window rows 17 to 139 are compared.
        for (int y = 17; y < 179 - rows; ++y)
            for (int x = 1; x < 215; ++x)
                ASSERT_EQ(ListPixel(screens[index + 1], x, y), ListPixel(screens[0], x, y + rows))
                    << "after " << steps[index].first << ": scrolled by " << rows << " rows? window " << x << ", " << y;
    }
    KeepOnFailure(device, "4.png");
}

TEST_F(ScrollingList, AShortListHasNoArrows) {
    // The fixture's own device holds twenty hits, enough to bring up the arrows, so this test
    // searches a separate one.
    DeviceFolder few;
    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Zed", u"One"), ContactNamed(u"Zed", u"Two")};
    WriteStore(few, items);
    gdi::Surface screen = RunAndRead(few, SearchByTyping("zed") + Shot(few, "few.png"), {"few.png"})[0];
    EXPECT_FALSE(Shows(screen, up, 215, 20));
    // Every pixel of the down arrow's place is checked, because a partly drawn arrow would also
    // fail to match the picture.
    for (int y = 165; y < 177; ++y)
        for (int x = 215; x < 228; ++x) EXPECT_EQ(ListPixel(screen, x, y), ListGround) << x << ", " << y;
}

// Far more hits than the list's drawing canvas has rows for.
TEST(LongResultsScreen, TheThreeHundredthHitIsShownWhenScrolledToAndATapOpensIt) {
    // Index 299 gives "Number 300". The digits are plain ASCII, so copying them one by one into
    // UTF-16 is enough.
    auto textOf = [](int index) {
        std::string digits = std::to_string(index + 1);
        return std::u16string(u"Number ") + std::u16string(digits.begin(), digits.end());
    };
    // How the 300th hit looks as the second hit of a short list.
    DeviceFolder few;
    // The hit must be second here because bands alternate: index 299 and index 1 are both odd, so
    // both have the same ground and can be compared pixel for pixel.
    std::vector<pimstore::ItemRecord> two = {ContactNamed(u"Zed", textOf(0)), ContactNamed(u"Zed", textOf(299))};
    WriteStore(few, two);
    gdi::Surface near = RunAndRead(few, SearchByTyping("zed") + Shot(few, "near.png"), {"near.png"})[0];
    std::vector<std::pair<uint32_t, int>> runs = Runs(near, 225);
    ASSERT_GE(runs.size(), 2u);
    const int bandTop = 17 + runs[0].second, bandHeight = runs[1].second;

    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items;
    for (int index = 0; index < 300; ++index) items.push_back(ContactNamed(u"Zed", textOf(index)));
    WriteStore(device, items);
    // Script steps use screen coordinates, so the list's corner is added to the window point (221,
    // 171), near the middle of the arrow.
    const std::string downArrow = std::to_string(ListX + 221) + " " + std::to_string(ListY + 171);
    // Held long enough to reach the end, where the list stops by itself.
    const int lastTop = 179 - bandHeight;
    // At ten rows each 70 ms, 45 seconds are enough for about 6,420 rows, or some 21 rows for each
    // of the 300 hits. The picture is taken before the tap, because the viewer would cover the
    // list.
    ProgramRun run = RunProgram(
        VESPERON_PATH, {}, device.Environment(SearchByTyping("zed") + "down " + downArrow + "\nwait 45000\nup " + downArrow +
                                          "\n" + Shot(device, "end.png") + TapList(100, lastTop + 2) + "button ok\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const gdi::Surface end = ReadScreenshot(device.Path("end.png"));
    ASSERT_FALSE(HasFailure());
    // The last band ends on the body's bottom row, 178. Columns up to 230 can be compared because
    // the down arrow is gone at the end of the list.
    for (int y = 0; y < bandHeight; ++y)
        for (int x = 1; x < 231; ++x)
            ASSERT_EQ(ListPixel(end, x, lastTop + y), ListPixel(near, x, bandTop + y))
                << "the 300th hit's band at " << x << ", " << y;
    // The trace names the item opened, so this also shows that a tap finds the right hit far down
    // a scrolled list, not just that the right text is drawn there.
    EXPECT_EQ(Displays(device), std::vector<std::string>{"poom display contact " + std::to_string(items[299].oid)});
    KeepOnFailure(device, "end.png");
}

}  // namespace
}  // namespace ppc::testing
