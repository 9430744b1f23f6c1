// The device that its shell holds open: the Start menu starts the programs
// installed with a menu entry (a running one comes forward by its own rule),
// the Today screen's lines start the helper with the item, and the Today
// screen follows the store while the device runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "program.h"
#include "screenshots.h"

namespace ppc::testing {
namespace {

// The navigation bar's left end, and the Start menu's rows (in order of their names).
constexpr const char* OpenStartMenu = "tap 10 10\n";
constexpr const char* ChooseNotes = "tap 40 38\n";
constexpr const char* ChooseVesperon = "tap 40 60\n";
// The Today screen's first appointment (the sample store's next one, "Lunch
// with Zoë" on 11 February 2027 at 11:15, a yearly series) and first task due.
constexpr const char* TapAppointment = "tap 100 80\n";
constexpr const char* TapTask = "tap 100 125\n";

// A device as scripts/prepare-device makes it from this build: the programs,
// the shell and the Start menu's entries installed, the sample store.
void Prepare(const DeviceFolder& device) {
    Variables variables = device.Environment();
    variables["PPC_BUILD_DIR"] = BUILD_FOLDER;
    const ProgramRun prepared = RunProgram(PREPARE_DEVICE, {device.root.string()}, variables);
    ASSERT_EQ(prepared.exitCode, 0) << prepared.errors;
}

std::string ShellPath(const DeviceFolder& device) { return (device.root / "Windows/shell32.exe").string(); }

ProgramRun RunShell(const DeviceFolder& device, const std::string& script) {
    return RunProgram(ShellPath(device), {"--stay"}, device.Environment(script));
}

std::vector<std::string> Lines(const DeviceFolder& device, const std::vector<std::string>& starts) {
    std::vector<std::string> lines;
    for (const std::string& line : device.TraceLines())
        for (const std::string& start : starts)
            if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

bool SameScreens(const gdi::Surface& first, const gdi::Surface& second) { return first.pixels == second.pixels; }

TEST(TodayScreen, TheStartMenuStartsVesperonAndASecondChoiceBringsTheRunningOneForward) {
    DeviceFolder device;
    Prepare(device);
    const std::string script = Shot(device, "today.png") + OpenStartMenu + Shot(device, "menu.png") + ChooseVesperon +
                               Shot(device, "vesperon.png") + OpenStartMenu + ChooseNotes + Shot(device, "notes.png") +
                               OpenStartMenu + ChooseVesperon + Shot(device, "again.png");
    const ProgramRun run = RunShell(device, script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The shell's line and the started program's own are written by two
    // processes: each in its order.
    EXPECT_EQ(Lines(device, {"shellexecute"}),
              (std::vector<std::string>{R"(shellexecute "\\Program Files\\Vesperon\\vesperon.exe" "" ok)",
                                        R"(shellexecute "\\Windows\\Notes.exe" "" ok)",
                                        R"(shellexecute "\\Program Files\\Vesperon\\vesperon.exe" "" ok)"}));
    EXPECT_EQ(Lines(device, {"start", "foreground \"VESPERON\""}),
              (std::vector<std::string>{"start vesperon", R"(foreground "VESPERON" "Vesperon Solution")", "start Notes",
                                        "start vesperon",
                                        // The second vesperon finds the first and brings it forward.
                                        R"(foreground "VESPERON" "Vesperon Solution")"}));
    // It ends, and the script's end closes the other two: three programs, not four.
    EXPECT_EQ(Lines(device, {"exit"}), (std::vector<std::string>{"exit 0", "exit 0", "exit 0"}));
    const gdi::Surface today = ReadScreenshot(device.Path("today.png"));
    const gdi::Surface menu = ReadScreenshot(device.Path("menu.png"));
    const gdi::Surface vesperon = ReadScreenshot(device.Path("vesperon.png"));
    const gdi::Surface notes = ReadScreenshot(device.Path("notes.png"));
    const gdi::Surface again = ReadScreenshot(device.Path("again.png"));
    EXPECT_FALSE(SameScreens(today, menu));
    EXPECT_FALSE(SameScreens(vesperon, notes));
    // The running vesperon in front again, as it was.
    EXPECT_TRUE(SameScreens(vesperon, again));
    KeepOnFailure(device.Path("again.png"), "vesperon-again");
    // Each entry with its icon: vesperon's own colours, the plain one for the Notes program.
    EXPECT_NE(menu.At(12, 60), Colour(255, 255, 255));
    EXPECT_EQ(menu.At(7, 32), Colour(16, 50, 120));
}

struct HelperCase {
    const char* name;
    const char* tap;
    const char* command;
    const char* button;  // what the script presses then
    std::vector<std::string> expected;  // what the helper traces of the item, in order
};

void PrintTo(const HelperCase& item, std::ostream* stream) { *stream << item.name; }

class TodayTap : public ::testing::TestWithParam<HelperCase> {};

TEST_P(TodayTap, StartsTheHelperWithTheItem) {
    const HelperCase& item = GetParam();
    DeviceFolder device;
    Prepare(device);
    const ProgramRun run = RunShell(device, std::string(item.tap) + "button " + item.button + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Lines(device, {"shellexecute"}),
              std::vector<std::string>{std::string(R"(shellexecute "\\Program Files\\Brannik\\Lanterra\\tessaly.exe" ")") +
                                       item.command + "\" ok"});
    std::vector<std::string> expected{"start tessaly"};
    expected.insert(expected.end(), item.expected.begin(), item.expected.end());
    EXPECT_EQ(Lines(device, {"start", "poom display", "messagebox", "dialog open"}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TodayTap,
    ::testing::Values(
        HelperCase{"Task", TapTask, "PO O T 70|", "ok", {R"(poom display task 70)", R"(dialog open "Task")"}},
        // The occurrence's start in minutes: the helper asks whether to open it or its series.
        HelperCase{"RecurringAppointment",
                   TapAppointment,
                   "PO O A 58|66858435",
                   "yes",
                   {"messagebox \"This is one occurrence of a recurring appointment. Open only this occurrence (Yes) or "
                    "the whole series (No)?\" \"Recurring appointment\" 3 6",
                    "poom display appointment 58 occurrence 2027-02-11", R"(dialog open "Appointment")"}}),
    [](const ::testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.name); });

TEST(TodayScreen, ASeriesShowsEachOccurrenceAsChanged) {
    // Every Monday at 10:00 from 14 December 2026; the 21st's occurrence
    // deleted, the 28th's moved to 15:30.
    DeviceFolder device;
    Prepare(device);
    const ProgramRun imported =
        RunProgram(PIM_PATH, {"--root", device.root.string(), "import", FIXTURES "/standup.ics"}, device.Environment());
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    const ProgramRun run = RunShell(device, "tap 100 80\nbutton yes\nbutton ok\ntap 100 100\nbutton yes\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The first two lines: the moved occurrence at its new time, then 4 January's.
    EXPECT_EQ(Lines(device, {"shellexecute"}),
              (std::vector<std::string>{
                  R"(shellexecute "\\Program Files\\Brannik\\Lanterra\\tessaly.exe" "PO O A 81|66793890" ok)",
                  R"(shellexecute "\\Program Files\\Brannik\\Lanterra\\tessaly.exe" "PO O A 81|66803640" ok)"}));
    EXPECT_EQ(Lines(device, {"poom display"}),
              (std::vector<std::string>{"poom display appointment 81 occurrence 2026-12-28",
                                        "poom display appointment 81 occurrence 2027-01-04"}));
}

TEST(TodayScreen, ASeriesInAZoneOfItsOwnShowsAndOpensAtItsTimeInTheDevicesZone) {
    // Berlin's monthly lunch at 12:00, on a device in UTC on 1 June 2027:
    // the next one is on the 15th at 10:00, Berlin in summer time.
    DeviceFolder device;
    Variables variables = device.Environment();
    variables["TZ"] = "UTC";
    const ProgramRun imported =
        RunProgram(PIM_PATH, {"--root", device.root.string(), "import", FIXTURES "/berlin-lunch.ics"}, variables);
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    Prepare(device);  // the store holds an item: no sample
    variables = device.Environment("tap 100 80\nbutton yes\nbutton ok\n");
    variables["TZ"] = "UTC";
    variables["PPC_CLOCK"] = "2027-06-01T09:00";
    const ProgramRun run = RunProgram(ShellPath(device), {"--stay"}, variables);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Lines(device, {"shellexecute"}),
              (std::vector<std::string>{
                  R"(shellexecute "\\Program Files\\Brannik\\Lanterra\\tessaly.exe" "PO O A 1|67036920" ok)"}));
    EXPECT_EQ(Lines(device, {"poom display"}),
              (std::vector<std::string>{"poom display appointment 1 occurrence 2027-06-15"}));
}

TEST(TodayScreen, AnItemAddedWithPimWhileTheDeviceRunsAppears) {
    const std::vector<std::string> add{"add", "task", "--subject", "Water the plants", "--due", "2026-12-16"};
    // What the Today screen shows of a store that held the task from the start.
    DeviceFolder expectedDevice;
    Prepare(expectedDevice);
    ASSERT_EQ(RunProgram(PIM_PATH, [&] {
                  std::vector<std::string> arguments{"--root", expectedDevice.root.string()};
                  arguments.insert(arguments.end(), add.begin(), add.end());
                  return arguments;
              }(),
                         expectedDevice.Environment())
                  .exitCode,
              0);
    ASSERT_EQ(RunShell(expectedDevice, Shot(expectedDevice, "expected.png")).exitCode, 0);
    const gdi::Surface expected = ReadScreenshot(expectedDevice.Path("expected.png"));

    DeviceFolder device;
    Prepare(device);
    StartedProgram shell(ShellPath(device), {"--stay"},
                         device.Environment(Shot(device, "before.png") + "wait 3000\n" + Shot(device, "after.png")));
    for (int turn = 0; turn < 500 && !std::filesystem::exists(device.Path("before.png")); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> arguments{"--root", device.root.string()};
    arguments.insert(arguments.end(), add.begin(), add.end());
    const ProgramRun added = RunProgram(PIM_PATH, arguments, device.Environment());
    ASSERT_EQ(added.exitCode, 0) << added.errors;
    ASSERT_EQ(shell.Wait(), 0) << shell.Errors();
    const gdi::Surface before = ReadScreenshot(device.Path("before.png"));
    const gdi::Surface after = ReadScreenshot(device.Path("after.png"));
    EXPECT_FALSE(SameScreens(before, after));
    EXPECT_TRUE(SameScreens(after, expected));
    KeepOnFailure(device.Path("after.png"), "today-after-pim-add");
}

}  // namespace
}  // namespace ppc::testing
