// A window of this process, and the table that finds it by handle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "gdi/surface.h"
#include "windows/region.h"

namespace ppc::windows {

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    bool system = false;  // built in: button, static, edit, dialog, the shell's own
};

// Extra state of a dialog window.
struct DialogState {
    DLGPROC procedure = nullptr;
    LONG_PTR messageResult = 0;
    LONG_PTR user = 0;
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    bool doneButton = false;  // the navigation bar shows "ok" for it
    HFONT font = nullptr;
    int baseWidth = 4;
    int baseHeight = 8;
    int defaultId = IDOK;
};

struct Window {
    HWND handle = nullptr;
    DWORD ownerThread = 0;  // the thread that made it: it alone changes and destroys it
    std::shared_ptr<WindowClass> windowClass;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rectangle{};  // in the parent's client coordinates; screen coordinates for top-level windows
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows owned by another
    std::vector<HWND> children;  // back to front
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    HFONT font = nullptr;
    HWND lastActivePopup = nullptr;  // last active window that this window owns
    std::shared_ptr<gdi::Surface> surface;  // backing store, the window's size
    Region invalid;   // client coordinates
    bool eraseNeeded = false;
    bool destroying = false;
    bool painted = false;  // has been on the screen at least once
    std::unique_ptr<DialogState> dialog;
    // Built-in controls keep their state here.
    std::shared_ptr<void> controlState;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
    int Width() const { return rectangle.right - rectangle.left; }
    int Height() const { return rectangle.bottom - rectangle.top; }
};

// The window of a handle of this process, or null (destroyed, foreign, invalid).
Window* FindWindowObject(HWND handle);
Window& AddWindow(std::unique_ptr<Window> window);
void RemoveWindow(HWND handle);
HWND NewWindowHandle();
// Top-level windows of this process, back to front: a copy, so that callers
// may create and destroy windows while they walk it.
std::vector<HWND> TopLevelWindows();
// The z-order itself, for the code that changes it.
std::vector<HWND>& TopLevelOrder();

// Geometry helpers.
RECT ClientRectangle(const Window& window);        // (0, 0, width, height)
POINT ScreenOrigin(const Window& window);          // client (0, 0) on the screen
bool IsReallyVisible(const Window& window);        // it and all its ancestors are visible
HWND TopLevelOf(HWND window);
void ResizeSurface(Window& window);

}  // namespace ppc::windows
