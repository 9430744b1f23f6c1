// vesperon as a user meets it: the screen it shows, its keys, its About box
// and its single instance.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>

#include "display/display.h"
#include "program_run.h"

namespace ppc::testing {
namespace {

const std::string Program = VESPERON_PATH;

constexpr uint32_t BannerGround = Colour(212, 222, 244);
constexpr uint32_t BannerPen = Colour(120, 149, 202);
constexpr uint32_t DateColour = Colour(103, 116, 148);
constexpr uint32_t FrameDark = Colour(84, 112, 164);
constexpr int Top = 26;  // the main window starts below the navigation bar

// The bottom row of the tab picture, read from its BMP file (24 bits, bottom-up).
std::vector<uint32_t> TabPictureBottomRow() {
    std::ifstream file(SEARCH_TAB_BMP, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto dword = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    uint32_t offset = dword(10);
    int32_t height = int32_t(dword(22));
    size_t stride = (45 * 3 + 3) & ~size_t(3);
    size_t row = height > 0 ? 0 : size_t(-height - 1);  // bottom-up files keep the bottom row first
    std::vector<uint32_t> pixels;
    for (int x = 0; x < 45; ++x) {
        size_t at = offset + row * stride + size_t(x) * 3;
        pixels.push_back(Colour(bytes[at + 2], bytes[at + 1], bytes[at]));
    }
    return pixels;
}

gdi::Surface Snap(const DeviceFolder& device, const std::string& name, const std::string& before = {}) {
    std::filesystem::path shot = device.Path(name);
    ProgramRun run = RunProgram(Program, device.Environment(before + "snap " + shot.string() + "\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::string error;
    auto image = display::ReadPng(shot.string(), &error);
    EXPECT_TRUE(image) << error;
    return image ? *image : gdi::Surface(240, 320);
}

void KeepOnFailure(const DeviceFolder& device, const std::string& name) {
    if (!::testing::Test::HasFailure()) return;
    std::filesystem::path kept = std::filesystem::current_path() / ("actual-" + name);
    std::filesystem::copy_file(device.Path(name), kept, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "the actual screen is kept in " << kept;
}

TEST(Vesperon, BannerRowTwentySevenAndTheFrameBelowIt) {
    DeviceFolder device;
    gdi::Surface screen = Snap(device, "banner.png");
    const int row = Top + 27;
    EXPECT_EQ(screen.At(0, row), BannerGround) << "x 0 keeps the ground";
    for (int x = 1; x <= 194; ++x) EXPECT_EQ(screen.At(x, row), BannerPen) << "x " << x;
    std::vector<uint32_t> tab = TabPictureBottomRow();
    for (int x = 195; x <= 237; ++x) EXPECT_EQ(screen.At(x, row), tab[size_t(x - 195)]) << "x " << x;
    EXPECT_EQ(screen.At(238, row), BannerPen);
    EXPECT_EQ(screen.At(239, row), tab[44]);

    // Below the banner: a light line at the left, right and bottom edges around a dark field.
    const int bottom = 293;  // the last row above the menu bar
    for (int y : {Top + 28, 150, bottom - 1}) {
        EXPECT_EQ(screen.At(0, y), BannerGround) << "y " << y;
        EXPECT_EQ(screen.At(1, y), FrameDark) << "y " << y;
        EXPECT_EQ(screen.At(238, y), FrameDark) << "y " << y;
        EXPECT_EQ(screen.At(239, y), BannerGround) << "y " << y;
    }
    for (int x : {0, 1, 120, 239}) EXPECT_EQ(screen.At(x, bottom), BannerGround) << "x " << x;
    KeepOnFailure(device, "banner.png");
}

TEST(Vesperon, TheDateIsDrawnInItsColourLeftOfTheTab) {
    DeviceFolder device;
    gdi::Surface screen = Snap(device, "date.png");
    int textPixels = 0;
    for (int y = Top; y < Top + 27; ++y)
        for (int x = 0; x < 195; ++x) {
            uint32_t pixel = screen.At(x, y);
            if (pixel == DateColour) {
                ++textPixels;
                EXPECT_GE(x, 4);
                EXPECT_GE(y, Top + 8);
            } else {
                EXPECT_EQ(pixel, BannerGround) << "at " << x << ", " << y << ": only ground and text";
            }
        }
    EXPECT_GT(textPixels, 150) << "\"Wednesday, December 16, 2026\" leaves many pixels";
    KeepOnFailure(device, "date.png");
}

TEST(Vesperon, ControlQEndsTheProgramWithCodeZero) {
    DeviceFolder device;
    ProgramRun run = RunProgram(Program, device.Environment("key ctrl+q\nkey ctrl+a\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines = device.TraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0");
    for (const std::string& line : lines) EXPECT_EQ(line.find("dialog open"), std::string::npos) << "Ctrl+A after Ctrl+Q";
}

TEST(Vesperon, TheAboutBoxClosesOnlyOnOk) {
    DeviceFolder device;
    std::filesystem::path shot = device.Path("about.png");
    ProgramRun run = RunProgram(Program, device.Environment("key ctrl+a\nkey escape\nsnap " + shot.string() +
                                                     "\nbutton ok\nkey ctrl+q\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines = device.TraceLines();
    std::vector<std::string> dialogLines;
    for (const std::string& line : lines)
        if (line.rfind("dialog", 0) == 0 || line.rfind("sip", 0) == 0) dialogLines.push_back(line);
    std::vector<std::string> expected{"dialog open \"About Vesperon\"", "dialog close \"About Vesperon\" 1"};
    EXPECT_EQ(dialogLines, expected);
    std::string error;
    auto screen = display::ReadPng(shot.string(), &error);
    ASSERT_TRUE(screen) << error;
    // Still open after Escape: the box fills the screen below the navigation bar with white.
    EXPECT_EQ(screen->At(120, 120), Colour(255, 255, 255));
    EXPECT_EQ(screen->At(120, 280), Colour(255, 255, 255));
}

TEST(Vesperon, TheToolsMenuOpensTheAboutBox) {
    DeviceFolder device;
    // The "Tools" button at the menu bar's left; its one item just above the bar.
    ProgramRun run = RunProgram(Program, device.Environment("tap 20 307\ntap 30 282\nbutton ok\nkey ctrl+q\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(WaitForTrace(device, "dialog close \"About Vesperon\" 1"));
}

TEST(Vesperon, ASecondStartRaisesTheFirstAndEnds) {
    DeviceFolder device;
    pid_t first = Start(Program, device.Environment());
    ASSERT_TRUE(WaitForTrace(device, "foreground \"VESPERON\" \"Vesperon Solution\""));
    ProgramRun second = RunProgram(Program, device.Environment());
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(WaitForTrace(device, "foreground \"VESPERON\" \"Vesperon Solution\"", 2)) << "the first came forward";
    EXPECT_EQ(Stop(first), 0) << "SIGTERM closes it as the shell does";
    std::vector<std::string> lines = device.TraceLines();
    std::vector<std::string> expected{"start vesperon", "foreground \"VESPERON\" \"Vesperon Solution\"", "start vesperon",
                                      "exit 0", "foreground \"VESPERON\" \"Vesperon Solution\"", "exit 0"};
    // The second process's exit and the first's foreground may come in either order.
    ASSERT_EQ(lines.size(), expected.size());
    std::sort(lines.begin() + 2, lines.end() - 1);
    std::sort(expected.begin() + 2, expected.end() - 1);
    EXPECT_EQ(lines, expected);
}

TEST(Vesperon, ASecondStartBringsAnOpenAboutBoxForward) {
    DeviceFolder device;
    pid_t first = Start(Program, device.Environment("key ctrl+a\nwait 20000\n"));
    ASSERT_TRUE(WaitForTrace(device, "foreground \"Dialog\" \"About Vesperon\""));
    ProgramRun second = RunProgram(Program, device.Environment());
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(WaitForTrace(device, "foreground \"Dialog\" \"About Vesperon\"", 2))
        << "the box that the first window owns comes forward with it";
    EXPECT_EQ(Stop(first), 0);
}

TEST(Vesperon, AProgramThatWasKilledIsNotFoundAgain) {
    DeviceFolder device;
    pid_t first = Start(Program, device.Environment());
    ASSERT_TRUE(WaitForTrace(device, "foreground \"VESPERON\""));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ProgramRun second = RunProgram(Program, device.Environment("key ctrl+q\n"));
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    std::vector<std::string> lines = device.TraceLines();
    std::vector<std::string> expected{"start vesperon", "foreground \"VESPERON\" \"Vesperon Solution\"", "start vesperon",
                                      "foreground \"VESPERON\" \"Vesperon Solution\"", "exit 0"};
    EXPECT_EQ(lines, expected) << "the second started its own window instead of raising a dead one";
}

TEST(Vesperon, AMalformedScriptLineStopsTheProgramAndNamesTheLine) {
    DeviceFolder device;
    ProgramRun run = RunProgram(Program, device.Environment("key ctrl+a\ntapp 1 2\n"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors, "vesperon: script line 2: unknown command \"tapp\"\n");
}

TEST(Vesperon, ADeviceRootThatCannotBeCreatedIsAClearError) {
    DeviceFolder device;
    std::filesystem::create_directories(device.root.parent_path());
    std::ofstream(device.Path("file")) << "not a folder";
    auto environment = device.Environment();
    environment["PPC_ROOT"] = (device.Path("file") / "device").string();
    ProgramRun run = RunProgram(Program, environment);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("file"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace ppc::testing
