// The entry list: order by arrival, clearing, and turning a list row back
// into the entry whose band holds it.
#include <gtest/gtest.h>

#include <vector>

#include "../../../search/results/result_entry.h"

namespace {

// Checks the doubly linked entry list: where an insertion lands, what clearing leaves, and which
// entry a row belongs to. Add fills in the key before it links the entry, since the key decides
// the place. Order walks from the head and checks the back links, the tail and the count on the
// way, so a broken link fails even when the order is right. The destructor clears the list, so a
// pointer from Add must not outlive it.
struct EntryList {
    ResultEntryList list{0, nullptr, nullptr, nullptr};
    ~EntryList() { ClearEntries(&list); }
    ResultEntry* Add(LONG sortIndex, ULONG oid, LONG top = 0, LONG bottom = 0) {
        ResultEntry* entry = NewEntry(&list, 0);
        entry->sortIndex = sortIndex;
        entry->oid = oid;
        entry->kind = RESULT_CONTACT;
        entry->bandTop = top;
        entry->bandBottom = bottom;
        InsertEntrySorted(&list, entry);
        return entry;
    }
    std::vector<ULONG> Order() const {
        std::vector<ULONG> order;
        const ResultEntry* previous = nullptr;
        for (const ResultEntry* entry = list.head; entry; entry = entry->next) {
            EXPECT_EQ(entry->prev, previous) << "links agree";
            if (!entry->next) {
                EXPECT_EQ(list.tail, entry) << "the last entry is the tail";
            }
            order.push_back(entry->oid);
            previous = entry;
        }
        EXPECT_EQ(LONG(order.size()), list.count);
        return order;
    }
};

TEST(ResultEntries, InsertionKeepsAscendingKeys) {
    struct Case {
        const char* name;
        std::vector<LONG> keys;      // inserted in this order; entry i gets oid i
        std::vector<ULONG> expected;  // oids from the head
    } cases[] = {
        {"rising keys go to the end", {0, 1, 2}, {0, 1, 2}},
        {"a smaller key goes in front", {5, 6, 1}, {2, 0, 1}},
        {"a key equal to the head's goes second", {3, 3}, {0, 1}},
        {"an equal key goes before the first equal one after the head", {1, 4, 4, 4}, {0, 3, 2, 1}},
        {"a key in the middle", {0, 10, 5}, {0, 2, 1}},
    };
    // For keys 1, 4, 4, 4 each new 4 goes before the earlier ones, so oids 1, 2, 3 end up as 3, 2,
    // 1 behind oid 0. For 3, 3 the equal key is the head's, and the newcomer goes behind it.
    for (const Case& test : cases) {
        EntryList entries;
        for (size_t index = 0; index < test.keys.size(); ++index) entries.Add(test.keys[index], ULONG(index));
        EXPECT_EQ(entries.Order(), test.expected) << test.name;
    }
}

TEST(ResultEntries, ClearingEmptiesTheListAndRestartsTheCount) {
    EntryList entries;
    entries.Add(0, 1);
    entries.Add(1, 2);
    ClearEntries(&entries.list);
    EXPECT_EQ(entries.list.count, 0);
    EXPECT_EQ(entries.list.head, nullptr);
    // The count serves as the arrival key, so after clearing the next entry gets key 0 again.
    entries.Add(entries.list.count, 3);
    EXPECT_EQ(entries.list.head->sortIndex, 0);
}

TEST(ResultEntries, HitTestFindsTheBandAndGivesSharedRowsToTheEarlierEntry) {
    EntryList entries;
    // Bands of consecutive entries share their boundary row.
    entries.Add(0, 100, 16, 30);
    entries.Add(1, 200, 30, 44);
    // An oid with its top bit set has to come back unchanged, as an unsigned value.
    entries.Add(2, 0x80000001u, 44, 58);
    // Both ends of a band belong to it. Row 30 ends the first band and starts the second, and the
    // earlier entry, oid 100, gets it; row 31 is the first to give 200.
    struct Case {
        LONG row;
        bool found;
        ULONG oid;
    } cases[] = {
        {15, false, 0}, {16, true, 100}, {29, true, 100}, {30, true, 100}, {31, true, 200},
        {44, true, 200}, {45, true, 0x80000001u}, {58, true, 0x80000001u}, {59, false, 0},
    };
    for (const Case& test : cases) {
        // Reset for each row, so an answer left from the row before cannot pass.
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
    // A value no entry supplied: a miss must leave the caller's oid as it was.
    ULONG oid = 7;
    ResultKind kind = 0;
    EXPECT_FALSE(HitTestEntries(&entries.list, 16, &oid, &kind));
    EXPECT_EQ(oid, 7u);
}

}  // namespace
