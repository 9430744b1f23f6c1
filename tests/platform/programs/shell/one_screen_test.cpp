// One screen for all programs of a device: vesperon runs, the helper is
// started over it, and what the device shows and traces is that of one
// handheld, compared with each program run alone on a device of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "program.h"
#include "screenshots.h"

namespace ppc::testing {
namespace {

constexpr const char* VesperonPlace = "Program Files/Vesperon/vesperon.exe";
constexpr const char* HelperPlace = "Program Files/Brannik/Lanterra/tessaly.exe";
constexpr const char* LanguagePlace = "Program Files/Brannik/Lanterra/LangRes/VesperonEngRc.dll";
// The sample store's "Lunch with Zoë", every year on 11 February; its occurrence of 2027, 11:15.
constexpr const char* HelperCommand = "PO O A 58|66858435";
constexpr const char* StartHelper = "start \"\\Program Files\\Brannik\\Lanterra\\tessaly.exe\" PO O A 58|66858435\n";
// The Tools button of vesperon's menu bar.
constexpr const char* ToolsTap = "tap 20 307\n";
// vesperon's query box, which raises the input panel.
constexpr const char* QueryTap = "tap 122 69\n";

void Install(const DeviceFolder& device, const std::string& file, const std::string& place) {
    std::filesystem::path target = device.root / place;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
}

// A device with the sample store, vesperon, the helper and its language
// library; with `shell`, the device's shell that gives it one screen.
void Prepare(const DeviceFolder& device, bool shell) {
    std::filesystem::create_directories(device.root);
    const ProgramRun sample = RunProgram(PIM_PATH, {"--root", device.root.string(), "sample", "--contacts", "40",
                                                    "--appointments", "25", "--tasks", "15", "--seed", "1"},
                                         device.Environment());
    ASSERT_EQ(sample.exitCode, 0) << sample.errors;
    Install(device, VESPERON_PATH, VesperonPlace);
    Install(device, TESSALY_PATH, HelperPlace);
    Install(device, LANGUAGE_LIBRARY_FILE, LanguagePlace);
    if (shell) Install(device, SHELL_PATH, "Windows/shell32.exe");
}

bool Same(const gdi::Surface& first, const gdi::Surface& second, const RECT& area) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (first.pixels[size_t(y) * first.width + x] != second.pixels[size_t(y) * second.width + x]) return false;
    return true;
}

// The part of a screen between the navigation bar and the menu bar that is
// not white: the dialog of a windowless program.
RECT DrawnPart(const gdi::Surface& screen) {
    RECT drawn{screen.width, screen.height, 0, 0};
    for (int y = 26; y < 294; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.pixels[size_t(y) * screen.width + x] != Colour(255, 255, 255)) {
                drawn.left = std::min<LONG>(drawn.left, x);
                drawn.right = std::max<LONG>(drawn.right, x + 1);
                drawn.top = std::min<LONG>(drawn.top, y);
                drawn.bottom = std::max<LONG>(drawn.bottom, y + 1);
            }
    return drawn;
}

std::vector<std::string> Lines(const DeviceFolder& device, const std::vector<std::string>& starts) {
    std::vector<std::string> lines;
    for (const std::string& line : device.TraceLines())
        for (const std::string& start : starts)
            if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

std::string Path(const DeviceFolder& device, const char* place) { return (device.root / place).string(); }

// What each program shows alone, on devices of their own without the shell.
struct AloneScreens {
    gdi::Surface start, menu, focused, question, viewer;
};

AloneScreens ScreensAlone() {
    AloneScreens screens;
    DeviceFolder vesperonDevice;
    Prepare(vesperonDevice, false);
    std::vector<gdi::Surface> vesperon =
        RunAndRead(Path(vesperonDevice, VesperonPlace), vesperonDevice,
                   Shot(vesperonDevice, "start.png") + ToolsTap + Shot(vesperonDevice, "menu.png") + "key escape\n" +
                       QueryTap + Shot(vesperonDevice, "focused.png") + "key ctrl+q\n",
                   {"start.png", "menu.png", "focused.png"});
    DeviceFolder helperDevice;
    Prepare(helperDevice, false);
    const ProgramRun helper = RunProgram(
        Path(helperDevice, HelperPlace), {HelperCommand},
        helperDevice.Environment(Shot(helperDevice, "question.png") + "button yes\n" + Shot(helperDevice, "viewer.png") +
                                 "button ok\n"));
    EXPECT_EQ(helper.exitCode, 0) << helper.errors;
    screens.start = vesperon[0];
    screens.menu = vesperon[1];
    screens.focused = vesperon[2];
    screens.question = ReadScreenshot(helperDevice.Path("question.png"));
    screens.viewer = ReadScreenshot(helperDevice.Path("viewer.png"));
    return screens;
}

TEST(OneScreen, TheHelperStartedOverVesperonShowsItsQuestionAndViewerOverItThenVesperonIsInFrontAgain) {
    const AloneScreens alone = ScreensAlone();
    DeviceFolder device;
    Prepare(device, true);
    const std::string script = Shot(device, "start.png") + StartHelper + Shot(device, "question.png") + "button yes\n" +
                               Shot(device, "viewer.png") + "button ok\n" + Shot(device, "back.png") + ToolsTap +
                               Shot(device, "menu.png") + "key escape\nkey ctrl+q\n";
    const ProgramRun run = RunProgram(Path(device, VesperonPlace), {}, device.Environment(script));
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const gdi::Surface question = ReadScreenshot(device.Path("question.png"));
    const RECT box = DrawnPart(alone.question);
    ASSERT_LT(box.left, box.right) << "the helper alone shows its question";
    // The question's box as the helper draws it alone; around it, vesperon's panel.
    EXPECT_TRUE(Same(question, alone.question, box)) << "the question";
    EXPECT_TRUE(Same(question, alone.start, RECT{0, 26, 240, box.top})) << "vesperon above the question";
    EXPECT_TRUE(Same(question, alone.start, RECT{0, box.bottom, 240, 294})) << "vesperon below the question";
    // The bars are the device's, once: the question's title, and an empty menu bar for it.
    EXPECT_TRUE(Same(question, alone.question, RECT{0, 294, 240, 320})) << "the menu bar of the question";
    EXPECT_TRUE(Same(question, alone.question, RECT{0, 0, 240, 26})) << "the navigation bar names the question";
    KeepOnFailure(device.Path("question.png"), "question-over-vesperon");

    const gdi::Surface viewer = ReadScreenshot(device.Path("viewer.png"));
    EXPECT_TRUE(Same(viewer, alone.viewer, RECT{0, 0, 240, 320})) << "the occurrence's viewer";
    KeepOnFailure(device.Path("viewer.png"), "viewer-over-vesperon");
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("back.png")), alone.start, RECT{0, 0, 240, 320})) << "vesperon in front again";
    KeepOnFailure(device.Path("back.png"), "vesperon-back");
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("menu.png")), alone.menu, RECT{0, 0, 240, 320})) << "vesperon takes a tap";
    KeepOnFailure(device.Path("menu.png"), "vesperon-menu");

    const std::vector<std::string> expected{
        "start vesperon",
        "foreground \"VESPERON\" \"Vesperon Solution\"",
        "shellexecute \"\\\\Program Files\\\\Brannik\\\\Lanterra\\\\tessaly.exe\" \"PO O A 58|66858435\" ok",
        "start tessaly",
        "foreground \"TESSALY_WIN\" \"Lanterra PIM Helper\"",
        "foreground \"Dialog\" \"Recurring appointment\"",
        "foreground \"TESSALY_WIN\" \"Lanterra PIM Helper\"",
        "foreground \"Dialog\" \"Appointment\"",
        "foreground \"TESSALY_WIN\" \"Lanterra PIM Helper\"",
        "exit 0",
        "foreground \"VESPERON\" \"Vesperon Solution\"",
        "exit 0",
    };
    std::vector<std::string> lines = Lines(device, {"start", "foreground", "shellexecute", "exit"});
    // Two programs writing at once: the helper may write its start before
    // vesperon has written that it started it.
    const auto started = std::find(lines.begin(), lines.end(), "start tessaly");
    if (started != lines.end() && started + 1 != lines.end() && started[1].starts_with("shellexecute "))
        std::iter_swap(started, started + 1);
    EXPECT_EQ(lines, expected);
}

// The helper starts the Notes program and ends at once: the Notes program
// comes to the front of the same screen, whichever of it and vesperon the
// device heard from first, and "ok" closes it.
TEST(OneScreen, TheNotesProgramThatTheHelperStartsComesToTheFrontAndOkClosesIt) {
    const AloneScreens alone = ScreensAlone();
    auto prepareNote = [](const DeviceFolder& device) {
        std::filesystem::create_directories(device.root / "My Documents");
        std::ofstream(device.root / "My Documents" / "shopping.txt") << "Milk\r\nBread\r\n";
    };
    DeviceFolder noteDevice;
    prepareNote(noteDevice);
    const ProgramRun note = RunProgram(NOTES_PROGRAM_FILE, {"-opendoc", "\\My Documents\\shopping.txt"},
                                       noteDevice.Environment(Shot(noteDevice, "note.png")));
    ASSERT_EQ(note.exitCode, 0) << note.errors;

    DeviceFolder device;
    Prepare(device, true);
    prepareNote(device);
    Install(device, NOTES_PROGRAM_FILE, "Windows/Notes.exe");
    const std::string script =
        "start \"\\Program Files\\Brannik\\Lanterra\\tessaly.exe\" PO O N x|\\My Documents\\shopping.txt\n"
        "wait 500\n" + Shot(device, "note.png") + "button ok\n" + Shot(device, "back.png") + "key ctrl+q\n";
    const ProgramRun run = RunProgram(Path(device, VesperonPlace), {}, device.Environment(script));
    ASSERT_EQ(run.exitCode, 0) << run.errors << ReadWholeFile(device.trace);
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("note.png")), ReadScreenshot(noteDevice.Path("note.png")),
                     RECT{0, 0, 240, 320}))
        << "the Notes program in front";
    KeepOnFailure(device.Path("note.png"), "notes-over-vesperon");
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("back.png")), alone.start, RECT{0, 0, 240, 320})) << "vesperon in front again";
    const std::vector<std::string> foreground = Lines(device, {"foreground"});
    ASSERT_FALSE(foreground.empty());
    EXPECT_EQ(foreground.back(), "foreground \"VESPERON\" \"Vesperon Solution\"");
}

TEST(OneScreen, TwoRunsOfTwoProgramsWriteTheSameScreens) {
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        DeviceFolder device;
        Prepare(device, true);
        const std::string script = StartHelper + Shot(device, "question.png") + "button yes\nwait 500\n" +
                                   Shot(device, "viewer.png") + "button ok\nkey ctrl+q\n";
        const ProgramRun ended = RunProgram(Path(device, VesperonPlace), {}, device.Environment(script));
        ASSERT_EQ(ended.exitCode, 0) << ended.errors;
        runs.push_back(ReadWholeFile(device.Path("question.png")) + ReadWholeFile(device.Path("viewer.png")));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The process of the program that `parent` started from this file, by its first argument.
pid_t ChildNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parentOfIt = 0;
        rest >> state >> parentOfIt;
        std::ifstream arguments(entry.path() / "cmdline");
        std::string first;
        std::getline(arguments, first, '\0');
        if (parentOfIt == parent && std::filesystem::path(first).filename() == name) return pid_t(std::stoi(pid));
    }
    return 0;
}

pid_t WaitForHelper(const DeviceFolder& device, const StartedProgram& vesperon, const std::string& shot) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(device.Path(shot)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ChildNamed(vesperon.Process(), "tessaly.exe");
}

TEST(OneScreen, AProgramKilledWhileItsDialogShowsLeavesNoWindowAndTheOthersGoOn) {
    const AloneScreens alone = ScreensAlone();
    DeviceFolder device;
    Prepare(device, true);
    // The wait is the test's time to kill the helper; vesperon then goes on.
    const std::string script = StartHelper + Shot(device, "question.png") + "wait 4000\n" + Shot(device, "after.png") +
                               ToolsTap + Shot(device, "menu.png") + "key escape\nkey ctrl+q\n";
    StartedProgram vesperon(Path(device, VesperonPlace), {}, device.Environment(script));
    const pid_t helper = WaitForHelper(device, vesperon, "question.png");
    ASSERT_GT(helper, 0) << "the helper runs with its question shown";
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_EQ(vesperon.Wait(), std::optional<int>(0)) << vesperon.Errors();

    EXPECT_FALSE(Same(ReadScreenshot(device.Path("question.png")), alone.start, RECT{0, 0, 240, 320})) << "the question showed";
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("after.png")), alone.start, RECT{0, 0, 240, 320}))
        << "the killed helper's question is gone";
    KeepOnFailure(device.Path("after.png"), "after-kill");
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("menu.png")), alone.menu, RECT{0, 0, 240, 320})) << "vesperon takes a tap";
    const std::vector<std::string> foreground = Lines(device, {"foreground"});
    ASSERT_FALSE(foreground.empty());
    EXPECT_EQ(foreground.back(), "foreground \"VESPERON\" \"Vesperon Solution\"") << "vesperon is in front again";
}

TEST(OneScreen, AProgramThatHangsKeepsItsLastScreenAndTheOthersGoOn) {
    const AloneScreens alone = ScreensAlone();
    DeviceFolder device;
    Prepare(device, true);
    // The wait is the test's time to stop the helper; the device then waits
    // for it once, and no more.
    const std::string script = StartHelper + Shot(device, "question.png") + "wait 2000\n" + Shot(device, "hung.png") +
                               QueryTap + Shot(device, "focused.png") + "key ctrl+q\n";
    StartedProgram vesperon(Path(device, VesperonPlace), {}, device.Environment(script));
    const pid_t helper = WaitForHelper(device, vesperon, "question.png");
    ASSERT_GT(helper, 0) << "the helper runs with its question shown";
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    ASSERT_EQ(vesperon.Wait(), std::optional<int>(0)) << vesperon.Errors();

    EXPECT_TRUE(Same(ReadScreenshot(device.Path("hung.png")), ReadScreenshot(device.Path("question.png")),
                     RECT{0, 0, 240, 320}))
        << "the hung helper's question stays as last drawn";
    // A tap on vesperon's panel brings it to the front, over the hung helper.
    EXPECT_TRUE(Same(ReadScreenshot(device.Path("focused.png")), alone.focused, RECT{0, 0, 240, 320}))
        << "vesperon takes the tap and the keys";
    KeepOnFailure(device.Path("focused.png"), "focused-over-hung");
}

}  // namespace
}  // namespace ppc::testing
