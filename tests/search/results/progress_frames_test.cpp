// The results list's progress frames: which picture the header shows after
// each visited item, counted from the window's creation across searches.
#include <memory>

#include "../../../search/panel/search_panel.h"
#include "panel_device.h"

namespace ppc::testing {
namespace {

constexpr int FrameOne = 128, FrameTwo = 130;

std::vector<COLORREF> Frame(HINSTANCE instance, int id) { return PicturePixels(instance, id, 12); }

class ProgressFrames : public PanelDevice {
protected:
    void SetUp() override {
        PanelDevice::SetUp();
        panel = std::make_unique<SearchPanel>();
        ASSERT_NE(CreateSearchPanel(panel.get(), instance, mainWindow), nullptr);
        Pump();
    }
    void TearDown() override {
        PanelDevice::TearDown();
        panel.reset();
    }
    std::vector<COLORREF> Shown() { return Pixels(panel->results.header.context, 210, 2, 12, 12); }
    std::unique_ptr<SearchPanel> panel;
};

TEST_F(ProgressFrames, ChangeAtTheSecondAndSixteenthItemAndCountOnInTheNextSearch) {
    const std::vector<COLORREF> one = Frame(instance, FrameOne), two = Frame(instance, FrameTwo),
                                ground(144, RGB(180, 180, 180));
    ASSERT_NE(one, two);
    BeginSearchDisplay(&panel->results);
    // call number -> what the header shows after it
    for (int call = 1; call <= 62; ++call) {
        if (call == 21) BeginSearchDisplay(&panel->results);  // a second search after 20 items
        TickProgress(&panel->results);
        const std::vector<COLORREF>* expected = &ground;
        if ((call >= 2 && call < 16) || (call >= 32 && call < 46) || call >= 62) expected = &one;
        if (call >= 16 && call < 21) expected = &two;
        if (call >= 46 && call < 62) expected = &two;
        EXPECT_EQ(Shown(), *expected) << "after call " << call;
    }
}

}  // namespace
}  // namespace ppc::testing
