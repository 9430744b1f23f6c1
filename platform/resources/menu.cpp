// Menus: the standard menu template (a header, then items; a pop-up item is
// followed by its own list; MenuEnd marks the last item of each list) and
// LoadMenu.
#include <map>
#include <mutex>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "kernel/diagnostics.h"
#include "resources/byte_reader.h"
#include "resources/handle_table.h"
#include "resources/module.h"
#include "resources/resource_caches.h"
#include "resources/resource_name.h"

namespace ppc::resources {
namespace {

// Menus nest a few levels; a deeper one is corrupt, and the limit keeps
// the recursion bounded.
constexpr int kDeepestNesting = 16;

bool ReadItems(ByteReader& reader, std::vector<MenuItem>& items, int depth, std::string& problem) {
    if (depth > kDeepestNesting) {
        problem = "pop-ups nest deeper than " + std::to_string(kDeepestNesting);
        return false;
    }
    while (true) {
        MenuItem item;
        WORD flags = reader.Word();
        if (!(flags & MenuPopup)) item.id = reader.Word();
        item.text = reader.Text();
        if (!reader.ok()) {
            problem = "an item runs past the end";
            return false;
        }
        item.flags = flags & ~MenuEnd;
        // A separator is an item with no flags, id or text.
        if (item.flags == 0 && item.id == 0 && item.text.empty()) item.flags = MenuSeparator;
        if ((flags & MenuPopup) && !ReadItems(reader, item.popup, depth + 1, problem)) return false;
        items.push_back(std::move(item));
        if (flags & MenuEnd) return true;
    }
}

HandleTable<HMENU, std::vector<MenuItem>>& Menus() {
    static HandleTable<HMENU, std::vector<MenuItem>> menus;
    return menus;
}

// A menu loaded from a resource is shared by every load of it.
struct LoadedMenus {
    std::mutex lock;
    std::map<const uint8_t*, HMENU> byData;
};

LoadedMenus& Loaded() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static LoadedMenus& loaded = *new LoadedMenus;
    return loaded;
}

}  // namespace

std::optional<std::vector<MenuItem>> ParseMenu(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    WORD version = reader.Word();
    WORD headerBytes = reader.Word();
    reader.Skip(headerBytes);
    if (!reader.ok()) {
        kernel::Warn("menu template header is truncated");
        return std::nullopt;
    }
    if (version != 0) {
        kernel::Warn("menu template version " + std::to_string(version) + " (extended menus) is not supported");
        return std::nullopt;
    }
    std::vector<MenuItem> items;
    std::string problem;
    if (!ReadItems(reader, items, 0, problem)) {
        kernel::Warn("menu template: " + problem);
        return std::nullopt;
    }
    return items;
}

const std::vector<MenuItem>* MenuItems(HMENU menu) {
    return Menus().Get(menu);
}

void ForgetMenusIn(std::span<const uint8_t> moduleBytes) {
    LoadedMenus& loaded = Loaded();
    std::lock_guard guard(loaded.lock);
    for (auto entry = loaded.byData.begin(); entry != loaded.byData.end();) {
        if (LiesIn(entry->first, moduleBytes)) {
            Menus().Remove(entry->second);
            entry = loaded.byData.erase(entry);
        } else {
            ++entry;
        }
    }
}

}  // namespace ppc::resources

HMENU LoadMenu(HINSTANCE instance, LPCWSTR name) {
    using namespace ppc::resources;
    std::optional<std::span<const uint8_t>> data = Find(instance, RT_MENU, name);
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    LoadedMenus& loaded = Loaded();
    std::lock_guard guard(loaded.lock);
    if (auto known = loaded.byData.find(data->data()); known != loaded.byData.end()) return known->second;
    std::optional<std::vector<MenuItem>> items = ParseMenu(*data);
    if (!items) {
        ppc::kernel::Warn("menu " + Describe(name) + " is malformed");
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = Menus().Add(std::make_unique<std::vector<MenuItem>>(std::move(*items)));
    loaded.byData[data->data()] = menu;
    return menu;
}
