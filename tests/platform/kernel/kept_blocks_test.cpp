// Blocks kept by a thread for its next object of the same size.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kernel/kept_blocks.h"

namespace {

using Kept = ppc::kernel::KeptBlocks<200, 4>;

// A freed block is the next one taken on its thread, whole and writable; past
// the number kept, freed blocks go back to the allocator; a block freed on
// another thread is kept there, and given back when it ends.
TEST(KeptBlocks, AFreedBlockIsTakenAgainOnItsThreadUpToTheNumberKept) {
    void* first = Kept::Take();
    std::memset(first, 0x5A, 200);
    Kept::Give(first);
    void* again = Kept::Take();
    EXPECT_EQ(again, first);
    std::memset(again, 0xA5, 200);

    std::vector<void*> blocks{again};
    for (int index = 0; index < 7; ++index) blocks.push_back(Kept::Take());
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size()) << "blocks in use are apart";
    for (void* block : blocks) Kept::Give(block);
    // The first four given back are kept, the last one given first.
    std::set<void*> kept;
    for (int index = 0; index < 4; ++index) kept.insert(Kept::Take());
    EXPECT_EQ(kept, std::set<void*>(blocks.begin(), blocks.begin() + 4));

    void* elsewhere = nullptr;
    std::thread([&] {
        for (void* block : kept) Kept::Give(block);
        elsewhere = Kept::Take();
    }).join();
    EXPECT_TRUE(kept.contains(elsewhere)) << "kept by the thread that freed it";
    Kept::Give(elsewhere);
    Kept::Give(nullptr);
}

}  // namespace
