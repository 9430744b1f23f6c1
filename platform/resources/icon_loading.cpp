// LoadIcon: picks an image from an icon group and makes it an icon object of
// the drawing layer. Icons loaded this way are shared, as on the platform:
// the same group and size give the same handle.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "ce/gdi.h"
#include "ce/kernel.h"
#include "ce/resources.h"
#include "ce/wstring.h"
#include "gdi/surface.h"
#include "kernel/diagnostics.h"
#include "resources/icon_image.h"
#include "resources/module.h"
#include "resources/module_registry.h"
#include "resources/resource_caches.h"
#include "resources/resource_name.h"

namespace ppc::resources {
namespace {

// The device's SM_CXICON.
constexpr int kIconSize = 32;

// The lock guards the map. The cache keeps each handle until ForgetIconsIn destroys it, and every
// load of the same icon returns that one handle.
struct IconCache {
    std::mutex lock;
    std::map<std::pair<const uint8_t*, int>, HICON> icons;  // by group data and size
};

IconCache& TheIconCache() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static IconCache& cache = *new IconCache;
    return cache;
}

// Returns nullopt_t so that a caller can report, set the last error and return nothing in one
// statement.
std::nullopt_t Fail(LPCWSTR name, const std::string& problem, DWORD error) {
    kernel::Warn("icon " + Describe(name) + ": " + problem);
    SetLastError(error);
    return std::nullopt;
}

}  // namespace

// Goes from group to directory to chosen image to pixels, with a separate last error for a missing
// group, a missing image and bad data. It neither reads nor fills the icon cache, so each call
// decodes afresh.
std::optional<IconPixels> LoadIconPixels(HINSTANCE instance, LPCWSTR name, int size) {
    std::optional<std::span<const uint8_t>> group = Find(instance, RT_GROUP_ICON, name);
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    std::string problem;
    std::optional<std::vector<IconGroupEntry>> images = ParseIconGroup(*group, problem);
    if (!images) return Fail(name, problem, ERROR_INVALID_DATA);
    const IconGroupEntry* chosen = PickIconImage(*images, size);
    if (chosen == nullptr) return Fail(name, "the icon group is empty", ERROR_INVALID_DATA);
    // The directory holds only the image's id, so the bytes need a second lookup in the same
    // module.
    std::optional<std::span<const uint8_t>> data = Find(instance, RT_ICON, MAKEINTRESOURCE(chosen->id));
    if (!data) return Fail(name, "image #" + std::to_string(chosen->id) + " is missing", ERROR_RESOURCE_DATA_NOT_FOUND);
    // Tested ahead of DecodeIconImage, which would also refuse a PNG, so that it is reported as
    // not implemented rather than as invalid data.
    if (IsPngImage(*data)) {
        kernel::NotImplemented("LoadIcon", Describe(name) + " (image #" + std::to_string(chosen->id) + " is a PNG)");
        return std::nullopt;
    }
    std::optional<IconPixels> icon = DecodeIconImage(*data, problem);
    if (!icon) return Fail(name, problem, ERROR_INVALID_DATA);
    return icon;
}

// Finds the lowest-ordered icon group in one pass, without sorting the entries. The shared pointer
// keeps the module alive meanwhile, as `first` and the name text passed on at the end point into
// it.
std::optional<IconPixels> ProgramIconPixels(HINSTANCE instance, int size) {
    std::shared_ptr<const Module> module = ModuleFor(instance);
    if (module == nullptr) return std::nullopt;
    const ResourceEntry* first = nullptr;
    // Texts come before ids, texts compare without regard to case, and ids compare by number:
    // "app" precedes 1, and 1 precedes 2.
    auto before = [](const NameOrId& name, const NameOrId& other) {
        if (name.isId != other.isId) return !name.isId;
        if (name.isId) return name.id < other.id;
        return _wcsicmp(name.text.c_str(), other.text.c_str()) < 0;
    };
    for (const ResourceEntry& entry : module->entries) {
        // RT_GROUP_ICON is an id in pointer form, so it is cast back to a number to compare with
        // the entry's type.
        if (!entry.type.isId || entry.type.id != WORD(reinterpret_cast<uintptr_t>(RT_GROUP_ICON))) continue;
        if (first == nullptr || before(entry.name, first->name)) first = &entry;
    }
    if (first == nullptr) return std::nullopt;
    return LoadIconPixels(instance, first->name.isId ? MAKEINTRESOURCE(first->name.id) : first->name.text.c_str(), size);
}

// Looks the group up first because the address of its data is the cache key; names that differ
// only in case therefore share one icon. A null `instance` means the program's module here, as
// Find defines it.
HICON LoadIconOfSize(HINSTANCE instance, LPCWSTR name, int size) {
    std::optional<std::span<const uint8_t>> group = Find(instance, RT_GROUP_ICON, name);
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    IconCache& cache = TheIconCache();
    // Held through decoding and creation, so two threads asking for the same icon cannot both miss
    // and create two handles.
    std::lock_guard guard(cache.lock);
    auto key = std::make_pair(group->data(), size);
    if (auto known = cache.icons.find(key); known != cache.icons.end()) return known->second;

    std::optional<IconPixels> icon = LoadIconPixels(instance, name, size);
    if (!icon) return nullptr;
    // std::vector<bool> has no contiguous storage to hand out.
    std::unique_ptr<bool[]> transparent(new bool[icon->transparent.size()]);
    std::copy(icon->transparent.begin(), icon->transparent.end(), transparent.get());
    HICON handle = gdi::CreateIconFromPixels(icon->image.width, icon->image.height, icon->image.pixels,
                                             std::span<const bool>(transparent.get(), icon->transparent.size()));
    // Failures are not cached, so a later call tries again.
    if (handle != nullptr) cache.icons[key] = handle;
    return handle;
}

// Destroys the icons made from a module's data. The keys are raw addresses, so an entry left
// behind could match another module's data loaded at the same place. Handles already given out for
// these icons stop being valid.
void ForgetIconsIn(std::span<const uint8_t> moduleBytes) {
    IconCache& cache = TheIconCache();
    std::lock_guard guard(cache.lock);
    for (auto entry = cache.icons.begin(); entry != cache.icons.end();) {
        if (LiesIn(entry->first.first, moduleBytes)) {
            DestroyIcon(entry->second);
            // erase returns the next entry, which is why the loop header does not advance.
            entry = cache.icons.erase(entry);
        } else {
            ++entry;
        }
    }
}

}  // namespace ppc::resources

// Differs from LoadIconOfSize on a null instance: that asks for a system icon here, not one of the
// program's, so it must be caught before the lookup.
HICON LoadIcon(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {
        // The system's icons (IDI_...); the device has none of its own.
        ppc::kernel::NotImplemented("LoadIcon", "NULL, " + ppc::resources::Describe(name));
        return nullptr;
    }
    return ppc::resources::LoadIconOfSize(instance, name, ppc::resources::kIconSize);
}
