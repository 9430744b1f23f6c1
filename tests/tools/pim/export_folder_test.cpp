// pim export into a folder again: only the files of changed items are
// written; the others keep their bytes and their times.
#include <gtest/gtest.h>

#include <fstream>

#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(ExportFolder, AnExportAgainWritesOnlyTheFilesOfChangedItems) {
    PimFolder folder;
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Ann"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Lunch", "--start", "2027-02-11T12:00"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Call", "--start", "2027-02-12T12:00"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "task", "--subject", "Pay"}).exitCode, 0);
    const fs::path contacts = folder.root / "contacts", calendar = folder.root / "calendar";
    auto exportAll = [&] {
        ASSERT_EQ(folder.Run({"export", "--format", "vcard", contacts.string() + "/"}).exitCode, 0);
        ASSERT_EQ(folder.Run({"export", "--format", "icalendar", calendar.string() + "/"}).exitCode, 0);
    };
    exportAll();
    // Every file an hour old, so that a rewrite shows in its time.
    std::map<fs::path, std::string> before;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& place : {contacts, calendar}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(place)) {
            fs::last_write_time(entry.path(), old);
            before[entry.path()] = Bytes(entry.path());
        }
    }
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(folder.Run({"edit", "2", "--subject", "Long lunch"}).exitCode, 0);
    exportAll();
    size_t rewritten = 0;
    for (const auto& [file, text] : before) {
        const bool changed = text.find("Lunch") != std::string::npos;
        SCOPED_TRACE(file.string());
        EXPECT_EQ(fs::last_write_time(file) != old, changed);
        EXPECT_EQ(Bytes(file) != text, changed);
        rewritten += changed;
    }
    EXPECT_EQ(rewritten, 1u);
}

}  // namespace
}  // namespace ppc::pim::testing
