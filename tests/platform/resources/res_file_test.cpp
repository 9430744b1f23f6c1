/*
 * Checks the parser of compiled .res files and the resource calls that rest on it. ParseResFile
 * returns the entries it could read together with a list of problems, so the tests look at both: a
 * sound file has no problems, a damaged one keeps the entries before the damage. Malformed files
 * are built from EmptyEntry, which has to come first, and RawEntry, whose header may claim false
 * sizes. The last tests go through FindResource, LoadResource and GetModuleHandle on the
 * registered modules.
 */
#include "resources/res_file.h"

#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "resources/resource_name.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

using testing::TestResFile;

// Every resource of data/test.rc, by type and name.
TEST(ResFile, ParsesEveryEntryOfACompiledScript) {
    ResFile file = ParseResFile(TestResFile());
    EXPECT_TRUE(file.problems.empty());
    // The name is compared in kind, number and text together, so the half that is not in use must
    // be zero or empty as well.
    auto has = [&](WORD type, NameOrId name) {
        for (const ResourceEntry& entry : file.entries) {
            if (entry.type.isId && entry.type.id == type && entry.name.isId == name.isId && entry.name.id == name.id &&
                entry.name.text == name.text)
                return true;
        }
        return false;
    };
    // Strings are stored in blocks of sixteen: block n holds the ids from (n - 1) x 16 to n x 16 -
    // 1.
    EXPECT_TRUE(has(6, {true, 1, {}}));   // strings 0..15
    EXPECT_TRUE(has(6, {true, 2, {}}));   // strings 16..31
    EXPECT_TRUE(has(2, {true, 3, {}}));   // bitmap
    EXPECT_TRUE(has(14, {true, 5, {}}));  // icon group
    EXPECT_TRUE(has(4, {false, 0, u"MAIN"}));
    EXPECT_TRUE(has(9, {true, 7, {}}));
    EXPECT_TRUE(has(5, {true, 11, {}}));
    for (const ResourceEntry& entry : file.entries) {
        // Entries point into the file's own bytes instead of holding copies, so the bytes must
        // outlive the ResFile.
        EXPECT_GE(entry.data.data(), TestResFile().data());
        EXPECT_LE(entry.data.data() + entry.data.size(), TestResFile().data() + TestResFile().size());
    }
}

// Each prefix of a good file, in a buffer of exactly that size (so that the
// address sanitizer sees any read past it): the entries that fit whole are
// kept, and a cut anywhere but between entries is reported.
TEST(ResFile, TruncatedFileKeepsTheEntriesBeforeTheCut) {
    std::span<const uint8_t> whole = TestResFile();
    std::vector<size_t> ends;  // where each entry's data ends
    for (const ResourceEntry& entry : ParseResFile(whole).entries) {
        // The offset of the entry's end is also the shortest prefix that holds the entry whole.
        ends.push_back(size_t(entry.data.data() + entry.data.size() - whole.data()));
    }
    for (size_t length = 1; length < whole.size(); ++length) {
        std::vector<uint8_t> prefix(whole.begin(), whole.begin() + length);
        ResFile file = ParseResFile(prefix);
        size_t wholeEntries = 0;
        bool betweenEntries = length == 32;  // just the leading empty entry
        for (size_t end : ends) {
            if (end <= length) ++wholeEntries;
            // Data is padded to a multiple of four, and a cut inside the padding loses nothing. An
            // entry ending at 37 has 3 bytes of padding, so lengths 37 to 40 all count as between
            // entries.
            if (end <= length && length <= end + (4 - end % 4) % 4) betweenEntries = true;
        }
        ASSERT_EQ(file.entries.size(), wholeEntries) << "at length " << length;
        ASSERT_EQ(file.problems.empty(), betweenEntries) << "at length " << length;
        for (const ResourceEntry& entry : file.entries) {
            ASSERT_LE(entry.data.data() + entry.data.size(), prefix.data() + prefix.size());
        }
    }
}

// The entry that opens a .res file: no data, and the number 0 as both type and name. 0xFFFF says
// that a number follows instead of a text. The header is 8 bytes of sizes, 8 of type and name and
// 16 of zeros, 32 in all.
std::vector<uint8_t> EmptyEntry() {
    std::vector<uint8_t> bytes;
    testing::PutDword(bytes, 0);   // data size
    testing::PutDword(bytes, 32);  // header size
    testing::PutWord(bytes, 0xFFFF);
    testing::PutWord(bytes, 0);
    testing::PutWord(bytes, 0xFFFF);
    testing::PutWord(bytes, 0);
    for (int i = 0; i < 4; ++i) testing::PutDword(bytes, 0);
    return bytes;
}

// An RCDATA entry #9 holding `data`, with the given sizes in its header.
std::vector<uint8_t> RawEntry(std::vector<uint8_t> data, uint32_t dataSize, uint32_t headerSize) {
    // The sizes are written as given, true or not; the header really is 32 bytes long. No padding
    // is added, so another entry can follow only if the data is a multiple of four bytes.
    std::vector<uint8_t> bytes;
    testing::PutDword(bytes, dataSize);
    testing::PutDword(bytes, headerSize);
    testing::PutWord(bytes, 0xFFFF);
    testing::PutWord(bytes, 10);
    testing::PutWord(bytes, 0xFFFF);
    testing::PutWord(bytes, 9);
    for (int i = 0; i < 4; ++i) testing::PutDword(bytes, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The sizes that a bad entry claims, while it really has a header of 32 bytes and 4 bytes of data.
struct MalformedCase {
    const char* name;
    uint32_t dataSize;
    uint32_t headerSize;
};

class MalformedEntry : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedEntry, IsRefusedAndEarlierEntriesKept) {
    // The empty entry takes 32 bytes and the good one 36, so the bad one starts at offset 68 with
    // 36 bytes left in the file.
    std::vector<uint8_t> bytes = EmptyEntry();
    std::vector<uint8_t> good = RawEntry({1, 2, 3, 4}, 4, 32);
    bytes.insert(bytes.end(), good.begin(), good.end());
    std::vector<uint8_t> bad = RawEntry({5, 6, 7, 8}, GetParam().dataSize, GetParam().headerSize);
    bytes.insert(bytes.end(), bad.begin(), bad.end());

    ResFile file = ParseResFile(bytes);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].data.size(), 4u);
    EXPECT_EQ(file.problems.size(), 1u);
}

// With 36 bytes left, 32 + 5 and a header of 40 run past the end. The huge sizes catch sums that
// wrap in 32 bits: 0xFFFFFFFF + 32 would come out as 31 and seem to fit. 33 + 3 fits exactly, so
// there only the alignment is wrong.
INSTANTIATE_TEST_SUITE_P(ResFile, MalformedEntry,
                         ::testing::Values(MalformedCase{"DataPastTheEnd", 5, 32},
                                           MalformedCase{"HugeDataSize", 0xFFFFFFFF, 32},
                                           MalformedCase{"HeaderPastTheEnd", 0, 40},
                                           MalformedCase{"HugeHeaderSize", 0, 0xFFFFFFF0},
                                           MalformedCase{"HeaderTooSmallForItsFields", 4, 12},
                                           // Its data would start at an odd address: texts read in place misaligned.
                                           MalformedCase{"HeaderSizeNotAMultipleOfFour", 3, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResFile, RefusesAFileWithoutTheLeadingEmptyEntry) {
    // This entry is well formed; only the empty one before it is absent.
    std::vector<uint8_t> bytes = RawEntry({1, 2, 3, 4}, 4, 32);
    ResFile file = ParseResFile(bytes);
    EXPECT_TRUE(file.entries.empty());
    EXPECT_EQ(file.problems.size(), 1u);
    // No bytes at all is a problem too, not a file without resources.
    EXPECT_EQ(ParseResFile({}).problems.size(), 1u);
}

TEST(ResFile, NamesMatchIdsNumberedTextsAndTextsInAnyCase) {
    NameOrId id{true, 7, {}};
    NameOrId text{false, 0, u"MAIN"};
    EXPECT_TRUE(NameMatches(id, MAKEINTRESOURCE(7)));
    // A text of "#" and digits stands for the number, while a bare "7" is an ordinary text.
    EXPECT_TRUE(NameMatches(id, u"#7"));
    EXPECT_FALSE(NameMatches(id, u"#8"));
    EXPECT_FALSE(NameMatches(id, u"7"));
    EXPECT_TRUE(NameMatches(text, u"main"));
    EXPECT_FALSE(NameMatches(text, u"mains"));
    EXPECT_FALSE(NameMatches(text, MAKEINTRESOURCE(7)));
}

TEST(Resources, FindLoadLockAndSize) {
    HINSTANCE module = testing::TestModule();
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResource(module, MAKEINTRESOURCE(20), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(module, found), 32u);  // 2 + 2 x 7 words
    auto* words = static_cast<const uint16_t*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 20);
    EXPECT_EQ(words[2], 0xFFFE);
    // A null module means the program, and finding the same resource again gives the same handle.
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(20), RT_RCDATA), found);

    EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(21), RT_RCDATA), nullptr);
    // The two errors tell a known type without this name from a type the module does not have at
    // all.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(20), RT_VERSION), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // The address of a local is not a handle from FindResource, so both calls must refuse it.
    EXPECT_EQ(LoadResource(module, reinterpret_cast<HRSRC>(&found)), nullptr);
    EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(&found)), 0u);
}

TEST(Resources, ModulesAreFoundByName) {
    // This call registers the module on first use, and the lookups below need that to have
    // happened.
    HINSTANCE vesperon = testing::VesperonModule();
    EXPECT_EQ(GetModuleHandle(u"Vesperon"), vesperon);
    EXPECT_EQ(GetModuleHandle(u"vesperon.exe"), vesperon);
    EXPECT_EQ(GetModuleHandle(u"tessaly"), nullptr);
    EXPECT_NE(GetModuleHandle(nullptr), vesperon);
    EXPECT_EQ(GetModuleHandle(nullptr), ProgramInstance());
}

}  // namespace
}  // namespace ppc::resources
