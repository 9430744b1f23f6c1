// Copying, comparing and searching 16-bit strings.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ce/wstring.h"

size_t wcslen(const WCHAR* text) {
    const WCHAR* end = text;
    while (*end != 0) {
        ++end;
    }
    return static_cast<size_t>(end - text);
}

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
    WCHAR* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count) {
    size_t index = 0;
    for (; index < count && source[index] != 0; ++index) {
        destination[index] = source[index];
    }
    std::fill(destination + index, destination + count, WCHAR(0));
    return destination;
}

WCHAR* wcscat(WCHAR* destination, const WCHAR* source) {
    wcscpy(destination + wcslen(destination), source);
    return destination;
}

WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count) {
    WCHAR* out = destination + wcslen(destination);
    for (size_t index = 0; index < count && source[index] != 0; ++index) {
        *out++ = source[index];
    }
    *out = 0;
    return destination;
}

int wcscmp(const WCHAR* left, const WCHAR* right) { return wcsncmp(left, right, static_cast<size_t>(-1)); }

int wcsncmp(const WCHAR* left, const WCHAR* right, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        if (left[index] != right[index]) {
            return left[index] < right[index] ? -1 : 1;
        }
        if (left[index] == 0) {
            break;
        }
    }
    return 0;
}

WCHAR* wcschr(const WCHAR* text, WCHAR character) {
    for (;; ++text) {
        if (*text == character) {
            return const_cast<WCHAR*>(text);
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

WCHAR* wcsrchr(const WCHAR* text, WCHAR character) {
    const WCHAR* found = nullptr;
    for (;; ++text) {
        if (*text == character) {
            found = text;
        }
        if (*text == 0) {
            return const_cast<WCHAR*>(found);
        }
    }
}

WCHAR* wcsstr(const WCHAR* text, const WCHAR* part) {
    const size_t partLength = wcslen(part);
    for (; ; ++text) {
        if (wcsncmp(text, part, partLength) == 0) {
            return const_cast<WCHAR*>(text);
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

// Freed with free(), as the run-time library's strings are.
WCHAR* _wcsdup(const WCHAR* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}
