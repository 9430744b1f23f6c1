// The registered modules, for the parts of the resource loader: an instance
// handle names its Module (handles are never given out twice), and a
// resource handle (HRSRC) is the address of its entry. A module that is
// unregistered (a library unloaded) takes its entries and every resource kept
// from it with it; its handles then find nothing.
#pragma once

#include <memory>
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

// The module behind an instance handle; NULL means the program's own. The
// module stays whole while held; its bytes only as long as it is registered.
std::shared_ptr<const Module> ModuleFor(HINSTANCE instance);
HINSTANCE ModuleNamed(std::u16string_view name);
const ResourceEntry* FindEntry(const Module& module, LPCWSTR type, LPCWSTR name);
// The entry a resource handle names, when it is one of the module's.
const ResourceEntry* EntryFor(const Module& module, HRSRC resource);
// From `pointer` to the end of the resource data that holds it, when it lies
// inside a registered module's resources.
std::optional<std::span<const uint8_t>> ResourceBytesFrom(const void* pointer);

}  // namespace ppc::resources
