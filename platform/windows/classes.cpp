/*
 * Keeps one process-wide table of window classes, keyed by name without regard to case, and serves
 * registration, removal and lookup from it. The system's classes enter through RegisterSystemClass
 * and the program's through RegisterClass; FindClass and RegisterClass first run
 * EnsureSystemClasses, so a program's class is always checked against a table that already holds
 * the system's. Entries are shared pointers, so a window keeps its class alive after the table
 * entry is replaced or erased.
 */
#include "windows/classes.h"

#include <algorithm>
#include <map>

#include "gdi/system_colours.h"
#include "kernel/diagnostics.h"
#include "windows/upper_layers.h"

namespace ppc::windows {

namespace {
// Names that differ only in case are one key: "Button" and "BUTTON" compare as neither less than
// the other.
struct FoldedLess {
    bool operator()(const std::u16string& left, const std::u16string& right) const {
        return _wcsicmp(left.c_str(), right.c_str()) < 0;
    }
};
// Allocated once and never freed, so the table still exists when static objects are destroyed at
// exit.
std::map<std::u16string, std::shared_ptr<WindowClass>, FoldedLess>& Classes() {
    static auto* classes = new std::map<std::u16string, std::shared_ptr<WindowClass>, FoldedLess>;
    return *classes;
}
}  // namespace


void EnsureSystemClasses() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call that comes back here during registration returns at once
    // instead of recursing.
    done = true;
    // Brushes given as a system colour number plus one paint in that colour.
    gdi::SetSystemColourSource([](int index) -> std::optional<COLORREF> {
        if (index < 0 || index > COLOR_STATICTEXT) return std::nullopt;
        return COLORREF(GetSysColor(index));
    });
    RegisterUpperLayerClasses();
}

std::shared_ptr<WindowClass> FindClass(std::u16string_view name) {
    EnsureSystemClasses();
    auto found = Classes().find(std::u16string(name));
    return found == Classes().end() ? nullptr : found->second;
}

void RegisterSystemClass(std::u16string_view name, WNDPROC procedure, UINT style, HBRUSH background) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->procedure = procedure;
    windowClass->style = style;
    windowClass->background = background;
    windowClass->system = true;
    // Replaces an entry of the same name. Windows already created keep the class object they hold.
    Classes()[windowClass->name] = windowClass;
}

}  // namespace ppc::windows

using namespace ppc::windows;

int RegisterClass(const WNDCLASS* description) {
    if (!description || !description->lpszClassName || !description->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (IS_INTRESOURCE(description->lpszClassName)) {
        ppc::kernel::NotImplemented("RegisterClass", "class named by an atom");
        return 0;
    }
    EnsureSystemClasses();
    std::u16string name(description->lpszClassName);
    // Only a program's own class counts as a duplicate; a system class gives way to the program's
    // registration.
    if (auto existing = Classes().find(name); existing != Classes().end() && !existing->second->system) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->style = description->style;
    windowClass->procedure = description->lpfnWndProc;
    windowClass->instance = description->hInstance;
    windowClass->icon = description->hIcon;
    windowClass->background = description->hbrBackground;
    windowClass->classExtra = description->cbClsExtra;
    windowClass->windowExtra = description->cbWndExtra;
    Classes()[name] = windowClass;
    static ATOM next = 0xC000;
    return next++;
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    auto found = Classes().find(std::u16string(className));
    if (found == Classes().end() || found->second->system) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    Classes().erase(found);
    return TRUE;
}

// The cursor and menu name come back null because the table does not keep them. The returned class
// name is the caller's own pointer, so it lives only as long as that string.
BOOL GetClassInfo(HINSTANCE, LPCWSTR className, WNDCLASS* description) {
    if (!className || !description || IS_INTRESOURCE(className)) return FALSE;
    auto windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *description = WNDCLASS{windowClass->style, windowClass->procedure, windowClass->classExtra, windowClass->windowExtra,
                            windowClass->instance, windowClass->icon, nullptr, windowClass->background, nullptr,
                            className};
    return TRUE;
}

int GetClassName(HWND handle, LPWSTR buffer, int size) {
    Window* window = FindWindowObject(handle);
    if (!window || !buffer || size <= 0) return 0;
    const std::u16string& name = window->windowClass->name;
    // One place is kept for the terminator: "Button" with size 4 gives "But" and returns 3.
    int count = std::min<int>(int(name.size()), size - 1);
    std::copy_n(name.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}
