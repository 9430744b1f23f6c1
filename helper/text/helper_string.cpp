/*
 * Keeps a wide text in a malloc block and swaps it for a larger one when it runs short. Whenever
 * there is a block, its capacity is at least the length plus four. Assign and Append return before
 * changing a field when the text is too long or malloc fails.
 */
#include "helper_string.h"

#include <stdlib.h>

static const WCHAR EMPTY_TEXT[] = TEXT("");

HelperString::HelperString() { Create(this); }

HelperString::~HelperString() { Free(this); }

HelperString* Create(HelperString* string) {
    string->Buffer = (WCHAR*)malloc(HELPER_STRING_START_CAPACITY * sizeof(WCHAR));
    string->Capacity = string->Buffer ? HELPER_STRING_START_CAPACITY : 0;
    string->Length = 0;
    if (string->Buffer) string->Buffer[0] = 0;
    return string;
}

void Assign(HelperString* string, const WCHAR* text) {
    size_t length = wcslen(text);
    // The longest text accepted still gets a valid capacity: 65471 + 64 = 65535, the most a WORD
    // holds.
    if (length > HELPER_STRING_MAX_LENGTH) return;
    // With 64 characters a text of 60 still fits; one of 61 gets a block of 125. A text inside the
    // string's own block never needs growth, so the free below cannot destroy it.
    if (length + 4 > string->Capacity) {
        // The new block comes first, so that a failed allocation keeps the
        // old text.
        WORD capacity = (WORD)(length + HELPER_STRING_GROWTH);
        WCHAR* block = (WCHAR*)malloc(capacity * sizeof(WCHAR));
        if (!block) return;
        free(string->Buffer);
        string->Buffer = block;
        string->Capacity = capacity;
    }
    // The text may lie in the block itself.
    memmove(string->Buffer, text, (length + 1) * sizeof(WCHAR));
    string->Length = (WORD)length;
}

void Append(HelperString* string, const WCHAR* text) {
    size_t length = wcslen(text);
    size_t total = string->Length + length;
    if (total > HELPER_STRING_MAX_LENGTH) return;
    WCHAR* block = string->Buffer;
    WORD capacity = string->Capacity;
    if (total + 4 > capacity) {
        capacity = (WORD)(total + HELPER_STRING_GROWTH);
        block = (WCHAR*)malloc(capacity * sizeof(WCHAR));
        if (!block) return;
        // No terminator is copied, since the added text brings its own.
        memcpy(block, Text(string), string->Length * sizeof(WCHAR));
    }
    // The old block goes only after the copy: the text may lie in it.
    memmove(block + string->Length, text, (length + 1) * sizeof(WCHAR));
    if (block != string->Buffer) free(string->Buffer);
    string->Buffer = block;
    string->Capacity = capacity;
    string->Length = (WORD)total;
}

const WCHAR* Text(const HelperString* string) { return string->Buffer ? string->Buffer : EMPTY_TEXT; }

void Free(HelperString* string) {
    free(string->Buffer);
    string->Buffer = NULL;
    string->Capacity = 0;
    string->Length = 0;
}
