// The registry's keys and values in memory: what one read of the file gives
// and one write stores.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::registry {

// The platform's limits on keys: a name of at most 255 characters, nested at
// most 16 levels below its root. They also keep what one key line of the
// file costs to read, and to write back with its parents, small.
inline constexpr size_t MaximumKeyName = 255;
inline constexpr size_t DeepestKeyLevel = 16;

struct RegistryValue {
    std::u16string name;  // empty for the default value
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct RegistryKey {
    std::u16string path;  // full path, in the case it was first written
    std::vector<RegistryValue> values;

    const RegistryValue* FindValue(std::u16string_view name) const;
    void SetValue(RegistryValue value);
    bool RemoveValue(std::u16string_view name);
};

// Orders folded paths so that a key's subkeys follow it directly: the
// separator sorts before every other character.
struct PathOrder {
    bool operator()(const std::u16string& left, const std::u16string& right) const;
};

// Names compare without regard to case; keys are found by full path
// ("HKEY_LOCAL_MACHINE\Software\Notes"), whose first component is one of
// the four roots, which always exist.
class RegistryTree {
public:
    RegistryTree();

    static std::u16string Fold(std::u16string_view name);
    static bool IsRootName(std::u16string_view name);

    RegistryKey* Find(std::u16string_view path);
    const RegistryKey* Find(std::u16string_view path) const;
    // Creates the key and any missing ancestors; true when the key is new.
    // The path must start with a root name.
    bool Create(std::u16string_view path);
    // Removes the key with all its subkeys; false when it does not exist.
    bool Remove(std::u16string_view path);

    // By folded path, each key followed by its subkeys.
    const std::map<std::u16string, RegistryKey, PathOrder>& Keys() const { return keys_; }

private:
    std::map<std::u16string, RegistryKey, PathOrder> keys_;
};

}  // namespace ppc::registry
