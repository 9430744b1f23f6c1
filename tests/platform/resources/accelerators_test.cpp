/*
 * Checks how accelerator tables are read from resource bytes and how their handles live. Entries
 * builds raw tables for ParseAccelerators, while the handle tests go through LoadAccelerators or
 * CreateAcceleratorHandle and look inside with AcceleratorEntries. AsTuples turns both kinds of
 * result into values that compare directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "ce/resources.h"
#include "ce/user.h"
#include "resources/module.h"
#include "test_ids.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

using Entry = std::tuple<int, int, int>;  // flags, key, command

std::vector<Entry> AsTuples(const std::vector<ACCEL>& entries) {
    std::vector<Entry> tuples;
    for (const ACCEL& entry : entries) tuples.emplace_back(entry.fVirt, entry.key, entry.cmd);
    return tuples;
}

// An entry takes 8 bytes: flags, key and command as words, then a padding word.
std::vector<uint8_t> Entries(std::initializer_list<std::array<uint16_t, 3>> entries) {
    std::vector<uint8_t> bytes;
    for (const auto& entry : entries) {
        for (uint16_t word : entry) testing::PutWord(bytes, word);
        testing::PutWord(bytes, 0);
    }
    return bytes;
}

TEST(LoadAccelerators, GivesTheEntriesWithoutTheLastMarker) {
    HACCEL table = LoadAccelerators(testing::TestModule(), MAKEINTRESOURCE(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    const std::vector<ACCEL>* entries = AcceleratorEntries(table);
    ASSERT_NE(entries, nullptr);
    std::vector<Entry> expected = {{FVIRTKEY | FNOINVERT | FCONTROL, 0x41, 40003},
                                   {FVIRTKEY | FSHIFT | FALT, 0x2E, 500},
                                   {FVIRTKEY | FNOINVERT | FCONTROL, 0x51, 1}};
    EXPECT_EQ(AsTuples(*entries), expected);
    // Loading the same resource again gives the same handle. Such a table cannot be destroyed by
    // its user, and its entries stay readable after the attempt.
    EXPECT_EQ(LoadAccelerators(testing::TestModule(), MAKEINTRESOURCE(IDR_ACCELERATORS)), table);
    EXPECT_FALSE(DestroyAcceleratorHandle(table));
    EXPECT_NE(AcceleratorEntries(table), nullptr);
    EXPECT_EQ(LoadAccelerators(testing::TestModule(), MAKEINTRESOURCE(IDR_ACCELERATORS + 1)), nullptr);
}

TEST(ParseAccelerators, StopsAtTheLastMarker) {
    // The second entry's 0x81 is 0x01 with the end marker 0x80. The marker is taken out of the
    // flags, and the entry for 'C' behind it is not read.
    std::optional<std::vector<ACCEL>> entries =
        ParseAccelerators(Entries({{0x01, 'A', 1}, {0x81, 'B', 2}, {0x01, 'C', 3}}));
    ASSERT_TRUE(entries);
    std::vector<Entry> expected = {{0x01, 'A', 1}, {0x01, 'B', 2}};
    EXPECT_EQ(AsTuples(*entries), expected);
}

TEST(ParseAccelerators, RefusesATableWithoutTheMarker) {
    EXPECT_FALSE(ParseAccelerators(Entries({{0x01, 'A', 1}, {0x01, 'B', 2}})));
    std::vector<uint8_t> cut = Entries({{0x01, 'A', 1}, {0x81, 'B', 2}});
    // Two entries make 16 bytes. With 15, the entry that carries the marker is incomplete.
    cut.pop_back();
    EXPECT_FALSE(ParseAccelerators(cut));
    EXPECT_FALSE(ParseAccelerators({}));
}

TEST(AcceleratorHandles, CreatedTablesLiveUntilDestroyed) {
    HACCEL table = CreateAcceleratorHandle({{FVIRTKEY, 0x20, 7}});
    ASSERT_NE(AcceleratorEntries(table), nullptr);
    EXPECT_EQ(AcceleratorEntries(table)->size(), 1u);
    EXPECT_TRUE(DestroyAcceleratorHandle(table));
    EXPECT_EQ(AcceleratorEntries(table), nullptr);
    // The handle is already gone, so a second destroy reports failure.
    EXPECT_FALSE(DestroyAcceleratorHandle(table));
    EXPECT_EQ(AcceleratorEntries(nullptr), nullptr);
}

}  // namespace
}  // namespace ppc::resources
