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
    // The entry's own copy, as long as the text (a search may keep tens of
    // thousands of entries); freed with the entry.
    WCHAR* text;
    ULONG oid;
    LONG sortIndex;
    LONG bandTop;
    LONG bandBottom;
    ResultKind kind;
    ResultEntry* next;
    ResultEntry* prev;
};

struct ResultEntryList {
    LONG count;
    ResultEntry* head;
    // The last entry: every new hit of a search belongs after it, so keeping
    // it spares a walk over all earlier hits for each one.
    ResultEntry* tail;
};

void ClearEntries(ResultEntryList* list);
void PushFrontEntry(ResultEntryList* list, ResultEntry* entry);
void InsertEntrySorted(ResultEntryList* list, ResultEntry* entry);
BOOL HitTestEntries(const ResultEntryList* list, LONG row, ULONG* oid, ResultKind* kind);
