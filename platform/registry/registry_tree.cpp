/*
 * Keeps the keys in one flat map from case-folded full path to key, with no links between parents
 * and children. Subkeys are found through the map's order alone: PathOrder places them right after
 * their key, which lets Remove erase a whole branch as one range. Lookups fold the path they are
 * given, while a stored key keeps the spelling it was first written in.
 */
#include "registry/registry_tree.h"

#include <algorithm>

#include "kernel/case_mapping.h"

namespace ppc::registry {
namespace {

constexpr std::u16string_view kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                              u"HKEY_USERS"};

// Folding works unit by unit and keeps the length, so different lengths settle the answer without
// building folded copies.
bool SameName(std::u16string_view left, std::u16string_view right) {
    return left.size() == right.size() && RegistryTree::Fold(left) == RegistryTree::Fold(right);
}

}  // namespace

bool PathOrder::operator()(const std::u16string& left, const std::u16string& right) const {
    // Plain character order would put "A B" between "A" and "A\B", as a space sorts before the
    // backslash. Rank 0 for the separator gives "A", "A\B", "A B"; the + 1 keeps every other unit,
    // even 0, above it.
    const auto rank = [](char16_t unit) { return unit == u'\\' ? 0 : unit + 1; };
    const size_t common = std::min(left.size(), right.size());
    for (size_t index = 0; index < common; ++index) {
        if (left[index] != right[index]) {
            return rank(left[index]) < rank(right[index]);
        }
    }
    return left.size() < right.size();
}

const RegistryValue* RegistryKey::FindValue(std::u16string_view name) const {
    for (const RegistryValue& value : values) {
        if (SameName(value.name, name)) {
            // Points into the vector, so adding or removing a value can invalidate it.
            return &value;
        }
    }
    return nullptr;
}

void RegistryKey::SetValue(RegistryValue value) {
    for (RegistryValue& existing : values) {
        if (SameName(existing.name, value.name)) {
            // The name keeps the case it was first written in.
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool RegistryKey::RemoveValue(std::u16string_view name) {
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (SameName(value->name, name)) {
            values.erase(value);
            return true;
        }
    }
    return false;
}

RegistryTree::RegistryTree() {
    for (const std::u16string_view root : kRootNames) {
        keys_.emplace(Fold(root), RegistryKey{std::u16string(root), {}});
    }
}

std::u16string RegistryTree::Fold(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& unit : folded) {
        unit = kernel::UpperCase(unit);
    }
    return folded;
}

bool RegistryTree::IsRootName(std::u16string_view name) {
    for (const std::u16string_view root : kRootNames) {
        if (SameName(root, name)) {
            return true;
        }
    }
    return false;
}

RegistryKey* RegistryTree::Find(std::u16string_view path) {
    const auto key = keys_.find(Fold(path));
    return key == keys_.end() ? nullptr : &key->second;
}

const RegistryKey* RegistryTree::Find(std::u16string_view path) const {
    const auto key = keys_.find(Fold(path));
    return key == keys_.end() ? nullptr : &key->second;
}

bool RegistryTree::Create(std::u16string_view path) {
    bool created = false;
    std::u16string stored;  // the path in the case of the keys that exist
    // Each prefix ending before a separator is an ancestor, then the key itself.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (!stored.empty()) {
            stored += u'\\';
        }
        stored += path.substr(start, end - start);
        // An existing key is left as it is, values included. Its path then replaces the spelling
        // built so far: creating hkey_users\app\New below an existing HKEY_USERS\App stores
        // HKEY_USERS\App\New.
        const auto [entry, inserted] = keys_.try_emplace(Fold(stored), RegistryKey{stored, {}});
        stored = entry->second.path;
        // Overwritten on each pass, so the result speaks for the last component, the key itself,
        // and not for its ancestors.
        created = inserted;
        start = end + 1;
    }
    return created;
}

bool RegistryTree::Remove(std::u16string_view path) {
    const std::u16string folded = Fold(path);
    const auto key = keys_.find(folded);
    if (key == keys_.end()) {
        return false;
    }
    // The separator in the prefix keeps a sibling such as APP2 when APP is removed.
    const std::u16string subkeyPrefix = folded + u'\\';
    auto end = std::next(key);
    while (end != keys_.end() && end->first.starts_with(subkeyPrefix)) {
        ++end;
    }
    keys_.erase(key, end);
    return true;
}

}  // namespace ppc::registry
