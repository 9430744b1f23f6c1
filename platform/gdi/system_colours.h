// FillRect also takes a system colour number plus one in place of a brush
// ((HBRUSH)(COLOR_WINDOW + 1)). The system colours belong to the window
// layer, which tells the drawing layer where to read them.
#pragma once

#include <functional>
#include <optional>

#include "ce/types.h"

namespace ppc::gdi {

// The colour of a COLOR_* number, or nothing for an unknown number.
using SystemColourSource = std::function<std::optional<COLORREF>(int index)>;
void SetSystemColourSource(SystemColourSource source);

// Whether a brush handle is really a system colour number plus one.
bool IsSystemColourBrush(const void* brush);
// The colour such a brush stands for; nothing when no source is set or the number is unknown.
std::optional<COLORREF> SystemColourOfBrush(const void* brush);

}  // namespace ppc::gdi
