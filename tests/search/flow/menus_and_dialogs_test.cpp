// vesperon's menu and its modal windows as a user meets them: the options
// dialog, the viewer and the editor show a bar without "Tools" and take no
// command from where it was; the soft keys and the arrows work the Tools
// menu; Escape closes an open menu and nothing else.
#include <gtest/gtest.h>

#include "search_device.h"

namespace ppc::testing {
namespace {

// Screenshot pixels are compared with these colours exactly, so a shade one step off counts as
// something else drawn there.
constexpr uint32_t BarGround = Colour(16, 50, 120);
constexpr uint32_t Highlight = Colour(0, 0, 156);
constexpr uint32_t InputPanelGround = Colour(214, 219, 231);
// The bar fills rows 294 to 319 of the 320-row screen; the input panel button takes columns 104 to
// 135, its right edge being exclusive.
constexpr int BarTop = 294;
constexpr int InputPanelButtonLeft = 104, InputPanelButtonRight = 136;
// Where "Tools" and its one item "About" are while the main window is active.
const std::string ToolsButton = Tap(screen::LeftSoftKey);
// This is a tap at a fixed point, so it chooses "About" only when a step before it has opened the
// menu; otherwise it lands on whatever the screen shows there.
const std::string AboutItem = Tap(screen::AboutItem);

// Pixels of the bottom bar, outside the input panel button, that are not its
// ground: the labels of its buttons.
int LabelPixels(const gdi::Surface& screen) {
    int count = 0;
    // Zero means that all 26 x 208 pixels have the bar's ground. A missing bar gives a high count,
    // not zero, so a zero also proves that the bar is there.
    for (int y = BarTop; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            if ((x < InputPanelButtonLeft || x >= InputPanelButtonRight) && screen.At(x, y) != BarGround) ++count;
    return count;
}

// Pixels below the navigation bar (whose clock may move on) that differ.
int DifferentPixels(const gdi::Surface& one, const gdi::Surface& other) {
    int count = 0;
    for (int y = 26; y < 320; ++y)
        for (int x = 0; x < 240; ++x) count += one.At(x, y) != other.At(x, y);
    return count;
}

std::vector<std::string> DialogLines(const DeviceFolder& device) {
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the line's start. Lines keep the
    // trace's order, so comparing the whole list also catches an extra or misplaced dialog.
    for (const std::string& line : device.TraceLines())
        if (line.rfind("dialog ", 0) == 0) lines.push_back(line);
    return lines;
}

const std::vector<std::string> AboutOpenedAndClosed = {"dialog open \"About Vesperon\"",
                                                       "dialog close \"About Vesperon\" 1"};

TEST(MenusAndDialogs, ToolsAboutDoesNothingWhileTheOptionsDialogIsOpen) {
    DeviceFolder device;
    // The tap at (225, 92) opens the options dialog; then both ways to the Tools menu are tried,
    // by taps and by keys. The picture from before is the control: its labels must be counted, or
    // a zero count later would prove nothing.
    std::vector<gdi::Surface> screens =
        RunAndRead(device,
                   Shot(device, "start.png") + Tap(225, 92) + ToolsButton + AboutItem + "key f1\nkey f2\n" +
                       Shot(device, "options.png") + "button ok\n",
                   {"start.png", "options.png"});
    EXPECT_GT(LabelPixels(screens[0]), 0) << "\"Tools\" on the main window's bar";
    EXPECT_EQ(screens[1].At(2, BarTop + 4), BarGround) << "a bar under the options dialog";
    EXPECT_EQ(LabelPixels(screens[1]), 0) << "and no \"Tools\" on it";
    // An About box would have added its own lines between these two.
    EXPECT_EQ(DialogLines(device), (std::vector<std::string>{"dialog open \"Dialog\"", "dialog close \"Dialog\" 1"}))
        << "no About box over the options dialog";
    KeepOnFailure(device, "options.png");
}

TEST(MenusAndDialogs, TheViewerAndTheEditorShowNoToolsAndTakeNoneOfItsCommands) {
    DeviceFolder device;
    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Zed", u"One")};
    WriteStore(device, items);
    const std::string tryTools = ToolsButton + AboutItem + "key f1\nkey f2\n";
    // Each picture is taken before the Tools steps are tried on that window, so it shows the
    // untouched bar, while the trace tells whether the steps had any effect.
    std::vector<gdi::Surface> screens =
        RunAndRead(device,
                   SearchByTyping("zed") + TapList(100, 20) + Shot(device, "viewer.png") + tryTools + "button edit\n" +
                       Shot(device, "editor.png") + tryTools + Tap(screen::InputPanelButton) + Shot(device, "editor-keyboard.png") +
                       "button cancel\n",
                   {"viewer.png", "editor.png", "editor-keyboard.png"});
    for (size_t index : {0, 1}) {
        EXPECT_EQ(screens[index].At(2, BarTop + 4), BarGround) << index;
        EXPECT_EQ(LabelPixels(screens[index]), 0) << index;
    }
    // The same pixel is read before and after the tap on the input panel button, so the pair shows
    // that this tap, and nothing earlier, raised the keyboard.
    EXPECT_NE(screens[1].At(0, 214), InputPanelGround);
    EXPECT_EQ(screens[2].At(0, 214), InputPanelGround) << "the bar's input panel button raises the keyboard";
    EXPECT_EQ(Displays(device), std::vector<std::string>{"poom display contact " + std::to_string(items[0].oid)});
    for (const std::string& line : DialogLines(device))
        EXPECT_EQ(line.find("About"), std::string::npos) << "no About box over the viewer or the editor: " << line;
    KeepOnFailure(device, "viewer.png");
    KeepOnFailure(device, "editor.png");
}

TEST(MenusAndDialogs, TheLeftSoftKeyOpensToolsAndTheArrowsAndReturnChooseAbout) {
    DeviceFolder device;
    // With a single item in the menu, Down and Up must both leave "About" chosen, or Return would
    // not open the box.
    std::vector<gdi::Surface> screens =
        RunAndRead(device, "key f1\n" + Shot(device, "menu.png") + "key down\nkey up\nkey return\nbutton ok\n",
                   {"menu.png"});
    EXPECT_EQ(screens[0].At(10, 282), Highlight) << "\"About\" is highlighted";
    EXPECT_EQ(DialogLines(device), AboutOpenedAndClosed);
    KeepOnFailure(device, "menu.png");
}

TEST(MenusAndDialogs, EscapeClosesTheOpenMenuAndNothingElse) {
    DeviceFolder device;
    // The menu is opened once by tap and once by key, with Escape after each. The last round then
    // opens About, to show that Escape left the program running and its menu usable.
    const std::string script = Shot(device, "start.png") + ToolsButton + Shot(device, "open.png") + "key escape\n" +
                               Shot(device, "closed.png") + "key f1\nkey escape\n" + Shot(device, "closed-again.png") +
                               ToolsButton + AboutItem + "button ok\n";
    std::vector<gdi::Surface> screens =
        RunAndRead(device, script, {"start.png", "open.png", "closed.png", "closed-again.png"});
    // Without this check, a menu that never opened would pass the two comparisons that follow.
    EXPECT_GT(DifferentPixels(screens[0], screens[1]), 0) << "the menu showed";
    EXPECT_EQ(DifferentPixels(screens[0], screens[2]), 0) << "Escape took it away";
    EXPECT_EQ(DifferentPixels(screens[0], screens[3]), 0) << "also when the soft key opened it";
    EXPECT_EQ(DialogLines(device), AboutOpenedAndClosed) << "the program still answers its menu";
    KeepOnFailure(device, "closed.png");
    KeepOnFailure(device, "closed-again.png");
}

}  // namespace
}  // namespace ppc::testing
