// Taps on the results list of a whole-program search: which item each one
// opens in the viewer, by the trace, or that it opens nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "search_device.h"

namespace ppc::testing {
namespace {

class OpeningHits : public ::testing::Test {
protected:
    void SetUp() override {
        items = {ContactNamed(u"Zed", u"One"), AppointmentAbout(u"Zed meeting"), TaskAbout(u"Zed task")};
        WriteStore(device, items);
    }
    std::string Opened(size_t item) const {
        const char* kinds[] = {"contact", "appointment", "task"};
        return std::string("poom display ") + kinds[item] + " " + std::to_string(items[item].oid);
    }
    // Window rows where the second and third bands start, from a first run.
    std::pair<int, int> BandStarts() {
        gdi::Surface screen = RunAndRead(device, SearchByTyping("zed") + Shot(device, "bands.png"), {"bands.png"})[0];
        int second = 0, third = 0;
        for (int y = 18; y < 179; ++y) {
            uint32_t above = ListPixel(screen, 225, y - 1), here = ListPixel(screen, 225, y);
            if (above == EvenBand && here == OddBand && !second) second = y;
            if (above == OddBand && here == EvenBand && !third) third = y;
        }
        EXPECT_GT(second, 17);
        EXPECT_GT(third, second);
        std::filesystem::remove(device.trace);
        return {second, third};
    }
    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items;
};

TEST_F(OpeningHits, EachTapOpensTheItemWhoseBandHoldsItsRowOrNothing) {
    auto [second, third] = BandStarts();
    // Canvas row r is shown at window row r + 17 but hit-tested as list row
    // r + 16, so the row two bands share is tapped at window row `second` - 1.
    ProgramRun run = RunProgram(VESPERON_PATH, {}, device.Environment(
        SearchByTyping("zed") +
        TapList(100, 16) +                                  // the header's last row: nothing
        TapList(100, 17) + "button ok\n" +                  // the first row of the list
        TapList(100, second - 1) + "button ok\n" +          // shared by the first two bands: the earlier
        TapList(100, second) + "button ok\n" +              // the second band's own first row
        TapList(100, third + 3) + "button ok\n" +           // the task
        TapList(100, 170)));                                // below the last band: nothing
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Displays(device), (std::vector<std::string>{Opened(0), Opened(0), Opened(1), Opened(2)}));
}

TEST_F(OpeningHits, AHitWhoseItemWasDeletedAfterTheSearchOpensNothing) {
    int second = BandStarts().first;
    StartedProgram program(VESPERON_PATH, {},
                           device.Environment(SearchByTyping("zed") + "wait 2000\n" + TapList(100, 20) +
                                              TapList(100, second + 3) + "button ok\n"));
    ASSERT_TRUE(WaitForTrace(device, "poom logoff"));
    DeleteItem(device, items[0].oid);
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
    EXPECT_EQ(Displays(device), std::vector<std::string>{Opened(1)}) << "the deleted contact shows nothing";
}

TEST(OpeningHitsByIdentifier, AnIdentifierWithItsTopBitSetStillFindsItsItem) {
    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items = {TaskAbout(u"High task")};
    WriteStore(device, items, 3000000000u);
    ASSERT_GE(items[0].oid, 3000000000u);
    ProgramRun run = RunProgram(VESPERON_PATH, {}, device.Environment(SearchByTyping("high") + TapList(100, 20) + "button ok\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Displays(device), std::vector<std::string>{"poom display task " + std::to_string(items[0].oid)});
}

}  // namespace
}  // namespace ppc::testing
