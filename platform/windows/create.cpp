// Creating and destroying windows.
#include <algorithm>

#include "kernel/device.h"
#include "shell/shell.h"
#include "windows/classes.h"
#include "windows/instances.h"
#include "windows/session.h"
#include "windows/window.h"

using namespace ppc::windows;

namespace ppc::windows {
void ActivateNextAfter(HWND leaving);  // activation.cpp
void InvalidateWhole(Window& window, bool erase);  // painting.cpp
}

namespace {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

// The shell gives a default window the screen below the navigation bar.
RECT PlaceWindow(int x, int y, int width, int height, bool child) {
    if (!child) {
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = ppc::shell::NavigationBarHeight;
        }
        if (width == CW_USEDEFAULT) {
            width = ScreenWidth - x;
            height = ScreenHeight - y;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    if (!className || IS_INTRESOURCE(className)) {
        ppc::kernel::NotImplemented("CreateWindowEx", "class named by an atom");
        return nullptr;
    }
    auto windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = FindWindowObject(parent);
    if (child && !parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    window->handle = NewWindowHandle();
    window->windowClass = windowClass;
    window->title = title ? title : u"";
    window->style = style;
    window->exStyle = exStyle;
    window->rectangle = PlaceWindow(x, y, width, height, child);
    window->procedure = windowClass->procedure;
    window->instance = instance;
    window->extra.assign(size_t(std::max(windowClass->windowExtra, 0) + 3) / 4, 0);
    if (child) {
        window->parent = parent;
        window->id = reinterpret_cast<UINT_PTR>(menu);
    } else if (parentWindow) {
        window->owner = TopLevelOf(parent);
    }
    HWND handle = window->handle;
    Window& added = AddWindow(std::move(window));
    ResizeSurface(added);
    if (child)
        parentWindow->children.push_back(handle);
    else
        TopLevelWindows().push_back(handle);

    CREATESTRUCT creation{parameter, instance, menu, parent, added.Height(), added.Width(), int(added.rectangle.top),
                          int(added.rectangle.left), LONG(style), title, className, exStyle};
    if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* created = FindWindowObject(handle);
    if (!created) return nullptr;  // destroyed during its own creation
    Send(handle, WM_SIZE, 0, MAKELPARAM(created->Width(), created->Height()));
    Send(handle, WM_MOVE, 0, MAKELPARAM(created->rectangle.left, created->rectangle.top));
    created = FindWindowObject(handle);
    if (!created) return nullptr;
    if (created->IsVisibleFlag()) {
        InvalidateWhole(*created, true);
        if (!child && !ppc::shell::IsShellWindow(handle)) SetActiveWindow(handle);
        MarkScreenDirty();
    }
    if (!child) PublishTopLevelWindows();
    return handle;
}

namespace {

void SendDestroy(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) return;
    window->destroying = true;
    Send(handle, WM_DESTROY, 0, 0);
    window = FindWindowObject(handle);
    if (!window) return;
    std::vector<HWND> children = window->children;
    for (HWND child : children) SendDestroy(child);
}

void Forget(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) return;
    std::vector<HWND> children = window->children;
    for (HWND child : children) Forget(child);
    Session& session = CurrentSession();
    auto& timers = session.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& timer) { return timer.window == handle; }),
                 timers.end());
    if (session.focus == handle) session.focus = nullptr;
    if (session.capture == handle) session.capture = nullptr;
    if (session.active == handle) session.active = nullptr;
    std::erase_if(session.posted, [&](const MSG& message) { return message.hwnd == handle; });
    RemoveWindow(handle);
}

}  // namespace

BOOL DestroyWindow(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        // Another program's window is not ours to destroy.
        SetLastError(IsForeignHandle(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->destroying) return TRUE;
    bool topLevel = !window->IsChild();
    // Windows that it owns go first.
    if (topLevel) {
        std::vector<HWND> owned;
        for (HWND other : TopLevelWindows()) {
            Window* candidate = FindWindowObject(other);
            if (candidate && candidate->owner == handle) owned.push_back(other);
        }
        for (HWND other : owned) DestroyWindow(other);
        window = FindWindowObject(handle);
        if (!window) return TRUE;
    }
    bool wasVisible = window->IsVisibleFlag();
    window->style &= ~WS_VISIBLE;
    Session& session = CurrentSession();
    if (topLevel && session.active == handle) ActivateNextAfter(handle);
    if (session.focus && (session.focus == handle || IsChild(handle, session.focus))) {
        HWND focus = session.focus;
        session.focus = nullptr;
        Send(focus, WM_KILLFOCUS, 0, 0);
    }
    SendDestroy(handle);
    window = FindWindowObject(handle);
    if (window && window->IsChild()) {
        if (Window* parent = FindWindowObject(window->parent)) {
            auto& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        }
    }
    Forget(handle);
    if (wasVisible) MarkScreenDirty();
    if (topLevel) {
        PublishTopLevelWindows();
        ppc::shell::ActiveWindowChanged();
    }
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    if (FindWindowObject(handle)) return TRUE;
    return ForeignWindowExists(handle) ? TRUE : FALSE;
}
