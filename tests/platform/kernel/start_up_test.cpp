// What a process takes from its environment when it starts: the device root
// and the clock.
#include <gtest/gtest.h>

#include <fstream>

#include "probe.h"
#include "temporary_folder.h"

namespace {

using ppc::testing::RunProbe;

// Each test starts the probe as a process of its own with a chosen environment and judges it by
// what it printed, what it reported as errors and, where that matters, its exit code. The "root"
// command prints the device root and the "clock" command prints the date, time and day of week. An
// environment read at start can thus differ from case to case without touching the test program's
// own.
TEST(StartUpTest, RootFollowsTheEnvironment) {
    ppc::testing::TemporaryFolder folder;
    const auto root = folder.path() / "a" / "b";
    EXPECT_EQ(RunProbe({"root"}, {{"PPC_ROOT", root.string()}}).output, root.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(root));

    // An empty PPC_ROOT counts as unset, so the root falls back to ppc-device below XDG_DATA_HOME,
    // and with that empty too, to .local/share/ppc-device below HOME.
    const auto data = folder.path() / "data";
    EXPECT_EQ(RunProbe({"root"}, {{"PPC_ROOT", ""}, {"XDG_DATA_HOME", data.string()}}).output,
              (data / "ppc-device").string() + "\n");
    EXPECT_EQ(RunProbe({"root"}, {{"PPC_ROOT", ""}, {"XDG_DATA_HOME", ""}, {"HOME", folder.path().string()}}).output,
              (folder.path() / ".local/share/ppc-device").string() + "\n");
}

TEST(StartUpTest, RootThatCannotBeCreatedStopsWithAClearMessage) {
    ppc::testing::TemporaryFolder folder;
    // A regular file stands where a parent folder is needed, so creating the root below it must
    // fail. The unnamed stream closes at the end of this statement, before the probe runs.
    std::ofstream(folder.path() / "file") << "not a folder";
    const auto root = folder.path() / "file" / "root";
    const auto result = RunProbe({"root"}, {{"PPC_ROOT", root.string()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find(root.string()), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("Not a directory"), std::string::npos) << result.errors;
}

TEST(StartUpTest, ClockStartsAtPpcClock) {
    const struct {
        const char* setting;
        // Days count from 0 for Sunday: 2024-02-29 was a Thursday, hence 4.
        const char* expected;  // "Y-M-D H:M dayOfWeek"
    } cases[] = {
        {"2024-02-29T23:59", "2024-02-29 23:59 4"},
        {"2000-01-01T00:00", "2000-01-01 00:00 6"},
        {"2031-12-07T13:05", "2031-12-07 13:05 0"},
        // With seconds, as a program hands its clock to the programs it starts.
        {"2031-12-07T13:05:30", "2031-12-07 13:05 0"},
    };
    for (const auto& entry : cases) {
        const auto result = RunProbe({"clock"}, {{"PPC_CLOCK", entry.setting}});
        // The probe may straddle a minute only at 59.9 s after start: none here.
        EXPECT_EQ(result.output, std::string(entry.expected) + "\n") << entry.setting;
        EXPECT_EQ(result.errors, "") << entry.setting;
    }
}

TEST(StartUpTest, MalformedClockWarnsAndUsesHostTime) {
    // The settings break one rule each, such as a day February lacks, month 13, a space for the T,
    // hour 24, second 60, or seconds of one digit or none.
    for (const char* setting : {"2024-02-30T10:00", "2024-13-01T10:00", "2024-01-01 10:00", "2024-01-01T24:00",
                                "2024-01-01T10:00x", "2024-01-01T10:00:60", "2024-01-01T10:00:5", "2024-01-01T10:00:",
                                "yesterday"}) {
        const auto result = RunProbe({"clock"}, {{"PPC_CLOCK", setting}});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.errors.find("PPC_CLOCK"), std::string::npos) << setting;
        EXPECT_NE(result.errors.find(setting), std::string::npos) << setting;
        // A date rolled over from the setting, such as 2024-03-01 for February 30, would show
        // here. The check relies on the host's own date lying outside January to September 2024.
        EXPECT_EQ(result.output.find("2024-0"), std::string::npos) << setting << ": " << result.output;
    }
}

}  // namespace
