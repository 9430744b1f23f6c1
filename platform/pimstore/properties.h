// The properties that restrictions may name, per kind, and the store column
// behind each: the only names that ever reach SQL.
#pragma once

#include <optional>
#include <string_view>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

enum class ValueType { Number, Text, Date };

struct Property {
    std::u16string_view name;  // as restrictions write it, compared without regard to ASCII case
    const char* column;
    ValueType type;
    unsigned kinds;  // bit (1 << kind)
};

inline constexpr unsigned KindBit(ItemKind kind) { return 1u << int(kind); }

// The property of that name that items of `kind` have, or nothing.
std::optional<Property> FindProperty(ItemKind kind, std::u16string_view name);

}  // namespace ppc::pimstore
