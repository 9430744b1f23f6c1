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
        Writer(StoreFile(), pipes[1], 1000000);
    });
    close(pipes[1]);
    std::vector<uint32_t> saved;
    uint32_t oid;
    while (saved.size() < 150 && read(pipes[0], &oid, sizeof oid) == sizeof oid) saved.push_back(oid);
    writer.Kill();
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL);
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

}  // namespace
}  // namespace ppc::pimstore::testing
