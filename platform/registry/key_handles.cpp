/*
 * Keeps one process-wide table from handle values to full key paths, guarded by its mutex. A
 * handle holds only a path, so opening one does not check that the key exists, and deleting the
 * key does not close it.
 */
#include "registry/key_handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ppc::registry {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::u16string> paths;
    // Far below the predefined keys (0x80000000 and up).
    uintptr_t next = 0x1000;
};

HandleTable& Table() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static HandleTable& table = *new HandleTable;
    return table;
}

std::optional<std::u16string> PredefinedPath(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return u"HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return u"HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return u"HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS) return u"HKEY_USERS";
    return std::nullopt;
}

}  // namespace

std::optional<std::u16string> KeyPath(HKEY key) {
    if (auto path = PredefinedPath(key)) {
        return path;
    }
    // The path is returned as a copy, so it stays usable after the lock is released, even if
    // another thread closes the handle.
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto entry = table.paths.find(reinterpret_cast<uintptr_t>(key));
    if (entry == table.paths.end()) {
        return std::nullopt;
    }
    return entry->second;
}

HKEY OpenHandle(std::u16string path) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Handles run 0x1000, 0x1004, 0x1008; opening one path twice gives two handles, each closed on
    // its own.
    const uintptr_t value = table.next;
    table.next += 4;
    table.paths.emplace(value, std::move(path));
    return reinterpret_cast<HKEY>(value);
}

bool CloseHandle(HKEY key) {
    if (PredefinedPath(key)) {
        return true;
    }
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    // erase returns 0 for a handle already closed, so a second close reports false.
    return table.paths.erase(reinterpret_cast<uintptr_t>(key)) == 1;
}

}  // namespace ppc::registry
