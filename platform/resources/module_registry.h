// The registered modules, for the parts of the resource loader: an instance
// handle is the address of its Module, and a resource handle (HRSRC) the
// address of its entry. Modules are never unregistered, so both stay valid.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/res_file.h"

namespace ppc::resources {

struct Module {
    std::u16string name;
    std::span<const uint8_t> bytes;
    std::vector<ResourceEntry> entries;
};

// The module behind an instance handle; NULL means the program's own.
const Module* ModuleFor(HINSTANCE instance);
const Module* ModuleNamed(std::u16string_view name);
const ResourceEntry* FindEntry(const Module& module, LPCWSTR type, LPCWSTR name);
// The entry a resource handle names, when it is one of the module's.
const ResourceEntry* EntryFor(const Module& module, HRSRC resource);
// From `pointer` to the end of the resource data that holds it, when it lies
// inside a registered module's resources.
std::optional<std::span<const uint8_t>> ResourceBytesFrom(const void* pointer);

}  // namespace ppc::resources
