// The order of two programs' windows on the device's screen when a program
// claims the front for a window it has not committed yet, and the other
// program raises a window of its own before that commit comes.
#include <gtest/gtest.h>

#include <filesystem>

#include "display/display.h"
#include "screenshots.h"
#include "shell_device_test.h"

namespace ppc::testing {
namespace {

using display::LayerPart;
using display::ScreenRectangle;

constexpr uint32_t Red = 0x0000C8, Green = 0x00A000, Blue = 0xC80000;

// A program of the test's own on the shared screen: it only commits layers and claims the front.
struct Program {
    std::unique_ptr<display::Display> display;
    gdi::Surface layer{display::ScreenWidth, display::ScreenHeight, 0xFFFFFF};
    std::vector<LayerPart> parts;

    display::SharedScreen& Shared() { return *display->Shared(); }
    // Paints a window into the layer and commits the layer with it on top.
    void Commit(uint64_t window, ScreenRectangle rectangle, uint32_t colour) {
        for (int y = rectangle.top; y < rectangle.bottom; ++y)
            for (int x = rectangle.left; x < rectangle.right; ++x) layer.Set(x, y, colour);
        LayerPart part;
        part.window = window;
        part.rectangle = rectangle;
        parts.push_back(part);
        Shared().PresentLayer(layer, parts);
    }
};

class WindowOrder : public ShellDeviceTest {
protected:
    Program Join() {
        Program program;
        std::string error;
        program.display = display::JoinDeviceScreen(false, StartInstalledShell, &error);
        EXPECT_TRUE(program.display) << error;
        return program;
    }
    // What the screen shows once it has taken everything `program` sent.
    gdi::Surface Snap(Program& program, const std::string& name) {
        const std::filesystem::path file = root.parent_path() / (root.filename().string() + "-" + name + ".png");
        std::string why;
        EXPECT_TRUE(program.Shared().Snap(file.string(), &why)) << why;
        gdi::Surface screen = ReadScreenshot(file);
        KeepOnFailure(file, name);
        std::filesystem::remove(file);
        return screen;
    }
};

TEST_F(WindowOrder, AWindowRaisedByAnotherProgramBeforeAClaimedWindowIsCommittedStaysAboveIt) {
    constexpr ScreenRectangle FirstPlace{0, 26, 160, 200}, BetweenPlace{40, 60, 200, 240}, AbovePlace{80, 100, 240, 280};
    Program first = Join(), second = Join();
    ASSERT_TRUE(first.display && second.display);
    first.Commit(0xA1, FirstPlace, Red);
    first.Shared().ClaimForeground(0xA1);
    Snap(first, "first-alone");
    // The second program claims the front for its window, then is slow to commit it.
    second.Shared().ClaimForeground(0xB1);
    Snap(second, "claimed");
    // Meanwhile the first program raises a new window of its own and commits it.
    first.Shared().ClaimForeground(0xA2);
    first.Commit(0xA2, AbovePlace, Green);
    Snap(first, "raised");
    second.Commit(0xB1, BetweenPlace, Blue);
    const gdi::Surface screen = Snap(second, "committed-late");
    EXPECT_EQ(screen.At(10, 40), Red) << "the first window alone";
    EXPECT_EQ(screen.At(50, 70), Blue) << "the late window over the first";
    EXPECT_EQ(screen.At(100, 150), Green) << "the window raised after the claim over both";
    EXPECT_EQ(screen.At(190, 230), Green) << "the window raised after the claim over the late one";
}

}  // namespace
}  // namespace ppc::testing
