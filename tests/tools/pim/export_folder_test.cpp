// pim export into a folder again: only the files of changed items are
// written; the others keep their bytes and their times.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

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

// Items whose UIDs make one file name, or that share a UID, each get a
// file: the later one's name has its oid added, the same on every export.
TEST(ExportFolder, ItemsOfOneFileNameEachGetAFileOfTheirOwn) {
    PimFolder folder;
    const fs::path cards = folder.root / "cards.vcf";
    std::ofstream(cards, std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a/b\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a:b\r\nFN:Bo\r\nN:;Bo;;;\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c\r\nFN:Cy\r\nN:;Cy;;;\r\nEND:VCARD\r\n";
    ASSERT_EQ(folder.Run({"import", cards.string()}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Di"}).exitCode, 0);
    const fs::path contacts = folder.root / "contacts";
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(folder.Run({"export", "--format", "vcard", contacts.string() + "/"}).exitCode, 0);
        std::map<std::string, std::string> names;  // file name: the contact's name in it
        for (const fs::directory_entry& entry : fs::directory_iterator(contacts)) {
            const std::string text = Bytes(entry.path());
            const size_t name = text.find("\r\nFN:");
            names[entry.path().filename().string()] = text.substr(name + 5, text.find("\r\n", name + 2) - name - 5);
        }
        EXPECT_EQ(names.count("a_b.vcf") + names.count("a_b-2.vcf") + names.count("c.vcf"), 3u) << "round " << round;
        EXPECT_EQ(names["a_b.vcf"], "Ann");
        EXPECT_EQ(names["a_b-2.vcf"], "Bo");
        EXPECT_EQ(names["c.vcf"], "Cy");
        EXPECT_EQ(names.size(), 4u);
    }
}

}  // namespace
}  // namespace ppc::pim::testing
