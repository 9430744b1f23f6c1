// pim on a device whose store may not be written (its folder and file
// read-only), run as another user when the test runs as root, who may write
// anyway: every read command prints what it printed before, and every write
// fails naming the read-only store and changes nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "other_user.h"
#include "pimstore/store.h"

namespace {

namespace fs = std::filesystem;
using ppc::testing::ProgramRun;

// Each command must find something among the three items SetUp adds, because ExpectReadsAsBefore
// refuses an empty output. The agenda's dates, for example, take in both the appointment on
// February 29 and the task due on March 1.
const std::vector<std::vector<std::string>> ReadCommands = {
    {"list"},
    {"find", "contacts", "[FirstName] = \"Zoë\""},
    {"show", "1"},
    {"search", "stand"},
    {"agenda", "2024-02-01", "2024-03-31"},
    {"export", "--format", "vcard"},
    {"export", "--format", "icalendar"},
};

// The output without the export's DTSTAMP lines, which give the moment of
// the export.
std::string WithoutStamps(const std::string& output) {
    // Each kept line gets its line break back, so an output that lacks the last one gains it. Both
    // sides of a comparison pass through here, so that makes no difference.
    std::istringstream lines(output);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("DTSTAMP:")) kept += line + "\n";
    }
    return kept;
}

// SetUp fills the store as the normal user. A test then notes what the commands print, calls
// MakeReadOnly and runs them again as another user. Root may write whatever the permissions say,
// so the plain Run would not show the refusals.
class ReadOnlyStore : public ::testing::Test {
protected:
    fs::path folder, device;

    void SetUp() override {
        folder = fs::temp_directory_path() / ("pim-read-only-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        device = folder / "device";
        fs::create_directories(device);
        ASSERT_EQ(Run({"add", "contact", "--first", "Zoë", "--last", "Łukasiewicz"}).exitCode, 0);
        ASSERT_EQ(Run({"add", "appointment", "--subject", "Stand-up", "--start", "2024-02-29T09:15"}).exitCode, 0);
        ASSERT_EQ(Run({"add", "task", "--subject", "Pay rent", "--due", "2024-03-01"}).exitCode, 0);
        // The card lies beside the device folder, not in it, so MakeReadOnly doesn't touch it and
        // it isn't counted among the device's files.
        std::ofstream(folder / "new.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:New One\r\nN:One;New;;;\r\nEND:VCARD\r\n";
    }
    void TearDown() override {
        // Files can't be removed from a folder without write permission on it, so this must come
        // before remove_all.
        MakeWritable();
        fs::remove_all(folder);
    }

    ProgramRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--root", device.string()});
        return ppc::testing::RunProgram(PIM_PATH, arguments, {{"TZ", "Europe/Berlin"}});
    }
    ProgramRun RunAsAnotherUser(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--root", device.string()});
        return ppc::testing::RunProgramAsAnotherUser(PIM_PATH, arguments, {{"TZ", "Europe/Berlin"}});
    }
    std::vector<ProgramRun> RunReads(bool asAnotherUser) {
        std::vector<ProgramRun> runs;
        // The results are in the order of ReadCommands, and ExpectReadsAsBefore pairs them by
        // index.
        for (const auto& command : ReadCommands) runs.push_back(asAnotherUser ? RunAsAnotherUser(command) : Run(command));
        return runs;
    }
    // Everyone may read, nobody may write: the folder and what is in it.
    void MakeReadOnly() {
        for (const fs::directory_entry& entry : fs::directory_iterator(device)) {
            // Without further options this replaces the permissions, so the write bits of owner,
            // group and others all go.
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        // The folder keeps its execute bits, as without them the files in it couldn't be opened by
        // name. Without its write bits SQLite can't create a "-wal" or "-shm" file there.
        fs::permissions(device, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    void MakeWritable() {
        // Errors are dropped because TearDown calls this even when SetUp stopped early and the
        // folder may not exist; an exception would hide the real failure.
        std::error_code ignored;
        fs::permissions(device, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const fs::directory_entry& entry : fs::directory_iterator(device, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }
    void ExpectReadsAsBefore(const std::vector<ProgramRun>& before) {
        const std::vector<ProgramRun> after = RunReads(true);
        for (size_t index = 0; index < ReadCommands.size(); ++index) {
            // "list" is a single word, so the second one is added to the trace just where there is
            // one.
            SCOPED_TRACE(ReadCommands[index][0] + " " + (ReadCommands[index].size() > 1 ? ReadCommands[index][1] : ""));
            EXPECT_EQ(after[index].exitCode, 0) << after[index].errors;
            EXPECT_EQ(WithoutStamps(after[index].output), WithoutStamps(before[index].output));
            // Two empty outputs would be equal as well, so equality alone isn't enough.
            EXPECT_FALSE(after[index].output.empty());
        }
    }
};

TEST_F(ReadOnlyStore, EveryReadCommandPrintsWhatItPrintedBefore) {
    const std::vector<ProgramRun> before = RunReads(false);
    MakeReadOnly();
    // This sets the case apart from the next test: here everything is in pim.vol itself, and no
    // journal has to be read.
    ASSERT_FALSE(fs::exists(device / "pim.vol-wal")) << "a closed store leaves no journal";
    ExpectReadsAsBefore(before);
}

TEST_F(ReadOnlyStore, ChangesStillInTheJournalOfAnOpenStoreAreRead) {
    // Another program holds the store open, its last save still in the
    // "-wal" file: what the reads print includes it.
    auto open = ppc::pimstore::Store::Open(device / "pim.vol").store;
    ASSERT_TRUE(open);
    ppc::pimstore::ItemRecord record;
    record.kind = ppc::pimstore::ItemKind::Contact;
    record.Text(ppc::pimstore::TextField::FirstName) = u"Journal";
    ASSERT_EQ(open->Save(record), S_OK);
    // The outputs are taken after the save so that they include the new contact. These runs open
    // and close the store as well, but theirs is never the last connection.
    const std::vector<ProgramRun> before = RunReads(false);
    ASSERT_NE(before[0].output.find("Journal"), std::string::npos);
    MakeReadOnly();
    ASSERT_TRUE(fs::exists(device / "pim.vol-wal"));
    ExpectReadsAsBefore(before);
    // The open store is closed when the test body ends, which is before TearDown. With the folder
    // writable again, SQLite can then clear its journal away.
    MakeWritable();
}

TEST_F(ReadOnlyStore, AStoreOfTheVersionBeforeKeptPropertiesIsReadAsItIs) {
    // The outputs are taken while the store is still whole, so they are what the older form has to
    // match.
    const std::vector<ProgramRun> before = RunReads(false);
    // What that version had: no table of kept properties.
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open((device / "pim.vol").c_str(), &connection), SQLITE_OK);
    // The version number is set back together with the dropped table, so the store says of itself
    // what it now contains.
    const char* older = "DROP TABLE kept_properties; PRAGMA user_version = 2;";
    ASSERT_EQ(sqlite3_exec(connection, older, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection);
    // The connection has to be closed before the folder becomes read-only, so that the change is
    // complete and nothing holds the store.
    sqlite3_close(connection);
    MakeReadOnly();
    ExpectReadsAsBefore(before);
}

TEST_F(ReadOnlyStore, EveryWriteFailsNamingTheReadOnlyStoreAndChangesNothing) {
    const std::string listed = Run({"list"}).output;
    MakeReadOnly();
    // Every command here would succeed on a writable store: item 1 exists and so does the card
    // file. A failure therefore comes from the permissions.
    const std::vector<std::vector<std::string>> writes = {
        {"add", "contact", "--first", "New"},
        {"edit", "1", "--first", "Changed"},
        {"delete", "1"},
        {"import", (folder / "new.vcf").string()},
        {"sample", "--contacts", "1", "--appointments", "0", "--tasks", "0", "--force"},
        {"set-next-oid", "100"},
    };
    for (const auto& command : writes) {
        SCOPED_TRACE(command[0]);
        const ProgramRun run = RunAsAnotherUser(command);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.errors.find("the store " + (device / "pim.vol").string() + " is read-only"), std::string::npos)
            << run.errors;
    }
    // The list taken before any of the writes must still match after all of them.
    EXPECT_EQ(RunAsAnotherUser({"list"}).output, listed);
    // The refused writes must not leave a journal or a temporary file beside the store either.
    for (const fs::directory_entry& entry : fs::directory_iterator(device)) {
        EXPECT_EQ(entry.path().filename(), "pim.vol") << "nothing new in the folder";
    }
}

}  // namespace
