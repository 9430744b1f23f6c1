// Creating and destroying windows.
#include <algorithm>

#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "windows/screen_layout.h"
#include "windows/upper_layers.h"
#include "windows/classes.h"
#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"
#include "windows/painting.h"
#include "windows/activation.h"

using namespace ppc::windows;

namespace ppc::windows {
}

namespace {

// Builds windows and takes them apart again, telling their procedures along the way.
// CreateWindowEx registers and links a window before it sends WM_CREATE, so the procedure can
// already use the handle. DestroyWindow first moves activation and focus away, then SendDestroy
// tells the tree while its windows still exist, and Forget removes them with what still refers to
// them. A procedure may destroy windows while it handles a message, so a Window pointer fetched
// earlier may no longer hold, while a handle can be looked up again.
constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

// The shell gives a default window the screen below the navigation bar.
RECT PlaceWindow(int x, int y, int width, int height, bool child) {
    if (!child) {
        // A default x also replaces y, and a default width also replaces the height. With x = 20,
        // y = 50 and a default width, the window gets 220 by 270 and ends at the screen's corner.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = NavigationBarHeight;
        }
        if (width == CW_USEDEFAULT) {
            width = ScreenWidth - x;
            height = ScreenHeight - y;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    // Negative sizes become 0, also when derived: x = 300 with a default width gives -60, so an
    // empty rectangle.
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
    // Only a child needs a parent that exists here; a top-level window with an unknown one is
    // created without an owner.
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
    window->ownerThread = CurrentQueue().threadId;
    // Rounds the extra bytes up to whole groups of 4: 5 bytes give 2 elements, and a negative
    // count gives none.
    window->extra.assign(size_t(std::max(windowClass->windowExtra, 0) + 3) / 4, 0);
    if (child) {
        window->parent = parent;
        window->id = reinterpret_cast<UINT_PTR>(menu);
    } else if (parentWindow) {
        // The owner is a top-level window even when the caller passes one of its children.
        window->owner = TopLevelOf(parent);
    }
    HWND handle = window->handle;
    Window& added = AddWindow(std::move(window));
    ResizeSurface(added);
    if (child)
        parentWindow->children.push_back(handle);
    else
        TopLevelOrder().push_back(handle);

    // Height comes before width and y before x. The values are those already placed, so the
    // procedure does not see CW_USEDEFAULT.
    CREATESTRUCT creation{parameter, instance, menu, parent, added.Height(), added.Width(), int(added.rectangle.top),
                          int(added.rectangle.left), LONG(style), title, className, exStyle};
    if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        // The error is set after the window is destroyed, so that nothing done meanwhile can
        // replace it.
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
        if (!child && !IsShellWindow(handle)) SetActiveWindow(handle);
        MarkScreenDirty();
    }
    if (!child) TopLevelWindowsChanged();
    return handle;
}

namespace {

// Parents hear WM_DESTROY before their children. The flag is set first, so a DestroyWindow call
// from the handler returns at once. The child list is copied because handlers may change it during
// the walk.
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

// Removes children before their parent and sends no messages. Every thread's queue is searched, or
// a timer or posted message could still name the removed handle. The caller unlinks the topmost
// window from its parent.
void Forget(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) return;
    std::vector<HWND> children = window->children;
    for (HWND child : children) Forget(child);
    DeviceState& device = Device();
    if (device.capture == handle) {
        device.capture = nullptr;
        if (ppc::display::SharedScreen* shared = SharedScreen()) shared->HoldCapture(false);
    }
    if (device.foreground == handle) device.foreground = nullptr;
    for (ThreadQueue* queue : AllQueues()) {
        std::erase_if(queue->timers, [&](const Timer& timer) { return timer.window == handle; });
        if (queue->focus == handle) queue->focus = nullptr;
        if (queue->active == handle) queue->active = nullptr;
        std::erase_if(queue->posted, [&](const MSG& message) { return message.hwnd == handle; });
    }
    RemoveWindow(handle);
}

}  // namespace

BOOL DestroyWindow(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        // Another program's window is not ours to destroy.
        std::u16string className, title;
        if (DescribeForeignWindow(handle, className, title)) {
            ppc::kernel::Trace("destroywindow " + ppc::kernel::TraceQuote(className) + " " + ppc::kernel::TraceQuote(title) +
                               " refused");
            SetLastError(ERROR_ACCESS_DENIED);
        } else {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return FALSE;
    }
    if (window->ownerThread != CurrentQueue().threadId) {
        // Only the thread that made a window may destroy it.
        ppc::kernel::Trace("destroywindow " + ppc::kernel::TraceQuote(window->windowClass->name) + " " +
                           ppc::kernel::TraceQuote(window->title) + " refused");
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (window->destroying) return TRUE;
    bool topLevel = !window->IsChild();
    // Windows that it owns go first.
    if (topLevel) {
        // Collected before any is destroyed, as each destruction changes the list being walked.
        // Windows owned by these go in the nested calls.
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
    ThreadQueue& queue = CurrentQueue();
    if (topLevel && queue.active == handle) ActivateNextAfter(handle);
    // Focus may still be on this window or inside it. It is cleared before the message, so the
    // handler already finds no focus in the queue.
    if (queue.focus && (queue.focus == handle || IsChild(handle, queue.focus))) {
        HWND focus = queue.focus;
        queue.focus = nullptr;
        Send(focus, WM_KILLFOCUS, 0, 0);
    }
    SendDestroy(handle);
    window = FindWindowObject(handle);
    if (window && window->IsChild()) {
        // Only this window needs unlinking, since its descendants' parents are removed along with
        // it.
        if (Window* parent = FindWindowObject(window->parent)) {
            auto& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        }
    }
    Forget(handle);
    if (wasVisible) MarkScreenDirty();
    if (topLevel) {
        TopLevelWindowsChanged();
        ActiveWindowChanged();
    }
    return TRUE;
}

// Another program's window counts as well, though DestroyWindow does not destroy one.
BOOL IsWindow(HWND handle) {
    if (FindWindowObject(handle)) return TRUE;
    return ForeignWindowExists(handle) ? TRUE : FALSE;
}
