#include "result_entry.h"

#include <new>

// Room for about a thousand entries of a usual text each.
#define RESULT_BLOCK_BYTES 65536

struct ResultBlock {
    ResultBlock* previous;
    size_t used;
    // Entries and texts one after another, each entry at a place fit for it.
    alignas(ResultEntry) unsigned char bytes[RESULT_BLOCK_BYTES];
};

ResultEntry* NewEntry(ResultEntryList* list, size_t length) {
    const size_t align = alignof(ResultEntry);
    const size_t needed = (sizeof(ResultEntry) + (length + 1) * sizeof(WCHAR) + align - 1) / align * align;
    if (needed > RESULT_BLOCK_BYTES) return NULL;
    ResultBlock* block = list->blocks;
    if (!block || RESULT_BLOCK_BYTES - block->used < needed) {
        block = new (std::nothrow) ResultBlock;
        if (!block) return NULL;
        block->previous = list->blocks;
        block->used = 0;
        list->blocks = block;
    }
    unsigned char* place = block->bytes + block->used;
    block->used += needed;
    ResultEntry* entry = new (place) ResultEntry();
    entry->text = reinterpret_cast<WCHAR*>(place + sizeof(ResultEntry));
    entry->text[0] = 0;
    return entry;
}

void ClearEntries(ResultEntryList* list) {
    // The entries and their texts go with the blocks that keep them.
    ResultBlock* block = list->blocks;
    while (block) {
        ResultBlock* previous = block->previous;
        delete block;
        block = previous;
    }
    list->blocks = NULL;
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
