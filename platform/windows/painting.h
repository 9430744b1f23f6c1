// Invalidation inside the window core.
#pragma once

#include "windows/window.h"

namespace ppc::windows {

// Marks the whole window for painting (and erasing, when asked).
void InvalidateWhole(Window& window, bool erase);

}  // namespace ppc::windows
