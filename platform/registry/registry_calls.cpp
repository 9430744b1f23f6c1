// The registry calls of ce/registry.h, on the registry file.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "ce/kernel.h"
#include "ce/registry.h"
#include "registry/key_handles.h"
#include "registry/registry_file.h"

using ppc::registry::DeepestKeyLevel;
using ppc::registry::KeyPath;
using ppc::registry::MaximumKeyName;
using ppc::registry::ReadRegistry;
using ppc::registry::RegistryKey;
using ppc::registry::RegistryTree;
using ppc::registry::RegistryValue;
using ppc::registry::UpdateRegistry;

namespace {

// The platform's code for a handle whose key was deleted meanwhile.
constexpr LONG kErrorKeyDeleted = 1018;

// A string_view must not be built from a null pointer, so null becomes the empty text. The view
// borrows the caller's string and is valid only as long as that is.
std::u16string_view Text(LPCWSTR text) { return text == nullptr ? std::u16string_view() : std::u16string_view(text); }

// Applied to key components and to the names of values being set.
bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// base + "\" + subKey, with empty components dropped; nothing for a name or
// a depth the registry cannot hold.
std::optional<std::u16string> JoinPath(const std::u16string& base, std::u16string_view subKey) {
    // From "HKEY_CURRENT_USER\Software" and "\A\\B\" this makes "HKEY_CURRENT_USER\Software\A\B":
    // the base counts as level 1 and the two components raise it to 3. An empty subkey returns the
    // base unchanged.
    std::u16string path = base;
    // Levels below the root: the base's own, then each component added.
    size_t levels = size_t(std::count(base.begin(), base.end(), u'\\'));
    while (!subKey.empty()) {
        const size_t end = subKey.find(u'\\');
        const std::u16string_view component = subKey.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0, nothing would be removed and the loop
        // would never end.
        subKey.remove_prefix(end == subKey.npos ? subKey.size() : end + 1);
        if (component.empty()) {
            continue;
        }
        // The level is raised only for a component that passed the other two tests, and empty ones
        // never get this far.
        if (component.size() > MaximumKeyName || HasLineBreak(component) || ++levels > DeepestKeyLevel) {
            return std::nullopt;
        }
        path += u'\\';
        path += component;
    }
    return path;
}

}  // namespace

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                    LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    const auto base = KeyPath(key);
    if (!base) {
        return ERROR_INVALID_HANDLE;
    }
    const auto path = JoinPath(*base, Text(subKey));
    if (!path || result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Stays false unless the update itself makes the key, so the disposition reports an existing
    // key in every other successful case.
    bool created = false;
    const LONG status = UpdateRegistry([&](RegistryTree& tree, bool& changed) -> int32_t {
        // The base is looked up inside the update because the handle stands only for a path, and
        // its key may have been deleted since. Without this test, Create would be asked for a path
        // below a key that is gone.
        if (tree.Find(*base) == nullptr) {
            return kErrorKeyDeleted;
        }
        created = changed = tree.Create(*path);
        // The second callable tells whether a tree already has the wanted key, in which case there
        // is nothing to create.
        return ERROR_SUCCESS;
    }, [&](const RegistryTree& tree) { return tree.Find(*path) != nullptr; });
    // No handle is made and `result` is left untouched when the update fails.
    if (status != ERROR_SUCCESS) {
        return status;
    }
    *result = ppc::registry::OpenHandle(*path);
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

// Never creates anything. A null or empty subkey gives another handle to the same key, to be
// closed separately.
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    const auto base = KeyPath(key);
    if (!base) {
        return ERROR_INVALID_HANDLE;
    }
    const auto path = JoinPath(*base, Text(subKey));
    if (!path || result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The tree is held only for this test. The handle made below keeps the path, so later calls
    // look the key up again.
    if (ReadRegistry()->Find(*path) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = ppc::registry::OpenHandle(*path);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) { return ppc::registry::CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    const auto path = KeyPath(key);
    if (!path) {
        return ERROR_INVALID_HANDLE;
    }
    // Data without a size is refused because the room in the buffer would be unknown. Null data is
    // allowed and asks only for the type and size.
    if (data != nullptr && size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Shared with every other read until the file changes: nothing is copied.
    const std::shared_ptr<const RegistryTree> tree = ReadRegistry();
    // `found` and `value` point into the tree, so `tree` has to be held until the bytes are
    // copied.
    const RegistryKey* found = tree->Find(*path);
    if (found == nullptr) {
        return kErrorKeyDeleted;
    }
    const RegistryValue* value = found->FindValue(Text(valueName));
    if (value == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Set before the buffer is checked, so the caller learns the type even when the answer is
    // ERROR_MORE_DATA.
    if (type != nullptr) {
        *type = value->type;
    }
    const auto valueSize = static_cast<DWORD>(value->data.size());
    if (data != nullptr) {
        // With 10 bytes stored and room for 4, the size becomes 10 and nothing is copied; the
        // caller can retry with a larger buffer.
        if (*size < valueSize) {
            // The buffer is left alone: the caller must not trust it.
            *size = valueSize;
            return ERROR_MORE_DATA;
        }
        // An empty value may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (valueSize > 0) {
            std::memcpy(data, value->data.data(), valueSize);
        }
    }
    if (size != nullptr) {
        *size = valueSize;
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    const auto path = KeyPath(key);
    if (!path) {
        return ERROR_INVALID_HANDLE;
    }
    // Null data is accepted only with size 0, which stores an empty value. A REG_DWORD must have
    // exactly 4 bytes.
    if ((data == nullptr && size > 0) || (type == REG_DWORD && size != 4) || HasLineBreak(Text(valueName))) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryValue value{std::u16string(Text(valueName)), type, {}};
    if (size > 0) {
        // The bytes are copied before the update, so the stored value does not depend on the
        // caller's buffer.
        value.data.assign(data, data + size);
    }
    return UpdateRegistry([&](RegistryTree& tree, bool& changed) -> int32_t {
        RegistryKey* found = tree.Find(*path);
        if (found == nullptr) {
            return kErrorKeyDeleted;
        }
        const RegistryValue* existing = found->FindValue(value.name);
        // Has to be worked out before SetValue, which takes over the contents of `value` and may
        // replace what `existing` points to. Writing the same type and bytes again counts as no
        // change.
        changed = existing == nullptr || existing->type != value.type || existing->data != value.data;
        found->SetValue(std::move(value));
        return ERROR_SUCCESS;
    }, [&](const RegistryTree& tree) {
        // Answers whether a tree already holds this very value; a missing key counts as no, which
        // leaves the error to the first callable.
        const RegistryKey* found = tree.Find(*path);
        const RegistryValue* existing = found ? found->FindValue(value.name) : nullptr;
        return existing && existing->type == value.type && existing->data == value.data;
    });
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName) {
    const auto path = KeyPath(key);
    if (!path) {
        return ERROR_INVALID_HANDLE;
    }
    return UpdateRegistry([&](RegistryTree& tree, bool& changed) -> int32_t {
        RegistryKey* found = tree.Find(*path);
        if (found == nullptr) {
            return kErrorKeyDeleted;
        }
        // A missing value leaves `changed` false and is reported as not found, apart from the code
        // for a deleted key.
        changed = found->RemoveValue(Text(valueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Removes the key with all its subkeys and values, as the platform does.
LONG RegDeleteKey(HKEY key, LPCWSTR subKey) {
    const auto base = KeyPath(key);
    if (!base) {
        return ERROR_INVALID_HANDLE;
    }
    const auto path = JoinPath(*base, Text(subKey));
    // An empty subkey, or one of backslashes only, joins to the base itself. Refusing it keeps a
    // call from removing the key its own handle stands for, predefined keys included.
    if (!path || *path == *base) {
        return ERROR_INVALID_PARAMETER;
    }
    return UpdateRegistry([&](RegistryTree& tree, bool& changed) -> int32_t {
        // Handles to the removed keys stay open; queries and changes of values through them then
        // return kErrorKeyDeleted, unless the key is created again.
        changed = tree.Remove(*path);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}
