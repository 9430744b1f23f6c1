// Events and tasks through the device and back: every iCalendar property
// the store has no field for (a tentative status, the sequence, a task's
// priority and description, an alarm before the end, X- properties) kept
// with its item and written back, through export and through sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pim_process.h"
#include "program.h"

namespace ppc::pim::testing {
namespace {

const std::string Fixtures = FIXTURES_PATH;

// The text with its folded lines joined again.
std::string Unfolded(const std::string& text) {
    std::string joined;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 3, "\r\n ") == 0) {
            at += 2;
        } else {
            joined += text[at];
        }
    }
    return joined;
}

// The text without its DTSTAMP lines, which say when it was written.
std::string WithoutStamps(const std::string& text) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        end = end == std::string::npos ? text.size() : end + 2;
        if (text.compare(at, 8, "DTSTAMP:") != 0) kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

// Each file of a folder by name, without its DTSTAMP lines.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = WithoutStamps(ppc::testing::ReadWholeFile(entry.path()));
    }
    return files;
}

TEST(CalendarRoundTrip, EveryPropertyWithoutAFieldIsWrittenBackAndASecondRoundChangesNothing) {
    PimFolder folder;
    const std::string fixture = Fixtures + "/every-property.ics";
    const PimResult imported = folder.Run({"import", fixture});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(imported.errors, "") << "nothing is dropped";
    const std::filesystem::path first = folder.root / "first.ics", second = folder.root / "second.ics";
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", first.string()}).exitCode, 0);
    const std::string written = ppc::testing::ReadWholeFile(first);
    // X- values with their escapes as written (libical's own text of them
    // drops the backslash of "\," and "\;"), a long one folded.
    for (const char* line : {"STATUS:TENTATIVE\r\n", "SEQUENCE:4\r\n", "CLASS:PRIVATE\r\n", "X-MOZ-GENERATION:7\r\n",
                             "X-EXAMPLE-NOTE;X-PARAM=one:kept as it came\r\n", "X-EXAMPLE-LIST:one\\,two\\;three\\\\four\r\n",
                             "ORGANIZER;CN=Ana:mailto:ana@example.com\r\n", "TRIGGER;RELATED=END:-PT5M\r\n", "PRIORITY:1\r\n",
                             "DESCRIPTION:Receipts are in the blue folder\r\n", "LOCATION:Study\r\n", "SEQUENCE:2\r\n",
                             "X-TASK-COLOR:red\r\n",
                             "X-EXAMPLE-PLACES;X-PARAM=\"a,b\":Berlin\\, Germany\\; Paris\\, France\\; a list of places long "
                             "enough to be folded when written\r\n",
                             "TRIGGER:-P1D\r\n"}) {
        EXPECT_NE(Unfolded(written).find(line), std::string::npos) << line << written;
    }
    for (size_t at = 0, end; at < written.size(); at = end + 2) {
        end = written.find("\r\n", at);
        if (end == std::string::npos) break;
        EXPECT_LE(end - at, 75u) << written.substr(at, end - at);
    }
    ASSERT_EQ(folder.Run({"import", first.string()}, "second").exitCode, 0);
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", second.string()}, "second").exitCode, 0);
    EXPECT_EQ(WithoutStamps(ppc::testing::ReadWholeFile(second)), WithoutStamps(written));

    // Device, folder, another device, another folder: the same files.
    const std::filesystem::path calendar = folder.root / "calendar", again = folder.root / "again";
    auto sync = [](const std::filesystem::path& to) {
        return std::vector<std::string>{"sync", "--calendar", to.string(), "--tasks", to.string()};
    };
    ASSERT_EQ(folder.Run(sync(calendar)).exitCode, 0);
    ASSERT_EQ(folder.Run(sync(calendar), "third").exitCode, 0);
    ASSERT_EQ(folder.Run(sync(again), "third").exitCode, 0);
    const auto files = FilesOf(calendar);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(FilesOf(again), files);

    // Changed on the device, the event goes out with its next SEQUENCE.
    ASSERT_EQ(folder.Run({"edit", "1", "--subject", "Lunch, surely"}).exitCode, 0);
    ASSERT_EQ(folder.Run(sync(calendar)).exitCode, 0);
    std::string changed;
    for (const auto& [name, text] : FilesOf(calendar)) {
        if (text.find("UID:tentative@example.com") != std::string::npos) changed = text;
    }
    EXPECT_NE(changed.find("SEQUENCE:5\r\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("STATUS:TENTATIVE\r\n"), std::string::npos) << changed;
}

}  // namespace
}  // namespace ppc::pim::testing
