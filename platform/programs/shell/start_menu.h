// The device's Start menu: the programs installed with a shortcut in
// "\Windows\Start Menu", each with its icon and name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "resources/icon_image.h"

namespace ppc::shell {

struct MenuEntry {
    std::u16string name;    // the shortcut's file name without ".lnk"
    std::u16string target;  // the device path it starts
    std::optional<resources::IconPixels> icon;
};

// The entries in order of their names; a shortcut that names no program is left out.
std::vector<MenuEntry> ReadStartMenu();

// Where the open menu lies on the screen, and its entry at a point.
RECT StartMenuArea(const std::vector<MenuEntry>& entries);
std::optional<size_t> StartMenuEntryAt(const std::vector<MenuEntry>& entries, int x, int y);
void DrawStartMenu(const std::vector<MenuEntry>& entries, gdi::Surface& screen);

}  // namespace ppc::shell
