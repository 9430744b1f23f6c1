// Several processes on one store: a writer and a reader at once, and a
// writer killed in the middle of its saves.
#include "program.h"
#include "store_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <set>

#include <sqlite3.h>

namespace ppc::pimstore::testing {
namespace {

using Concurrency = StoreFixture;

// Saves `count` contacts one transaction each, writing each saved oid to `pipe`.
[[noreturn]] void Writer(const std::filesystem::path& file, int pipe, int count) {
    auto store = Store::Open(file).store;
    if (!store) _exit(3);
    for (int index = 0; index < count; ++index) {
        ItemRecord record = Contact(u"Writer", kernel::ToUtf16(std::to_string(index)));
        if (FAILED(store->Save(record))) _exit(4);
        if (write(pipe, &record.oid, sizeof record.oid) != sizeof record.oid) _exit(5);
    }
    _exit(0);
}

// Adds a batch of `size` contacts, one transaction, for each '+' that
// arrives on `turns`, writing each added oid to `oids`, until a '.'.
[[noreturn]] void BatchWriter(const std::filesystem::path& file, int turns, int oids, int size) {
    auto store = Store::Open(file).store;
    if (!store) _exit(3);
    char turn;
    while (read(turns, &turn, 1) == 1 && turn == '+') {
        std::vector<ItemRecord> records(size_t(size), Contact(u"Batch"));
        if (FAILED(store->SaveAll(records))) _exit(4);
        for (const ItemRecord& record : records) {
            if (write(oids, &record.oid, sizeof record.oid) != sizeof record.oid) _exit(5);
        }
    }
    _exit(0);
}

// Reads until the pipe ends, which happens only once no process holds its write end; the caller
// must have closed its own copy first.
std::vector<uint32_t> ReadOids(int pipe) {
    std::vector<uint32_t> oids;
    uint32_t oid;
    while (read(pipe, &oid, sizeof oid) == sizeof oid) oids.push_back(oid);
    return oids;
}

TEST_F(Concurrency, OneProcessSavesWhileAnotherWalks) {
    OpenStore();  // created before the two start
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    constexpr int Count = 300;
    ppc::testing::StartedProgram writer([&]() -> int {
        close(pipes[0]);
        Writer(StoreFile(), pipes[1], Count);
    });
    close(pipes[1]);
    auto store = OpenStore();
    int walks = 0;
    size_t seen = 0;
    std::optional<int> exitCode;
    while (!(exitCode = writer.Poll()) || walks == 0) {
        const RestrictionResult all = ParseRestriction(ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0");
        auto walk = store->Walk(ItemKind::Contact, all.condition);
        ASSERT_TRUE(walk);
        std::vector<uint32_t> oids;
        ItemRecord record;
        HRESULT result;
        while ((result = walk->Next(record)) == S_OK) oids.push_back(record.oid);
        ASSERT_EQ(result, S_FALSE) << "a walk never fails while another process writes";
        ASSERT_TRUE(std::is_sorted(oids.begin(), oids.end()));
        ASSERT_GE(oids.size(), seen) << "nothing saved disappears";
        seen = oids.size();
        ++walks;
    }
    ASSERT_EQ(exitCode, 0);
    const std::vector<uint32_t> saved = ReadOids(pipes[0]);
    close(pipes[0]);
    ASSERT_EQ(saved.size(), size_t(Count));
    for (uint32_t oid : saved) {
        ItemRecord record;
        EXPECT_EQ(store->Read(oid, record), S_OK) << oid;
    }
    EXPECT_EQ(CountOf(*store, ItemKind::Contact), Count);
}

TEST_F(Concurrency, AKilledWriterLosesNothingItSaved) {
    OpenStore();
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    ppc::testing::StartedProgram writer([&]() -> int {
        close(pipes[0]);
        // Far more saves than the test waits for, so that the writer is still busy when it is
        // killed.
        Writer(StoreFile(), pipes[1], 1000000);
    });
    close(pipes[1]);
    std::vector<uint32_t> saved;
    uint32_t oid;
    while (saved.size() < 150 && read(pipes[0], &oid, sizeof oid) == sizeof oid) saved.push_back(oid);
    writer.Kill();
    // 128 + 9 = 137 shows that the signal ended the writer, not one of its own exit codes.
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL);
    // Oids still in the pipe at the kill were saved as well and must be found too.
    for (uint32_t more : ReadOids(pipes[0])) saved.push_back(more);
    close(pipes[0]);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    Statement check(store->Connection(), "PRAGMA integrity_check");
    ASSERT_EQ(check.Step(), SQLITE_ROW);
    EXPECT_EQ(kernel::ToUtf8(check.Text(0)), "ok");
    for (uint32_t each : saved) {
        ItemRecord record;
        EXPECT_EQ(store->Read(each, record), S_OK) << each;
    }
    // The counter stayed ahead of every oid given out.
    ItemRecord next = Contact(u"after");
    ASSERT_EQ(store->Save(next), S_OK);
    EXPECT_GT(next.oid, *std::max_element(saved.begin(), saved.end()));
}

// Two processes taking turns at adding batches, each process with its
// store open all along, never give out one oid twice: each transaction reads
// the counter the other's last one left.
TEST_F(Concurrency, TwoProcessesTakingTurnsNeverGiveOutOneOidTwice) {
    OpenStore();
    constexpr int Turns = 10, Size = 3;
    struct Writer {
        int turns[2], oids[2];
        std::unique_ptr<ppc::testing::StartedProgram> program;
    } writers[2];
    for (Writer& each : writers) {
        ASSERT_EQ(pipe(each.turns), 0);
        ASSERT_EQ(pipe(each.oids), 0);
        each.program = std::make_unique<ppc::testing::StartedProgram>([&]() -> int {
            close(each.turns[1]);
            close(each.oids[0]);
            BatchWriter(StoreFile(), each.turns[0], each.oids[1], Size);
        });
        close(each.turns[0]);
        close(each.oids[1]);
    }
    std::vector<uint32_t> saved;
    for (int turn = 0; turn < Turns; ++turn) {
        Writer& writer = writers[turn % 2];
        ASSERT_EQ(write(writer.turns[1], "+", 1), 1);
        for (int index = 0; index < Size; ++index) {
            uint32_t oid = 0;
            ASSERT_EQ(read(writer.oids[0], &oid, sizeof oid), ssize_t(sizeof oid)) << "turn " << turn;
            saved.push_back(oid);
        }
    }
    for (Writer& each : writers) {
        // Each writer's end of the other's pipes is open in the other too:
        // a writer is told to end rather than left to see the pipe close.
        EXPECT_EQ(write(each.turns[1], ".", 1), 1);
        close(each.turns[1]);
        EXPECT_EQ(each.program->Wait(), 0);
        close(each.oids[0]);
    }
    EXPECT_EQ(std::set<uint32_t>(saved.begin(), saved.end()).size(), saved.size());
    EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end()));
    auto store = OpenStore();
    EXPECT_EQ(CountOf(*store, ItemKind::Contact), Turns * Size);
    uint64_t next = 0;
    ASSERT_EQ(store->NextOid(next), S_OK);
    EXPECT_EQ(next, uint64_t(saved.back()) + 1);
}

}  // namespace
}  // namespace ppc::pimstore::testing
