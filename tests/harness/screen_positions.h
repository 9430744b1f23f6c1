// Places on the device's 240 x 320 screen that tests tap or read, by name,
// and the script lines that tap them.
#pragma once

#include <string>

namespace ppc::testing {

struct ScreenPoint {
    int x = 0, y = 0;
};

namespace screen {
// The shell's bars: the navigation bar on top, the menu bar at the bottom
// with the soft keys and the input panel's button.
inline constexpr int NavigationBarHeight = 26;
inline constexpr ScreenPoint LeftSoftKey{20, 307};
inline constexpr ScreenPoint InputPanelButton{120, 307};
// The input panel's top row when it is open.
inline constexpr int KeyboardTop = 214;

// vesperon: its main window starts below the navigation bar and holds the
// panel at (2, 28); the panel holds the query box, the search button, the
// scope boxes and the results list at (2, 56).
inline constexpr ScreenPoint Panel{2, NavigationBarHeight + 28};
inline constexpr ScreenPoint QueryBox{Panel.x + 120, Panel.y + 15};
inline constexpr ScreenPoint SearchButton{Panel.x + 202, Panel.y + 15};
inline constexpr ScreenPoint CalendarBox{Panel.x + 40, Panel.y + 37};
inline constexpr ScreenPoint TasksBox{Panel.x + 81, Panel.y + 37};
inline constexpr ScreenPoint List{Panel.x + 2, Panel.y + 56};
// The item of vesperon's Tools menu when the menu is open.
inline constexpr ScreenPoint AboutItem{70, 282};
}  // namespace screen

std::string Tap(int screenX, int screenY);
inline std::string Tap(ScreenPoint point) { return Tap(point.x, point.y); }
// A tap on the open input panel's key for this character (lower case
// letters, digits, blank and ". , @ - /").
std::string TapKey(char character);

}  // namespace ppc::testing
