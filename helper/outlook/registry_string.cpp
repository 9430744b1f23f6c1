#include "registry_string.h"

#define REGISTRY_STRING_SIZE 256

void ReadRegistryString(const WCHAR* name, HelperString* result, const WCHAR* defaultText, HKEY key) {
    WCHAR buffer[REGISTRY_STRING_SIZE];
    memset(buffer, 0, sizeof(buffer));
    DWORD size = sizeof(buffer);
    // A value of 256 characters without a terminator would leave the text
    // unended: it counts as too long.
    if (!key || RegQueryValueEx(key, name, NULL, NULL, (LPBYTE)buffer, &size) != ERROR_SUCCESS ||
        buffer[REGISTRY_STRING_SIZE - 1] != 0) {
        wcsncpy(buffer, defaultText, REGISTRY_STRING_SIZE - 1);
        buffer[REGISTRY_STRING_SIZE - 1] = 0;
    }
    Assign(result, buffer);
}
