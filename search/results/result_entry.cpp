/*
 * Keeps found items in a doubly linked list that owns its entries: clearing deletes each entry
 * with its text. Insertion keeps sortIndex ascending, and head, tail and count are kept in step. A
 * tapped row is resolved by walking from the head.
 */
#include "result_entry.h"

void ClearEntries(ResultEntryList* list) {
    ResultEntry* entry = list->head;
    while (entry) {
        ResultEntry* next = entry->next;
        delete[] entry->text;
        delete entry;
        entry = next;
    }
    list->head = NULL;
    list->tail = NULL;
    list->count = 0;
}

void PushFrontEntry(ResultEntryList* list, ResultEntry* entry) {
    entry->prev = NULL;
    entry->next = list->head;
    if (list->head) list->head->prev = entry;
    list->head = entry;
    if (!list->tail) list->tail = entry;
    list->count++;
}

// Among equal keys the new entry goes before the earlier ones, but behind an equal head: 0, 2, 2
// takes a new 2 right after 0.
void InsertEntrySorted(ResultEntryList* list, ResultEntry* entry) {
    double key = (double)entry->sortIndex;
    if (!list->head || (double)list->head->sortIndex > key) {
        PushFrontEntry(list, entry);
        return;
    }
    // Keys ascend from the head, so a key above the last one goes at the end,
    // where the walk from the head would arrive too.
    ResultEntry* after = list->head;
    if (list->tail && (double)list->tail->sortIndex < key) {
        after = list->tail;
    } else {
        while (after->next && (double)after->next->sortIndex < key) after = after->next;
    }
    entry->prev = after;
    entry->next = after->next;
    if (after->next) after->next->prev = entry;
    after->next = entry;
    if (after == list->tail) list->tail = entry;
    list->count++;
}

BOOL HitTestEntries(const ResultEntryList* list, LONG row, ULONG* oid, ResultKind* kind) {
    for (const ResultEntry* entry = list->head; entry; entry = entry->next) {
        // Both ends count, and neighbours may share a row: with bands 16 to 29 and 29 to 42, row
        // 29 goes to the earlier entry. A miss leaves oid and kind untouched.
        if (entry->bandTop <= row && entry->bandBottom >= row) {
            *oid = entry->oid;
            *kind = entry->kind;
            return TRUE;
        }
    }
    return FALSE;
}
