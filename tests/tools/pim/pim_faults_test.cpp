// The pim tool under injected I/O failures of its store (the faulty VFS
// preloaded into it) at every step of a command that writes: it exits with
// 1 and says what failed, leaving the store as it was, or exits with 0 and
// the change is there; the store opens and passes SQLite's integrity check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faulty_vfs.h"
#include "pimstore/store.h"
#include "program.h"
#include "store_content.h"
#include "temporary_folder.h"

namespace {

using ppc::pimstore::ItemKind;
using ppc::pimstore::ItemRecord;
using ppc::pimstore::Store;
using ppc::pimstore::TextField;
using ppc::testing::FileCall;
using ppc::testing::StoreFault;

// The name labels this case in failure messages and in the printed summary; the arguments follow
// "--root <device>" on the tool's command line.
struct Command {
    const char* name;
    std::vector<std::string> arguments;
};

// The master copy in "filled" is written once in SetUp and the tool is never pointed at it. Run
// gives the tool a fresh copy in "device" instead, so what one failed run leaves behind can't
// reach the next, and Content reads whatever is in "device" at that moment.
class PimFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "filled");
        // The local pointer lets go of the store when SetUp returns. That matters because Run
        // copies pim.vol alone: a save still waiting in a "-wal" file beside it would be missing
        // from the copy.
        auto store = Store::Open(folder.path() / "filled" / "pim.vol").store;
        ASSERT_TRUE(store);
        // A new store numbers its items from 1, so Zoë is 1, Bo is 2 and Ida is 3. The test's
        // "edit 2" and "delete 3" depend on this order.
        for (const char16_t* name : {u"Zoë", u"Bo", u"Ida"}) {
            ItemRecord record;
            record.kind = ItemKind::Contact;
            record.Text(TextField::FirstName) = name;
            record.Text(TextField::LastName) = u"Łukasiewicz";
            ASSERT_EQ(store->Save(record), S_OK);
        }
        // Two cards make the import save more than one item, so a failure between the two shows
        // whether the first one is taken back as well.
        std::ofstream(folder.path() / "card.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-1\r\nN:Nowak;Anna;;;\r\n"
                                                     "FN:Anna Nowak\r\nTEL;TYPE=CELL:+48 600 100 200\r\nEND:VCARD\r\n"
                                                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-2\r\nN:Berg;Ole;;;\r\n"
                                                     "FN:Ole Berg\r\nEND:VCARD\r\n";
    }

    std::filesystem::path device() const { return folder.path() / "device"; }

    // Runs pim on a copy of the filled store, under `fault`; the calls its
    // store made, and whether the fault was reached.
    ppc::testing::ProgramRun Run(const Command& command, const StoreFault& fault,
                                 std::vector<FileCall>* calls = nullptr, bool* injected = nullptr) {
        // The whole folder goes, not just pim.vol: a failed run can leave a "-wal" file behind,
        // and SQLite could apply it to the fresh copy when the store is next opened.
        std::filesystem::remove_all(device());
        std::filesystem::create_directories(device());
        std::filesystem::copy_file(folder.path() / "filled" / "pim.vol", device() / "pim.vol");
        const auto callsFile = folder.path() / "calls";
        // Without this a run that writes no call list would be read as having made the calls of
        // the run before it, or as having met its fault.
        std::filesystem::remove(callsFile);
        // Options the caller has set are kept, and the new one is joined to them with a colon:
        // "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
        std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
        // The sanitizer's runtime would want to come before the preloaded library.
        asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
        std::vector<std::string> arguments = {"--root", device().string()};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        // The fault travels in the environment as three numbers separated by spaces: StoreFault{5,
        // true, -1} becomes "5 1 -1".
        const auto run = ppc::testing::RunProgram(
            PIM_PATH, arguments,
            {{"LD_PRELOAD", FAULTY_STORE_PRELOAD_PATH},
             {"ASAN_OPTIONS", asan},
             {"PPC_TEST_STORE_FAULT", std::to_string(fault.failingCall) + " " + std::to_string(int(fault.diskFull)) +
                                          " " + std::to_string(fault.diskRoom)},
             {"PPC_TEST_STORE_CALLS", callsFile.string()}});
        // A line is either the word "injected" or the number of a FileCall. The order is kept, so
        // the place of a call in the vector is the number that later makes that call fail. If
        // there is no file, the loop ends at once and the run counts as not injected.
        std::ifstream lines(callsFile);
        std::string line;
        if (injected != nullptr) *injected = false;
        while (std::getline(lines, line)) {
            if (line == "injected") {
                if (injected != nullptr) *injected = true;
            } else if (calls != nullptr) {
                calls->push_back(FileCall(std::stoi(line)));
            }
        }
        return run;
    }

    // The store as the next program finds it; UIDs made at random left out.
    std::string Content(const std::string& where) {
        // The test opens the store in its own process, after the tool has ended, so any recovery
        // SQLite has to do happens here without the fault. The result is kept in a local because
        // the reference below points into it.
        ppc::pimstore::OpenedStore opened = Store::Open(device() / "pim.vol");
        const std::shared_ptr<Store>& store = opened.store;
        if (!store) {
            // The failure is recorded and a text still returned, so the sweep carries on with the
            // next fault instead of stopping at the first broken store.
            ADD_FAILURE() << where << ": the store does not open: " << opened.error;
            return "no store";
        }
        EXPECT_EQ(ppc::testing::IntegrityCheck(store->Connection()), "ok") << where;
        // Two runs of the same add draw different UIDs, so with those included a successful run
        // could never equal the content of the clean one.
        return ppc::testing::StoreContent(store->Connection(), false);
    }

    ppc::testing::TemporaryFolder folder;
};

// For each command, a run without a fault records the store's calls and the content to expect on
// success. The command is then repeated once per fault, and its exit code decides which content
// the store must have: the new one after 0, the old one after 1. Nothing in between is accepted.
TEST_F(PimFaultsTest, ACommandThatFailsToWriteSaysSoAndLeavesTheStoreAsItWas) {
    const Command commands[] = {
        {"add", {"add", "contact", "--first", "Anna", "--last", "Nowak"}},
        {"edit", {"edit", "2", "--company", "Fabrikam", "--mobile", ""}},
        {"delete", {"delete", "3"}},
        {"import", {"import", (folder.path() / "card.vcf").string()}},
    };
    int injected = 0;
    for (const Command& command : commands) {
        std::vector<FileCall> calls;
        const auto clean = Run(command, StoreFault{}, &calls);
        ASSERT_EQ(clean.exitCode, 0) << command.name << ": " << clean.errors;
        // A run without the preloaded library would write no calls, the sweep would have next to
        // nothing to inject, and the test would pass without testing anything.
        ASSERT_GE(calls.size(), 10u) << command.name << ": the faulty store was not preloaded";
        const std::string newContent = Content(command.name);
        // The old content is read from a fresh copy through the same Content call as the new one,
        // so the two differ by what the command did and not by how they were read.
        std::filesystem::remove_all(device());
        std::filesystem::create_directories(device());
        std::filesystem::copy_file(folder.path() / "filled" / "pim.vol", device() / "pim.vol");
        const std::string oldContent = Content(command.name);
        // If the command changed nothing, both outcomes below would accept the same content and
        // prove nothing.
        ASSERT_NE(newContent, oldContent) << command.name;

        std::vector<StoreFault> faults;
        // Every recorded call fails once, and a write fails a second time as a full disk. With 40
        // calls of which 12 are writes, that makes 52 faults, and the three limits on room below
        // bring them to 55.
        for (int call = 0; call < int(calls.size()); ++call) {
            faults.push_back(StoreFault{call, false, -1});
            if (calls[call] == FileCall::Write) faults.push_back(StoreFault{call, true, -1});
        }
        // Here no single call is picked (-1); the disk has a limited room instead. Zero is a real
        // limit, which is why -1 stands for none.
        for (const long long room : {0LL, 4096LL, 16384LL}) faults.push_back(StoreFault{-1, false, room});
        int refused = 0;
        int reached = 0;
        for (const StoreFault& fault : faults) {
            const std::string where = std::string(command.name) + ", " + ppc::testing::Describe(fault);
            bool wasInjected = false;
            const auto run = Run(command, fault, nullptr, &wasInjected);
            // A command may end without meeting its fault, for example when the room is enough for
            // all it writes. Such a run says nothing about failures and isn't counted.
            if (!wasInjected) continue;
            ++reached;
            const std::string content = Content(where);
            // A command may get over a failed call and still exit with 0, but then its change must
            // be there in full.
            if (run.exitCode == 0) {
                EXPECT_EQ(content, newContent) << where;
            } else {
                ++refused;
                EXPECT_EQ(run.exitCode, 1) << where << ": " << run.errors;
                EXPECT_NE(run.errors.find("pim: "), std::string::npos) << where << ": " << run.errors;
                EXPECT_EQ(content, oldContent) << where << ": " << run.errors;
                // The test is for 0 or more, so that a disk with no room at all counts as full
                // too.
                if (fault.diskFull || fault.diskRoom >= 0) {
                    // SQLite's words when the open meets it, the store's when a save does.
                    EXPECT_TRUE(run.errors.find("no room left for the store") != std::string::npos ||
                                run.errors.find("disk is full") != std::string::npos)
                        << where << ": " << run.errors;
                }
            }
        }
        std::printf("pim %s: %zu calls, %d failures injected, %d refused\n", command.name, calls.size(), reached,
                    refused);
        injected += reached;
    }
    std::printf("injected %d failures into pim's store\n", injected);
}

}  // namespace
