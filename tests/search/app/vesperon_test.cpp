// vesperon as a user meets it: the screen it shows, its keys, its About box
// and its single instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "program.h"
#include "screenshots.h"

namespace ppc::testing {
namespace {

const std::string Program = VESPERON_PATH;

// Colours are in the 0x00BBGGRR order that screenshots are read in, so At() can be compared with
// them directly: this one is 0x00F4DED4.
constexpr uint32_t BannerGround = Colour(212, 222, 244);
constexpr uint32_t BannerPen = Colour(120, 149, 202);
constexpr uint32_t DateColour = Colour(103, 116, 148);
constexpr uint32_t FrameDark = Colour(84, 112, 164);
constexpr int Top = 26;  // the main window starts below the navigation bar

// The bottom row of the tab picture, as its BMP file holds it.
std::vector<uint32_t> TabPictureBottomRow() {
    // The pixels run row by row from the top, so the last `width` of them are the bottom row. A
    // picture without rows gives an empty result.
    const Picture tab = ReadBitmapFile(SEARCH_TAB_BMP);
    if (tab.height == 0) return {};
    return std::vector<uint32_t>(tab.pixels.end() - tab.width, tab.pixels.end());
}

// Runs the program once on this device and returns the screen it saved. The snap line is appended
// directly to `before`, so a `before` that isn't empty must end with a newline. What the run
// leaves in the device folder is there for the next call with the same device.
gdi::Surface Snap(const DeviceFolder& device, const std::string& name, const std::string& before = {}) {
    std::filesystem::path shot = device.Path(name);
    ProgramRun run = RunProgram(Program, {}, device.Environment(before + "snap " + shot.string() + "\n"));
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so can't be used in
    // a function that returns a surface.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return ReadScreenshot(shot);
}

// The glyph files in the device's runtime folder.
std::vector<std::filesystem::path> GlyphFiles(const DeviceFolder& device) {
    // Looks exactly one level down, in each folder under the runtime base, for names that begin
    // with "glyphs-". Directory iteration has no fixed order, so the result is sorted.
    std::vector<std::filesystem::path> files;
    for (const auto& folder : std::filesystem::directory_iterator(device.RuntimeBase()))
        for (const auto& file : std::filesystem::directory_iterator(folder.path()))
            if (file.path().filename().string().rfind("glyphs-", 0) == 0) files.push_back(file.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A start draws its text from the glyphs the last program kept, pixel for
// pixel as it rendered them; kept glyphs that are damaged are rendered again
// and kept anew.
TEST(Vesperon, TextFromKeptGlyphsIsTheTextRenderedAnew) {
    // Every start in this test shares this one device, since the glyph files must outlive the
    // program that wrote them. The first picture is the reference for all later ones.
    DeviceFolder device;
    const gdi::Surface rendered = Snap(device, "rendered.png");
    const std::vector<std::filesystem::path> kept = GlyphFiles(device);
    ASSERT_FALSE(kept.empty()) << "the first start keeps its glyphs";
    const gdi::Surface fromKept = Snap(device, "kept.png");
    EXPECT_EQ(fromKept.pixels, rendered.pixels) << "drawn from the kept glyphs";
    if (fromKept.pixels != rendered.pixels) KeepOnFailure(device.Path("kept.png"), "text-from-kept-glyphs");

    // The undamaged bytes are read before anything is overwritten. Each round makes its damage
    // from them, not from what the round before left, and they are also what the files must hold
    // again afterwards.
    std::vector<std::string> whole;
    for (const auto& file : kept) whole.push_back(ReadWholeFile(file));
    struct Damage {
        const char* what;
        std::function<std::string(const std::string&)> made;
    };
    const Damage damages[] = {
        {"cut in half", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"ink other than 0 and 1", [](std::string bytes) {
             // Changes ones to sevens in the last 40 bytes only, or in the whole file if it is
             // shorter; the minimum keeps the start of the range inside the string. The length
             // stays the same, so this damage shows only in the values, unlike the other two.
             std::replace(bytes.end() - std::min<ptrdiff_t>(40, ptrdiff_t(bytes.size())), bytes.end(), '\1', '\7');
             return bytes;
         }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    for (const Damage& damage : damages) {
        // The temporary stream empties the file, writes it and closes it at the end of the
        // statement, so the damaged bytes are on disk before the next start reads them.
        for (size_t index = 0; index < kept.size(); ++index) std::ofstream(kept[index]) << damage.made(whole[index]);
        const gdi::Surface again = Snap(device, "damaged.png");
        EXPECT_EQ(again.pixels, rendered.pixels) << damage.what;
        // Each round writes damaged.png again, so a wrong picture has to be kept here, before the
        // next round replaces it.
        if (again.pixels != rendered.pixels) KeepOnFailure(device.Path("damaged.png"), "text-from-damaged-glyphs");
        for (size_t index = 0; index < kept.size(); ++index)
            EXPECT_EQ(ReadWholeFile(kept[index]), whole[index]) << damage.what << ": kept anew";
    }
}

TEST(Vesperon, BannerRowTwentySevenAndTheFrameBelowIt) {
    DeviceFolder device;
    gdi::Surface screen = Snap(device, "banner.png");
    // Rows here count from the top of the screen: banner row 27 is screen row 26 + 27 = 53.
    const int row = Top + 27;
    EXPECT_EQ(screen.At(0, row), BannerGround) << "x 0 keeps the ground";
    for (int x = 1; x <= 194; ++x) EXPECT_EQ(screen.At(x, row), BannerPen) << "x " << x;
    std::vector<uint32_t> tab = TabPictureBottomRow();
    // The tab picture starts at x 195, so x 195 to 237 show its columns 0 to 42. Column 43, at x
    // 238, is covered by the pen colour, and column 44 shows again at x 239.
    for (int x = 195; x <= 237; ++x) EXPECT_EQ(screen.At(x, row), tab[size_t(x - 195)]) << "x " << x;
    EXPECT_EQ(screen.At(238, row), BannerPen);
    EXPECT_EQ(screen.At(239, row), tab[44]);

    // Below the banner: a light line at the left, right and bottom edges around a dark field.
    const int bottom = 293;  // the last row above the menu bar
    // Rows 54, 150 and 292 are the first, a middle and the last row with dark pixels at x 1 and
    // 238. Row 293 is the light bottom line across the full width and is checked separately below.
    for (int y : {Top + 28, 150, bottom - 1}) {
        EXPECT_EQ(screen.At(0, y), BannerGround) << "y " << y;
        EXPECT_EQ(screen.At(1, y), FrameDark) << "y " << y;
        EXPECT_EQ(screen.At(238, y), FrameDark) << "y " << y;
        EXPECT_EQ(screen.At(239, y), BannerGround) << "y " << y;
    }
    for (int x : {0, 1, 120, 239}) EXPECT_EQ(screen.At(x, bottom), BannerGround) << "x " << x;
    KeepOnFailure(device.Path("banner.png"), "banner");
}

TEST(Vesperon, TheDateIsDrawnInItsColourLeftOfTheTab) {
    DeviceFolder device;
    gdi::Surface screen = Snap(device, "date.png");
    int textPixels = 0;
    // Covers screen rows 26 to 52 and x 0 to 194, which stops short of the pen line in row 53 and
    // of the tab at x 195. Each pixel must be exactly the ground or the date colour, so text with
    // blended edges would fail.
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
    // Without this lower bound an empty banner would pass, since the loop accepts ground
    // everywhere. The date can be named because the device runs with a fixed clock.
    EXPECT_GT(textPixels, 150) << "\"Wednesday, December 16, 2026\" leaves many pixels";
    KeepOnFailure(device.Path("date.png"), "date");
}

TEST(Vesperon, ControlQEndsTheProgramWithCodeZero) {
    DeviceFolder device;
    ProgramRun run = RunProgram(Program, {}, device.Environment("key ctrl+q\nkey ctrl+a\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines = device.TraceLines();
    // Stops the test here if there is no trace, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0");
    for (const std::string& line : lines) EXPECT_EQ(line.find("dialog open"), std::string::npos) << "Ctrl+A after Ctrl+Q";
}

TEST(Vesperon, TheAboutBoxClosesOnlyOnOk) {
    DeviceFolder device;
    std::filesystem::path shot = device.Path("about.png");
    // The script's order is the test: Escape comes while the box is open, the picture is taken
    // after it, and only then is OK pressed. Ctrl+Q ends the program once the box has gone.
    ProgramRun run = RunProgram(Program, {}, device.Environment("key ctrl+a\nkey escape\nsnap " + shot.string() +
                                                     "\nbutton ok\nkey ctrl+q\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines = device.TraceLines();
    std::vector<std::string> dialogLines;
    // Lines that begin with "sip" are collected too, although none is expected, so a single one of
    // them makes the comparison fail. The 1 in the close line is IDOK.
    for (const std::string& line : lines)
        if (line.rfind("dialog", 0) == 0 || line.rfind("sip", 0) == 0) dialogLines.push_back(line);
    std::vector<std::string> expected{"dialog open \"About Vesperon\"", "dialog close \"About Vesperon\" 1"};
    EXPECT_EQ(dialogLines, expected);
    const gdi::Surface screen = ReadScreenshot(shot);
    // Still open after Escape: the box fills the screen below the navigation bar with white.
    EXPECT_EQ(screen.At(120, 120), Colour(255, 255, 255));
    EXPECT_EQ(screen.At(120, 280), Colour(255, 255, 255));
}

TEST(Vesperon, TheToolsMenuOpensTheAboutBox) {
    DeviceFolder device;
    // The "Tools" button at the menu bar's left; its one item just above the bar.
    ProgramRun run = RunProgram(Program, {}, device.Environment("tap 20 307\ntap 30 282\nbutton ok\nkey ctrl+q\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(WaitForTrace(device, "dialog close \"About Vesperon\" 1"));
}

// SDL2, and the display and sound libraries it brings, load only when a
// window opens: a headless start maps none of them.
TEST(Vesperon, OnlyAWindowLoadsSdl) {
    struct Case {
        const char* display;
        bool loadsSdl;
    };
    // The window case also proves that the searched text does appear when SDL is loaded; without
    // it, finding nothing in the headless case would mean little.
    static constexpr Case Cases[] = {{"headless", false}, {"window", true}};
    for (const Case& c : Cases) {
        DeviceFolder device;
        Variables variables = device.Environment("key ctrl+q\n");
        variables["PPC_DISPLAY"] = c.display;
        variables["SDL_VIDEODRIVER"] = "dummy";  // a window that shows nowhere
        // The loader writes these lines to standard error, so run.errors is full of them even when
        // the run succeeds.
        variables["LD_DEBUG"] = "files";          // the loader names each library it maps
        ProgramRun run = RunProgram(Program, {}, variables);
        EXPECT_EQ(run.exitCode, 0) << c.display;
        EXPECT_EQ(run.errors.find("file=libSDL2") != std::string::npos, c.loadsSdl) << c.display;
    }
}

TEST(Vesperon, ASecondStartRaisesTheFirstAndEnds) {
    DeviceFolder device;
    StartedProgram first(Program, {}, device.Environment());
    // The second start must not begin before the first has its window, or there would be nothing
    // to raise and either process could become the first.
    ASSERT_TRUE(WaitForTrace(device, "foreground \"VESPERON\" \"Vesperon Solution\""));
    ProgramRun second = RunProgram(Program, {}, device.Environment());
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(WaitForTrace(device, "foreground \"VESPERON\" \"Vesperon Solution\"", 2)) << "the first came forward";
    EXPECT_EQ(first.Stop(), 0) << "SIGTERM closes it as the shell does";
    // Read only after Stop has waited for the first process, so that its closing "exit 0" is
    // already in the trace.
    std::vector<std::string> lines = device.TraceLines();
    std::vector<std::string> expected{"start vesperon", "foreground \"VESPERON\" \"Vesperon Solution\"", "start vesperon",
                                      "exit 0", "foreground \"VESPERON\" \"Vesperon Solution\"", "exit 0"};
    // The second process's exit and the first's foreground may come in either order.
    ASSERT_EQ(lines.size(), expected.size());
    // Sorts entries 2 to 4 in both lists, which leaves the first two lines and the final exit in
    // their fixed places. The size check above must come first, since these iterators need at
    // least three lines.
    std::sort(lines.begin() + 2, lines.end() - 1);
    std::sort(expected.begin() + 2, expected.end() - 1);
    EXPECT_EQ(lines, expected);
}

TEST(Vesperon, ASecondStartBringsAnOpenAboutBoxForward) {
    DeviceFolder device;
    // The script opens the box and then waits without answering it, so the box is still open when
    // the second program starts.
    StartedProgram first(Program, {}, device.Environment("key ctrl+a\nwait 20000\n"));
    ASSERT_TRUE(WaitForTrace(device, "foreground \"Dialog\" \"About Vesperon\""));
    ProgramRun second = RunProgram(Program, {}, device.Environment());
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(WaitForTrace(device, "foreground \"Dialog\" \"About Vesperon\"", 2))
        << "the box that the first window owns comes forward with it";
    // The first program must end with code 0 on SIGTERM even while its About box is open.
    EXPECT_EQ(first.Stop(), 0);
}

TEST(Vesperon, AProgramThatWasKilledIsNotFoundAgain) {
    DeviceFolder device;
    StartedProgram first(Program, {}, device.Environment());
    ASSERT_TRUE(WaitForTrace(device, "foreground \"VESPERON\""));
    first.Kill();
    // This start becomes a running program of its own, so it needs Ctrl+Q to end, unlike a second
    // start that finds a living first one and ends by itself.
    ProgramRun second = RunProgram(Program, {}, device.Environment("key ctrl+q\n"));
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    std::vector<std::string> lines = device.TraceLines();
    // The killed process leaves no exit line, so the only "exit 0" belongs to the second. The full
    // comparison also shows that the second brought its own window to the foreground.
    std::vector<std::string> expected{"start vesperon", "foreground \"VESPERON\" \"Vesperon Solution\"", "start vesperon",
                                      "foreground \"VESPERON\" \"Vesperon Solution\"", "exit 0"};
    EXPECT_EQ(lines, expected) << "the second started its own window instead of raising a dead one";
}

TEST(Vesperon, AMalformedScriptLineStopsTheProgramAndNamesTheLine) {
    DeviceFolder device;
    ProgramRun run = RunProgram(Program, {}, device.Environment("key ctrl+a\ntapp 1 2\n"));
    EXPECT_EQ(run.exitCode, 2);
    // Compares all of standard error, so nothing else may be written there. Script lines count
    // from 1: "tapp" stands on the second.
    EXPECT_EQ(run.errors, "vesperon: script line 2: unknown command \"tapp\"\n");
}

TEST(Vesperon, ADeviceRootThatCannotBeCreatedIsAClearError) {
    DeviceFolder device;
    // A stream creates a file but not its folder, so the parent folder must exist before the file
    // is written.
    std::filesystem::create_directories(device.root.parent_path());
    std::ofstream(device.Path("file")) << "not a folder";
    auto environment = device.Environment();
    // Puts the root beneath a regular file, where no folder can be created. The message must then
    // contain "file", which is part of that path.
    environment["PPC_ROOT"] = (device.Path("file") / "device").string();
    ProgramRun run = RunProgram(Program, {}, environment);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("file"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace ppc::testing
