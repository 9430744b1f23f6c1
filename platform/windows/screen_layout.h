// Where the device's screen puts its fixed parts: the navigation bar at the
// top, a menu bar at the bottom, the input panel above it when raised.
#pragma once

#include "windows.h"

namespace ppc::windows {

constexpr int NavigationBarHeight = 26;
constexpr int MenuBarHeight = 26;
constexpr RECT InputPanelRectangle{0, 214, 240, 294};

}  // namespace ppc::windows
