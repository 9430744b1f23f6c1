// Surfaces' pixel memory: where requests go, that blocks keep apart, that
// freed room is joined and used again, and that what goes back to the
// kernel is never a block still in use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gdi/pixel_memory.h"

namespace ppc::gdi {
namespace {

// A block and the byte it is filled with.
struct Block {
    void* memory;
    size_t bytes;
    unsigned char fill;
};

void Fill(const Block& block) { std::memset(block.memory, block.fill, block.bytes); }

bool Intact(const Block& block) {
    const auto* bytes = static_cast<const unsigned char*>(block.memory);
    for (size_t i = 0; i < block.bytes; ++i)
        if (bytes[i] != block.fill) return false;
    return true;
}

TEST(PixelMemory, RequestsGoWhereTheirSizeSays) {
    struct Case {
        const char* name;
        size_t bytes;
        bool inRange;
    } cases[] = {
        {"an icon", 16 * 16 * 4, false},
        {"just below a large block", LargePixelBlock - 4, false},
        {"a large block", LargePixelBlock, true},
        {"a screen", 240 * 320 * 4, true},
        {"more than the range", PixelRangeBytes + 4096, false},
    };
    for (const Case& test : cases) {
        void* memory = AllocatePixels(test.bytes);
        ASSERT_NE(memory, nullptr) << test.name;
        EXPECT_EQ(InPixelRange(memory), test.inRange) << test.name;
        static_cast<unsigned char*>(memory)[0] = 1;
        ReleasePixels(memory, test.bytes);
    }
}

TEST(PixelMemory, BlocksKeepApartAndFreedRoomIsJoinedAndUsedAgain) {
    const size_t before = PixelRangeInUse();
    std::vector<Block> blocks;
    const size_t sizes[] = {240 * 294 * 4, 236 * 238 * 4, LargePixelBlock + 1, 240 * 26 * 4 + 4096, 232 * 180 * 4};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        blocks.push_back({AllocatePixels(sizes[i]), sizes[i], static_cast<unsigned char>(0x11 * (i + 1))});
        Fill(blocks.back());
    }
    for (const Block& block : blocks) EXPECT_TRUE(Intact(block)) << "the block of " << block.bytes << " bytes";
    EXPECT_GT(PixelRangeInUse(), before);

    // The first two freed make one room: a block as large as both fits
    // there, below the rest, and the others keep their bytes.
    ReleasePixels(blocks[0].memory, blocks[0].bytes);
    ReleasePixels(blocks[1].memory, blocks[1].bytes);
    Block joined{AllocatePixels(sizes[0] + sizes[1]), sizes[0] + sizes[1], 0x77};
    EXPECT_LE(joined.memory, blocks[0].memory) << "the freed rooms were not joined";
    Fill(joined);
    for (size_t i = 2; i < blocks.size(); ++i) EXPECT_TRUE(Intact(blocks[i])) << "the block of " << blocks[i].bytes << " bytes";
    // A room freed between two blocks in use takes a block of its size again.
    ReleasePixels(blocks[3].memory, blocks[3].bytes);
    void* again = AllocatePixels(sizes[3]);
    EXPECT_LE(again, blocks[3].memory);
    ReleasePixels(again, sizes[3]);

    ReleasePixels(joined.memory, joined.bytes);
    ReleasePixels(blocks[2].memory, blocks[2].bytes);
    ReleasePixels(blocks[4].memory, blocks[4].bytes);
    EXPECT_EQ(PixelRangeInUse(), before);
}

TEST(PixelMemory, AFullRangeLeavesTheRestToTheHeap) {
    const size_t before = PixelRangeInUse();
    constexpr size_t Bytes = 8 * 1024 * 1024;
    std::vector<void*> taken;
    while (true) {
        void* memory = AllocatePixels(Bytes);
        taken.push_back(memory);
        if (!InPixelRange(memory)) break;
        ASSERT_LT(taken.size(), PixelRangeBytes / Bytes + 2) << "the range gave more than it holds";
    }
    static_cast<unsigned char*>(taken.back())[Bytes - 1] = 1;
    for (void* memory : taken) ReleasePixels(memory, Bytes);
    EXPECT_EQ(PixelRangeInUse(), before);
}

// Freed memory far enough in goes back to the kernel; a block in use next to
// it, or beyond it, keeps its bytes.
TEST(PixelMemory, MemoryGivenBackSparesTheBlocksInUse) {
    constexpr size_t Large = 20 * 1024 * 1024;
    Block first{AllocatePixels(Large), Large, 0x21};
    Block neighbour{AllocatePixels(LargePixelBlock), LargePixelBlock, 0x42};
    Block far{AllocatePixels(3 * 1024 * 1024), 3 * 1024 * 1024, 0x63};
    ASSERT_TRUE(InPixelRange(first.memory) && InPixelRange(neighbour.memory) && InPixelRange(far.memory));
    Fill(neighbour);
    Fill(far);
    ReleasePixels(first.memory, first.bytes);
    EXPECT_TRUE(Intact(neighbour));
    EXPECT_TRUE(Intact(far));
    ReleasePixels(neighbour.memory, neighbour.bytes);
    EXPECT_TRUE(Intact(far));
    // What went back is usable again.
    Block again{AllocatePixels(Large), Large, 0x35};
    Fill(again);
    EXPECT_TRUE(Intact(again));
    EXPECT_TRUE(Intact(far));
    ReleasePixels(again.memory, again.bytes);
    ReleasePixels(far.memory, far.bytes);
}

// What /proc/self/smaps says of the mapping that holds `address`: its
// field `field` in kB, or -1 when there is no such mapping.
long MappingField(const void* address, const std::string& field) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// A block costs the pages it is written on: beyond the one large page that
// a program's start fills with its windows, no block is held in a 2 MB
// page, which a block of a few hundred kB would hold whole.
TEST(PixelMemory, BlocksBeyondTheFirstLargePageAreHeldInSmallPages) {
    struct Case {
        const char* name;
        size_t bytes;
    } cases[] = {
        {"a screen", 240 * 320 * 4},
        {"a large page's worth", 2 * 1024 * 1024},
        {"a tall canvas", 230 * 3000 * 4},
        {"a screen again", 240 * 320 * 4},
    };
    std::vector<Block> blocks;
    for (const Case& test : cases) {
        blocks.push_back({AllocatePixels(test.bytes), test.bytes, 0x5A});
        ASSERT_TRUE(InPixelRange(blocks.back().memory)) << test.name;
        Fill(blocks.back());
        EXPECT_GE(MappingField(blocks.back().memory, "Rss"), long(test.bytes / 1024)) << test.name;
        EXPECT_LE(MappingField(blocks.back().memory, "AnonHugePages"), 2048) << test.name;
    }
    for (const Block& block : blocks) ReleasePixels(block.memory, block.bytes);
}

// The range is memory of our own, out of AddressSanitizer's sight unless it
// is told: a write past a surface's pixels must still be caught there.
TEST(PixelMemoryDeathTest, AWritePastThePixelsIsCaughtUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    const size_t bytes = LargePixelBlock + 12;  // its block has room to spare after the pixels
    void* memory = AllocatePixels(bytes);
    ASSERT_TRUE(InPixelRange(memory));
    static_cast<volatile char*>(memory)[bytes - 1] = 1;
    EXPECT_DEATH(static_cast<volatile char*>(memory)[bytes] = 1, "AddressSanitizer");
    ReleasePixels(memory, bytes);
    EXPECT_DEATH(static_cast<volatile char*>(memory)[0] = 1, "AddressSanitizer") << "a block given back";
#else
    GTEST_SKIP() << "only a build with AddressSanitizer can tell";
#endif
}

}  // namespace
}  // namespace ppc::gdi
