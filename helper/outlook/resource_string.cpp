/*
 * Copies a string resource through a stack buffer, emptied again when the load fails, into the
 * caller's HelperString.
 */
#include "resource_string.h"

#define RESOURCE_STRING_SIZE 1024

int LoadResourceString(HMODULE module, UINT id, HelperString* result) {
    WCHAR buffer[RESOURCE_STRING_SIZE];
    buffer[0] = 0;
    int count = LoadString(module, id, buffer, RESOURCE_STRING_SIZE);
    if (count <= 0) buffer[0] = 0;
    Assign(result, buffer);
    return count;
}
