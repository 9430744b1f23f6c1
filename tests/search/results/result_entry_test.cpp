// The entry list: order by arrival, each entry's own text, clearing, and
// turning a list row back into the entry whose band holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../search/results/result_entry.h"

namespace {

struct EntryList {
    ResultEntryList list{};
    EntryList() { InitEntries(&list); }
    ~EntryList() { ClearEntries(&list); }
    ResultEntry* Add(ULONG oid, LONG top = 0, LONG bottom = 0, const std::u16string& text = u"") {
        ResultEntry* entry = AppendEntry(&list, oid, RESULT_CONTACT, text.c_str(), text.size());
        EXPECT_NE(entry, nullptr);
        if (!entry) return nullptr;
        entry->bandTop = top;
        entry->bandBottom = bottom;
        return entry;
    }
};

// A text of `length` units that differs from entry to entry.
std::u16string TextOf(ULONG oid, size_t length) {
    std::u16string text;
    for (size_t index = 0; index < length; ++index) text.push_back(char16_t(u'a' + (oid + index) % 26));
    return text;
}

// Entries and texts fill several of their blocks: a text that no longer
// fits a text block starts the next, whole.
TEST(ResultEntries, EntriesKeepTheirArrivalOrderAndTheirOwnTextsAcrossBlocks) {
    struct Case {
        const char* name;
        ULONG entries;
        size_t length;
    } cases[] = {
        {"no entry", 0, 0},
        {"one entry", 1, 5},
        {"a block of entries, and one more", RESULT_ENTRY_BLOCK + 1, 3},
        {"empty texts over several entry blocks", 3 * RESULT_ENTRY_BLOCK + 7, 0},
        {"the longest texts over many text blocks", 200, RESULT_TEXT_LENGTH - 1},
        {"texts beyond the limit are cut", 60, 2 * RESULT_TEXT_LENGTH},
    };
    for (const Case& test : cases) {
        EntryList entries;
        std::vector<std::u16string> texts;
        for (ULONG oid = 0; oid < test.entries; ++oid) {
            texts.push_back(TextOf(oid, test.length));
            ResultEntry* entry = AppendEntry(&entries.list, oid, RESULT_TASK - oid % 3, texts.back().c_str(), test.length);
            ASSERT_NE(entry, nullptr) << test.name;
            EXPECT_EQ(entry, EntryAt(&entries.list, LONG(oid))) << test.name;
        }
        ASSERT_EQ(entries.list.count, LONG(test.entries)) << test.name;
        for (ULONG oid = 0; oid < test.entries; ++oid) {
            const ResultEntry* entry = EntryAt(&entries.list, LONG(oid));
            ASSERT_NE(entry, nullptr) << test.name << ", entry " << oid;
            EXPECT_EQ(entry->oid, oid) << test.name;
            EXPECT_EQ(entry->kind, ResultKind(RESULT_TASK - oid % 3)) << test.name;
            EXPECT_EQ(std::u16string(entry->text), texts[oid].substr(0, RESULT_TEXT_LENGTH - 1))
                << test.name << ", entry " << oid;
        }
        EXPECT_EQ(EntryAt(&entries.list, LONG(test.entries)), nullptr) << test.name;
        EXPECT_EQ(EntryAt(&entries.list, -1), nullptr) << test.name;
    }
}

TEST(ResultEntries, AnEntryKeepsACopyOfItsText) {
    EntryList entries;
    std::u16string text = u"Anna Berg";
    const ResultEntry* entry = entries.Add(1, 0, 0, text);
    text.assign(u"Berit Anker");
    EXPECT_EQ(std::u16string(entry->text), u"Anna Berg");
}

TEST(ResultEntries, ClearingEmptiesTheListAndRestartsTheCount) {
    EntryList entries;
    entries.Add(1);
    entries.Add(2);
    ClearEntries(&entries.list);
    EXPECT_EQ(entries.list.count, 0);
    EXPECT_EQ(EntryAt(&entries.list, 0), nullptr);
    entries.Add(3);
    EXPECT_EQ(entries.list.count, 1);
    EXPECT_EQ(EntryAt(&entries.list, 0)->oid, 3u);
}

TEST(ResultEntries, HitTestFindsTheBandAndGivesSharedRowsToTheEarlierEntry) {
    EntryList entries;
    // Bands of consecutive entries share their boundary row.
    entries.Add(100, 16, 30);
    entries.Add(200, 30, 44);
    entries.Add(0x80000001u, 44, 58);
    struct Case {
        LONG row;
        bool found;
        ULONG oid;
    } cases[] = {
        {15, false, 0}, {16, true, 100}, {29, true, 100}, {30, true, 100}, {31, true, 200},
        {44, true, 200}, {45, true, 0x80000001u}, {58, true, 0x80000001u}, {59, false, 0},
    };
    for (const Case& test : cases) {
        ULONG oid = 0;
        ResultKind kind = 0;
        EXPECT_EQ(bool(HitTestEntries(&entries.list, test.row, &oid, &kind)), test.found) << "row " << test.row;
        if (test.found) {
            EXPECT_EQ(oid, test.oid) << "row " << test.row;
            EXPECT_EQ(kind, RESULT_CONTACT);
        }
    }
}

TEST(ResultEntries, AnEmptyListHitsNothing) {
    EntryList entries;
    ULONG oid = 7;
    ResultKind kind = 0;
    EXPECT_FALSE(HitTestEntries(&entries.list, 16, &oid, &kind));
    EXPECT_EQ(oid, 7u);
}

}  // namespace
