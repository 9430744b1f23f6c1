// One helper at a time: a second one started while the first shows a dialog
// asks for the first one's window to go, which the device refuses (another
// program's window), drops its own command and ends with exit code 0; the
// first carries on with its command.
#include <gtest/gtest.h>

#include <algorithm>

#include "helper_device.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

size_t Position(const std::vector<std::string>& lines, const std::string& start) {
    return size_t(std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }) -
                  lines.begin());
}

TEST(HelperInstances, ASecondHelperEndsAtOnceWhileTheFirstShowsADialog) {
    DeviceFolder device;
    const SeededItems items = SeedStore(device);
    InstallLanguageLibrary(device);
    const std::string firstCommand =
        "PO O A " + std::to_string(items.weekly) + "|" + std::to_string(Minutes(2026, 12, 24, 9, 15));
    // The first waits at its question long enough for the second to come and go.
    StartedProgram first(TESSALY_PATH, {firstCommand},
                         device.Environment("wait 5000\n" + Shot(device, "still.png") + "button no\n" +
                                            Shot(device, "series.png") + "button ok\n"));
    ASSERT_TRUE(WaitForTrace(device, "foreground \"Dialog\""));
    const ProgramRun second = RunHelper(device, "PO O T " + std::to_string(items.task) + "|");
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    const std::optional<int> firstEnd = first.Wait();
    EXPECT_EQ(firstEnd, 0) << first.Errors();

    const std::vector<std::string> lines = device.TraceLines();
    const size_t refused = Position(lines, "destroywindow \"TESSALY_WIN\" \"Lanterra PIM Helper\" refused");
    const size_t answered = Position(lines, "messagebox ");
    ASSERT_LT(refused, lines.size()) << "the second helper asked for the first one's window";
    EXPECT_LT(refused, answered) << "while the first one's question was open";
    // The second opened nothing; the first showed the series after its answer.
    EXPECT_EQ(TraceLines(device, {"poom display"}),
              std::vector<std::string>{"poom display appointment " + std::to_string(items.weekly)});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "start tessaly"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "exit 0"), 2);
    ExpectTitle(ReadScreenshot(device.Path("still.png")), kernel::ToUtf16(LibraryCaption), "still asking");
    ExpectTitle(ReadScreenshot(device.Path("series.png")), u"Appointment", "the series");
}

}  // namespace
}  // namespace ppc::testing
