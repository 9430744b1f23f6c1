// The .res file a resource compiler writes: a sequence of entries, each a
// header (sizes, type, name, language, flags) followed by the data, both
// DWORD-aligned. The first entry is an empty one that marks the 32-bit format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/module.h"

namespace ppc::resources {

struct ResourceEntry {
    NameOrId type;
    NameOrId name;
    WORD language = 0;
    WORD memoryFlags = 0;
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::span<const uint8_t> data;  // inside the parsed bytes
};

struct ResFile {
    std::vector<ResourceEntry> entries;
    // What was wrong, one line each; parsing stops at the first entry that
    // cannot be read, keeping those before it.
    std::vector<std::string> problems;
};

ResFile ParseResFile(std::span<const uint8_t> bytes);

}  // namespace ppc::resources
