// The entry list: entries in blocks, texts packed one after another.
#include "result_entry.h"

#include <new>

struct ResultTextBlock {
    ResultTextBlock* previous;
    ULONG used;
    WCHAR units[RESULT_TEXT_BLOCK];
};

void InitEntries(ResultEntryList* list) {
    list->count = 0;
    list->blocks = NULL;
    list->blockSlots = 0;
    list->texts = NULL;
}

void ClearEntries(ResultEntryList* list) {
    LONG used = (list->count + RESULT_ENTRY_BLOCK - 1) / RESULT_ENTRY_BLOCK;
    for (LONG index = 0; index < used; index++) delete[] list->blocks[index];
    delete[] list->blocks;
    ResultTextBlock* block = list->texts;
    while (block) {
        ResultTextBlock* previous = block->previous;
        delete block;
        block = previous;
    }
    InitEntries(list);
}

// Room for `units` more units of text, in a new block when the current one
// lacks it; NULL without memory.
static WCHAR* TextRoom(ResultEntryList* list, ULONG units) {
    ResultTextBlock* block = list->texts;
    if (!block || RESULT_TEXT_BLOCK - block->used < units) {
        block = new (std::nothrow) ResultTextBlock;
        if (!block) return NULL;
        block->previous = list->texts;
        block->used = 0;
        list->texts = block;
    }
    return block->units + block->used;
}

// The place of the entry after the last, with a new block (and a larger
// list of blocks) when the last block is full; NULL without memory.
static ResultEntry* EntryRoom(ResultEntryList* list) {
    LONG block = list->count / RESULT_ENTRY_BLOCK;
    LONG place = list->count % RESULT_ENTRY_BLOCK;
    if (place != 0) return &list->blocks[block][place];
    if (block == list->blockSlots) {
        LONG slots = list->blockSlots ? list->blockSlots * 2 : 16;
        ResultEntry** blocks = new (std::nothrow) ResultEntry*[slots];
        if (!blocks) return NULL;
        for (LONG index = 0; index < list->blockSlots; index++) blocks[index] = list->blocks[index];
        delete[] list->blocks;
        list->blocks = blocks;
        list->blockSlots = slots;
    }
    list->blocks[block] = new (std::nothrow) ResultEntry[RESULT_ENTRY_BLOCK];
    return list->blocks[block];
}

ResultEntry* AppendEntry(ResultEntryList* list, ULONG oid, ResultKind kind, LPCWSTR text, size_t length) {
    if (length > RESULT_TEXT_LENGTH - 1) length = RESULT_TEXT_LENGTH - 1;
    WCHAR* copy = TextRoom(list, ULONG(length + 1));
    if (!copy) return NULL;
    ResultEntry* entry = EntryRoom(list);
    if (!entry) return NULL;
    CopyMemory(copy, text, length * sizeof(WCHAR));
    copy[length] = 0;
    list->texts->used += ULONG(length + 1);
    entry->text = copy;
    entry->oid = oid;
    entry->bandTop = 0;
    entry->bandBottom = 0;
    entry->kind = kind;
    list->count++;
    return entry;
}

ResultEntry* EntryAt(const ResultEntryList* list, LONG index) {
    if (index < 0 || index >= list->count) return NULL;
    return &list->blocks[index / RESULT_ENTRY_BLOCK][index % RESULT_ENTRY_BLOCK];
}

BOOL HitTestEntries(const ResultEntryList* list, LONG row, ULONG* oid, ResultKind* kind) {
    for (LONG index = 0; index < list->count; index++) {
        const ResultEntry* entry = EntryAt(list, index);
        if (entry->bandTop <= row && entry->bandBottom >= row) {
            *oid = entry->oid;
            *kind = entry->kind;
            return TRUE;
        }
    }
    return FALSE;
}
