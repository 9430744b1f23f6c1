// The pixels of one-pixel lines (Bresenham).
#pragma once

#include <cstdint>
#include <functional>

#include "ce/types.h"

namespace ppc::gdi {

// Calls `plot(x, y, step)` for each pixel of the line from `from` towards
// `to`, without `to` itself: consecutive segments of a polyline then meet
// without drawing their shared point twice. `step` counts pixels from `from`
// (for dash patterns). Only pixels whose coordinate along the line's major
// axis lies within `window` are visited, so huge coordinates cost nothing.
// Returns the number of pixels of the whole line.
int64_t TraceLine(POINT from, POINT to, const RECT& window, const std::function<void(int x, int y, int64_t step)>& plot);

}  // namespace ppc::gdi
