// The helper's growable wide string: a heap block with a 16-bit capacity and
// a 16-bit length, always with room to spare after its text.
#pragma once

#include <windows.h>

// Texts longer than this would not fit the 16-bit capacity with its spare room.
#define HELPER_STRING_MAX_LENGTH 65471
#define HELPER_STRING_START_CAPACITY 64
#define HELPER_STRING_GROWTH 64

struct HelperString {
    WCHAR* Buffer;  // Capacity characters from malloc: the text and its terminator
    WORD Capacity;
    WORD Length;

    HelperString();
    ~HelperString();
    HelperString(const HelperString&) = delete;
    HelperString& operator=(const HelperString&) = delete;
};

// A block of 64 characters holding the empty text. When the block cannot be
// had, the string stays empty without one and the first Assign or Append
// tries again.
HelperString* Create(HelperString* string);
// Replaces the text. A text longer than HELPER_STRING_MAX_LENGTH, or a block
// that cannot be had, leaves the string as it was.
void Assign(HelperString* string, const WCHAR* text);
// Adds the text at the end, under the same limits as Assign.
void Append(HelperString* string, const WCHAR* text);
// The terminated text; the empty text when there is no block.
const WCHAR* Text(const HelperString* string);
// Gives the block back; the string is then empty without one.
void Free(HelperString* string);
