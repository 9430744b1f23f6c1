// Found items, kept in arrival order with the list rows each one occupies.
#pragma once

#include <windows.h>

typedef LONG ResultKind;
#define RESULT_CONTACT 1
#define RESULT_APPOINTMENT 2
#define RESULT_TASK 3

// The longest text an entry keeps, its terminator included.
#define RESULT_TEXT_LENGTH 700

struct ResultEntry {
    // The entry's own copy, as long as the text, kept beside the entry.
    WCHAR* text;
    ULONG oid;
    LONG sortIndex;
    LONG bandTop;
    LONG bandBottom;
    ResultKind kind;
    ResultEntry* next;
    ResultEntry* prev;
};

struct ResultBlock;

struct ResultEntryList {
    LONG count;
    ResultEntry* head;
    // The last entry: every new hit of a search belongs after it, so keeping
    // it spares a walk over all earlier hits for each one.
    ResultEntry* tail;
    // Where the entries and their texts are kept: a search may keep hundreds
    // of thousands of entries, and a heap block for each entry and each text
    // cost more than the entries themselves. The block being filled, linked
    // to those filled before; all are freed when the list is cleared.
    ResultBlock* blocks;
};

// A new entry kept by the list, with room at `text` for `length` units and
// a terminator; its other fields are the caller's to fill before linking it
// in. NULL when there is no memory for it: the list stays as it was.
ResultEntry* NewEntry(ResultEntryList* list, size_t length);
void ClearEntries(ResultEntryList* list);
void PushFrontEntry(ResultEntryList* list, ResultEntry* entry);
void InsertEntrySorted(ResultEntryList* list, ResultEntry* entry);
BOOL HitTestEntries(const ResultEntryList* list, LONG row, ULONG* oid, ResultKind* kind);
