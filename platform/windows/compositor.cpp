// Puts the screen together from the windows' backing stores: each window
// paints only itself, and the screen shows them stacked, children inside
// their parents, as the device clips them.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "windows/upper_layers.h"
#include "windows/device_state.h"
#include "windows/screen_layout.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

// Rebuilds the screen image from pixels the windows have already drawn. ComposeScreen fills one
// surface, walks each top-level window with its children and draws the shell's bars last, over the
// windows. ComposeLayer returns the same picture and also lists the rectangles that the shown
// top-level windows and the bars take. Both follow the order of TopLevelWindows, where a later
// window covers an earlier one.
constexpr uint32_t DesktopColour = 0x00FFFFFF;

// Copies row by row, without blending. `clip` must already lie within the screen, since it alone
// keeps the writes inside `screen`. With origin.x = -10 and a clip that starts at 0, each row is
// read from column 10.
void CopyWindow(gdi::Surface& screen, const Window& window, POINT origin, const RECT& clip) {
    if (!window.surface) return;
    RECT target{origin.x, origin.y, origin.x + window.surface->width, origin.y + window.surface->height};
    RECT visible = RectIntersection(target, clip);
    if (RectEmpty(visible)) return;
    int width = visible.right - visible.left;
    for (int y = visible.top; y < visible.bottom; ++y) {
        const uint32_t* source = &window.surface->pixels[size_t(y - origin.y) * window.surface->width + (visible.left - origin.x)];
        std::memcpy(&screen.pixels[size_t(y) * screen.width + visible.left], source, size_t(width) * sizeof(uint32_t));
    }
}

// Child rectangles are relative to the parent, so origins add up: a parent at 10 and a child at 5
// give 15. The clip only shrinks on the way down, and a hidden or fully clipped window hides its
// children too.
void ComposeTree(gdi::Surface& screen, HWND handle, POINT parentOrigin, const RECT& clip) {
    const Window* window = FindWindowObject(handle);
    if (!window || !window->IsVisibleFlag()) return;
    POINT origin{parentOrigin.x + window->rectangle.left, parentOrigin.y + window->rectangle.top};
    RECT own{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    RECT inner = RectIntersection(own, clip);
    if (RectEmpty(inner)) return;
    CopyWindow(screen, *window, origin, inner);
    for (HWND child : window->children) ComposeTree(screen, child, origin, inner);
}

display::ScreenRectangle OnScreen(const RECT& rectangle) {
    RECT whole{0, 0, display::ScreenWidth, display::ScreenHeight};
    RECT visible = RectIntersection(rectangle, whole);
    return display::ScreenRectangle{visible.left, visible.top, visible.right, visible.bottom};
}

bool Empty(const display::ScreenRectangle& rectangle) {
    return rectangle.left >= rectangle.right || rectangle.top >= rectangle.bottom;
}

}  // namespace

const gdi::Surface& ComposeLayer(std::vector<display::LayerPart>& parts) {
    parts.clear();
    bool showsWindow = false;
    for (HWND topLevel : TopLevelWindows()) {
        const Window* window = FindWindowObject(topLevel);
        if (!window || !window->IsVisibleFlag()) continue;
        display::ScreenRectangle part = OnScreen(window->rectangle);
        if (Empty(part)) continue;
        // The shell's windows (the input panel, the menu bar, its menus) are the device's, shown once: those of the program in front.
        const auto place = IsShellWindow(topLevel)             ? display::LayerPart::Place::Bars
                           : window->exStyle & WS_EX_TOPMOST ? display::LayerPart::Place::Topmost
                                                             : display::LayerPart::Place::Window;
        // Handles travel as plain numbers; the bars added below carry 0 for both, as no window
        // stands behind them.
        parts.push_back(display::LayerPart{uint64_t(reinterpret_cast<uintptr_t>(topLevel)),
                                           uint64_t(reinterpret_cast<uintptr_t>(window->owner)), place, part});
        if (!IsShellWindow(topLevel)) showsWindow = true;
    }
    // The bars are this program's while one of its windows shows.
    if (showsWindow) {
        parts.push_back(display::LayerPart{0, 0, display::LayerPart::Place::Bars,
                                           display::ScreenRectangle{0, 0, display::ScreenWidth, NavigationBarHeight}});
        if (EmptyMenuBarShown())
            parts.push_back(display::LayerPart{0, 0, display::LayerPart::Place::Bars,
                                               display::ScreenRectangle{0, display::ScreenHeight - MenuBarHeight,
                                                                        display::ScreenWidth, display::ScreenHeight}});
    } else {
        // Shell windows alone do not count as showing, so the parts gathered for them are dropped.
        parts.clear();
    }
    return ComposeScreen();
}

const gdi::Surface& ComposeScreen() {
    // One surface serves all calls, so the next call overwrites the picture behind the returned
    // reference.
    static gdi::Surface* screen = new gdi::Surface(display::ScreenWidth, display::ScreenHeight);
    screen->Fill(DesktopColour);
    RECT whole{0, 0, display::ScreenWidth, display::ScreenHeight};
    for (HWND topLevel : TopLevelWindows()) ComposeTree(*screen, topLevel, POINT{0, 0}, whole);
    DrawShellBars(*screen);
    return *screen;
}

}  // namespace ppc::windows
