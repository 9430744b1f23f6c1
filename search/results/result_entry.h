// Found items, kept in arrival order with the list rows each one occupies.
#pragma once

#include <windows.h>

typedef LONG ResultKind;
#define RESULT_CONTACT 1
#define RESULT_APPOINTMENT 2
#define RESULT_TASK 3

// The longest text an entry keeps, its terminator included.
#define RESULT_TEXT_LENGTH 700

// A search may keep hundreds of thousands of entries, so an entry is small
// and no heap block of its own: entries are kept in blocks of
// RESULT_ENTRY_BLOCK, their texts one after another in blocks of
// RESULT_TEXT_BLOCK units.
#define RESULT_ENTRY_BLOCK 1024
#define RESULT_TEXT_BLOCK 16384

struct ResultEntry {
    // The entry's own copy, terminated, in the list's text blocks; freed
    // with the list's entries.
    LPCWSTR text;
    ULONG oid;
    LONG bandTop;
    LONG bandBottom;
    ResultKind kind;
};

struct ResultTextBlock;

struct ResultEntryList {
    LONG count;
    // The entry blocks in order, `blockSlots` places of which the first
    // (count + RESULT_ENTRY_BLOCK - 1) / RESULT_ENTRY_BLOCK are in use.
    ResultEntry** blocks;
    LONG blockSlots;
    // The text block being filled, which links to the ones filled before.
    ResultTextBlock* texts;
};

// An empty list; ClearEntries makes a list empty again, and frees what it held.
void InitEntries(ResultEntryList* list);
void ClearEntries(ResultEntryList* list);
// Adds an entry after the last one, its band empty, with a copy of `length`
// units of `text` (at most RESULT_TEXT_LENGTH - 1). NULL when there is no
// memory for it: the list stays as it was.
ResultEntry* AppendEntry(ResultEntryList* list, ULONG oid, ResultKind kind, LPCWSTR text, size_t length);
// The entry at `index` in arrival order (from 0), or NULL past the ends.
ResultEntry* EntryAt(const ResultEntryList* list, LONG index);
// The first entry whose band holds the row.
BOOL HitTestEntries(const ResultEntryList* list, LONG row, ULONG* oid, ResultKind* kind);
