// The libraries a program has loaded: each file once, however often it was
// loaded, with its count; its exports; and its resources as a module of the
// resource loader, whose handle is the library's. The core module is one of
// them from the start and never goes.
#pragma once

#include <string>
#include <string_view>

#include "windows.h"

namespace ppc::libraries {

struct Loaded {
    HMODULE module = nullptr;  // null on failure
    DWORD error = ERROR_SUCCESS;
};
// Finds and loads the library `name` (as LoadLibrary takes it), or counts
// one more load of it.
Loaded LoadDeviceLibrary(std::u16string_view name);

struct Freed {
    bool freed = false;        // false for a handle that names no loaded library
    std::u16string name;       // as the library was first loaded
};
// Counts one load down; the library is unloaded at zero.
Freed FreeDeviceLibrary(HMODULE module);

struct Found {
    FARPROC address = nullptr;  // null on failure
    DWORD error = ERROR_SUCCESS;
};
// An export by name or by ordinal (MAKEINTRESOURCE).
Found FindExport(HMODULE module, LPCWSTR name);

}  // namespace ppc::libraries
