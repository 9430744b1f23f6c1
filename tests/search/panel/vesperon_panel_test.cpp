// The search panel as the user sees it in vesperon: its screen, pixel by
// pixel, the scope row's taps, the query box with the input panel, and the
// options dialog with its title band.
#include <gtest/gtest.h>

#include <fstream>

#include "program.h"
#include "screen_positions.h"
#include "screenshots.h"

namespace ppc::testing {
namespace {

const std::string Program = VESPERON_PATH;

constexpr uint32_t Ground = Colour(162, 181, 217);
constexpr uint32_t Frame = Colour(84, 112, 164);
constexpr uint32_t White = Colour(255, 255, 255);
constexpr int PanelX = screen::Panel.x, PanelY = screen::Panel.y;

using Pixels = std::vector<uint32_t>;

// A 19 x 19 picture from its file in vesperon's resources.
Pixels ReadPicture(const std::string& name) {
    const Picture picture = ReadBitmapFile(std::string(PANEL_PICTURES) + "/" + name);
    EXPECT_EQ(picture.width, 19) << name;
    EXPECT_EQ(picture.height, 19) << name;
    return picture.pixels;
}

// The pixels at panel point (x, y), 19 x 19.
Pixels Shown(const gdi::Surface& screen, int x, int y) {
    Pixels pixels;
    for (int row = 0; row < 19; ++row)
        for (int column = 0; column < 19; ++column)
            pixels.push_back(screen.At(PanelX + x + column, PanelY + y + row));
    return pixels;
}

uint32_t At(const gdi::Surface& screen, int x, int y) { return screen.At(PanelX + x, PanelY + y); }

TEST(VesperonPanel, StartScreenPixelByPixel) {
    DeviceFolder device;
    gdi::Surface screen = RunAndRead(Program, device, Shot(device, "start.png"), {"start.png"})[0];

    // Ground around the query row and below the separator.
    for (auto [x, y] : {std::pair{0, 0}, {235, 0}, {2, 15}, {50, 15}, {191, 15}, {212, 15}, {0, 27}, {100, 49},
                        {1, 50}, {234, 50}, {235, 50}, {100, 51}, {100, 53}, {0, 237}, {235, 237}})
        EXPECT_EQ(At(screen, x, y), Ground) << "ground at " << x << ", " << y;

    // The query box frame: rows 7 and 23 from x 53 to 188, columns 52 and 189
    // from y 8 to 22; its four corners keep the ground.
    for (int x = 53; x <= 188; ++x) {
        EXPECT_EQ(At(screen, x, 7), Frame) << "top, x " << x;
        EXPECT_EQ(At(screen, x, 23), Frame) << "bottom, x " << x;
    }
    for (int y = 8; y <= 22; ++y) {
        EXPECT_EQ(At(screen, 52, y), Frame) << "left, y " << y;
        EXPECT_EQ(At(screen, 189, y), Frame) << "right, y " << y;
    }
    for (auto [x, y] : {std::pair{52, 7}, {189, 7}, {52, 23}, {189, 23}, {51, 15}, {190, 15}, {120, 6}, {120, 24}})
        EXPECT_EQ(At(screen, x, y), Ground) << "outside the frame at " << x << ", " << y;
    // The white field and the empty query box inside it.
    for (int y = 8; y <= 22; ++y)
        for (int x = 53; x <= 188; ++x) EXPECT_EQ(At(screen, x, y), White) << "field at " << x << ", " << y;

    // The separator under the scope row: row 50 from x 2 to 233.
    for (int x = 2; x <= 233; ++x) EXPECT_EQ(At(screen, x, 50), Frame) << "separator, x " << x;
    // The scope row's separators: columns 95 and 209, strip rows 2 to 16.
    for (int column : {95, 209}) {
        for (int y = 30; y <= 44; ++y) EXPECT_EQ(At(screen, column, y), Frame) << column << ", " << y;
        EXPECT_EQ(At(screen, column, 29), Ground);
        EXPECT_EQ(At(screen, column, 45), Ground);
    }

    // Buttons, and the start state: three boxes checked, contains selected.
    EXPECT_EQ(Shown(screen, 193, 6), ReadPicture("panel_search.bmp"));
    EXPECT_EQ(Shown(screen, 214, 6), ReadPicture("panel_clear.bmp"));
    EXPECT_EQ(Shown(screen, 30, 28), ReadPicture("panel_calendar_on.bmp"));
    EXPECT_EQ(Shown(screen, 51, 28), ReadPicture("panel_contacts_on.bmp"));
    EXPECT_EQ(Shown(screen, 72, 28), ReadPicture("panel_tasks_on.bmp"));
    EXPECT_EQ(Shown(screen, 165, 28), ReadPicture("panel_begins_off.bmp"));
    EXPECT_EQ(Shown(screen, 186, 28), ReadPicture("panel_contains_on.bmp"));
    EXPECT_EQ(Shown(screen, 214, 28), ReadPicture("panel_options.bmp"));

    // The labels are drawn in their colour inside their rectangles.
    int labelPixels = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 52; ++x) labelPixels += At(screen, x, y) == Colour(0, 60, 123);
    EXPECT_GT(labelPixels, 30) << "\"Search :\"";
    KeepOnFailure(device.Path("start.png"), "panel-start");
}

TEST(VesperonPanel, TappingACheckBoxChangesOnlyItsPictureAndTappingAgainRestoresIt) {
    DeviceFolder device;
    const int y = PanelY + 37;
    std::vector<gdi::Surface> screens =
        RunAndRead(Program, device,
            Shot(device, "before.png") + "tap " + std::to_string(PanelX + 40) + " " + std::to_string(y) + "\n" +
                Shot(device, "unchecked.png") + "tap " + std::to_string(PanelX + 175) + " " + std::to_string(y) + "\n" +
                Shot(device, "begins.png") + "tap " + std::to_string(PanelX + 40) + " " + std::to_string(y) + "\n" +
                Shot(device, "again.png"),
            {"before.png", "unchecked.png", "begins.png", "again.png"});
    EXPECT_EQ(Shown(screens[1], 30, 28), ReadPicture("panel_calendar_off.bmp"));
    for (int row = 0; row < 320; ++row)
        for (int column = 0; column < 240; ++column) {
            bool inside = column >= PanelX + 30 && column < PanelX + 49 && row >= PanelY + 28 && row < PanelY + 47;
            if (!inside) {
                ASSERT_EQ(screens[1].At(column, row), screens[0].At(column, row)) << column << ", " << row;
            }
        }
    EXPECT_EQ(Shown(screens[2], 165, 28), ReadPicture("panel_begins_on.bmp"));
    EXPECT_EQ(Shown(screens[2], 186, 28), ReadPicture("panel_contains_off.bmp"));
    EXPECT_EQ(Shown(screens[3], 30, 28), ReadPicture("panel_calendar_on.bmp"));
    KeepOnFailure(device.Path("unchecked.png"), "panel-unchecked");
}

TEST(VesperonPanel, QueryBoxTakesTypingWithTheInputPanelAndATapOutsideLowersItFirst) {
    DeviceFolder device;
    std::string script = "tap " + std::to_string(PanelX + 100) + " " + std::to_string(PanelY + 15) + "\n" +
                         "type find me\n" + Shot(device, "typed.png") + "tap " + std::to_string(PanelX + 220) + " " +
                         std::to_string(PanelY + 40) + "\n" + Shot(device, "dialog.png") + "button ok\n";
    std::vector<gdi::Surface> screens = RunAndRead(Program, device, script, {"typed.png", "dialog.png"});

    std::vector<std::string> events;
    for (const std::string& line : device.TraceLines())
        if (line.rfind("sip", 0) == 0 || line.rfind("dialog", 0) == 0) events.push_back(line);
    std::vector<std::string> expected{"sip on", "sip off", "dialog open \"Dialog\"", "dialog close \"Dialog\" 1"};
    EXPECT_EQ(events, expected);

    int ink = 0;
    for (int y = 8; y <= 22; ++y)
        for (int x = 55; x <= 188; ++x) ink += At(screens[0], x, y) != White;
    EXPECT_GT(ink, 20) << "the typed text shows in the query box";
    KeepOnFailure(device.Path("typed.png"), "panel-typed");

    // The dialog's title band under the navigation bar: 23 rows of its colour
    // with the title in blue, then a black line.
    const gdi::Surface& dialog = screens[1];
    const int top = 26;
    int title = 0;
    for (int y = top; y < top + 23; ++y)
        for (int x = 0; x < 240; ++x) {
            uint32_t pixel = dialog.At(x, y);
            if (pixel == Colour(209, 218, 239)) continue;
            ++title;
            EXPECT_TRUE(x >= 4 && y >= top + 5) << "only the title marks the band, at " << x << ", " << y;
        }
    int blue = 0;
    for (int y = top; y < top + 23; ++y)
        for (int x = 0; x < 240; ++x) blue += dialog.At(x, y) == Colour(0, 0, 156);
    EXPECT_GT(blue, 40);
    EXPECT_GT(title, blue - 1);
    for (int x = 0; x < 240; ++x) EXPECT_EQ(dialog.At(x, top + 23), Colour(0, 0, 0)) << "line, x " << x;
    KeepOnFailure(device.Path("dialog.png"), "panel-dialog");
}

}  // namespace
}  // namespace ppc::testing
