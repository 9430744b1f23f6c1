#include "gdi/system_colours.h"

#include <cstdint>
#include <mutex>

namespace ppc::gdi {
namespace {

// System colour numbers stay far below the first handle of the object table.
constexpr uintptr_t HighestSystemColourBrush = 64;

struct Source {
    std::mutex mutex;
    SystemColourSource lookup;
};

Source& TheSource() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Source& source = *new Source;
    return source;
}

}  // namespace

void SetSystemColourSource(SystemColourSource source) {
    Source& current = TheSource();
    std::lock_guard lock(current.mutex);
    current.lookup = std::move(source);
}

bool IsSystemColourBrush(const void* brush) {
    auto value = reinterpret_cast<uintptr_t>(brush);
    return value >= 1 && value <= HighestSystemColourBrush;
}

std::optional<COLORREF> SystemColourOfBrush(const void* brush) {
    if (!IsSystemColourBrush(brush)) return std::nullopt;
    Source& current = TheSource();
    SystemColourSource lookup;
    {
        std::lock_guard lock(current.mutex);
        lookup = current.lookup;
    }
    if (!lookup) return std::nullopt;
    auto colour = lookup(int(reinterpret_cast<uintptr_t>(brush) - 1));
    if (colour) *colour &= 0xFFFFFF;
    return colour;
}

}  // namespace ppc::gdi
