#include "windows/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ppc::windows {

namespace {
struct WindowTable {
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;
    uint32_t next = 1;
    // Moves on whenever a window is added or removed: what a thread found
    // before is looked up again.
    uint64_t generation = 0;
};
// Never destroyed: programs' static objects may still call in while the
// process exits.
WindowTable& Table() {
    static WindowTable* table = new WindowTable;
    return *table;
}
// The thread's last window found, checked against the table's generation:
// a program's calls name the same window many times in a row.
struct LastFound {
    HWND handle = nullptr;
    Window* window = nullptr;
    uint64_t generation = 0;
};
thread_local LastFound lastFound;
}  // namespace

// Handle values carry the process id in their high half, so that a handle
// found in another program's window list says where it lives; the low bits
// stay clear because programs set bit 0 to ask for owned windows too.
HWND NewWindowHandle() {
    uint64_t value = (uint64_t(uint32_t(getpid())) << 32) | (uint64_t(Table().next++) << 4);
    return reinterpret_cast<HWND>(uintptr_t(value));
}

Window* FindWindowObject(HWND handle) {
    WindowTable& table = Table();
    if (handle != nullptr && lastFound.handle == handle && lastFound.generation == table.generation) {
        return lastFound.window;
    }
    auto found = table.windows.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.windows.end()) return nullptr;
    lastFound = LastFound{handle, found->second.get(), table.generation};
    return found->second.get();
}

Window& AddWindow(std::unique_ptr<Window> window) {
    Window& added = *window;
    WindowTable& table = Table();
    ++table.generation;
    table.windows[reinterpret_cast<uintptr_t>(window->handle)] = std::move(window);
    return added;
}

void RemoveWindow(HWND handle) {
    WindowTable& table = Table();
    ++table.generation;
    auto& topLevel = table.topLevel;
    topLevel.erase(std::remove(topLevel.begin(), topLevel.end(), handle), topLevel.end());
    table.windows.erase(reinterpret_cast<uintptr_t>(handle));
}

std::vector<HWND> TopLevelWindows() { return Table().topLevel; }

std::vector<HWND>& TopLevelOrder() { return Table().topLevel; }

RECT ClientRectangle(const Window& window) { return RECT{0, 0, window.Width(), window.Height()}; }

POINT ScreenOrigin(const Window& window) {
    POINT origin{window.rectangle.left, window.rectangle.top};
    const Window* current = &window;
    while (current->IsChild()) {
        const Window* parent = FindWindowObject(current->parent);
        if (!parent) break;
        origin.x += parent->rectangle.left;
        origin.y += parent->rectangle.top;
        current = parent;
    }
    return origin;
}

bool IsReallyVisible(const Window& window) {
    const Window* current = &window;
    while (current) {
        if (!current->IsVisibleFlag()) return false;
        if (!current->IsChild()) return true;
        current = FindWindowObject(current->parent);
    }
    return false;
}

HWND TopLevelOf(HWND handle) {
    Window* window = FindWindowObject(handle);
    while (window && window->IsChild()) {
        Window* parent = FindWindowObject(window->parent);
        if (!parent) break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

namespace {

constexpr uint32_t UnpaintedColour = 0x00FFFFFF;

// Lays the pixels out for the new size in the memory they already have:
// fresh memory costs a page fault for every page the white fill touches,
// which is most of a new window's cost. Rows are moved in the order that
// never overwrites one not yet moved.
void ResizeInPlace(gdi::Surface& surface, int width, int height) {
    const int oldWidth = surface.width;
    const int commonWidth = std::min(width, oldWidth);
    const int commonHeight = std::min(height, surface.height);
    gdi::PixelVector& pixels = surface.pixels;
    if (width <= oldWidth) {
        for (int y = 0; y < commonHeight; ++y)
            std::memmove(&pixels[size_t(y) * width], &pixels[size_t(y) * oldWidth], size_t(commonWidth) * sizeof(uint32_t));
        pixels.resize(size_t(width) * size_t(height));
    } else {
        pixels.resize(size_t(width) * size_t(height));
        for (int y = commonHeight - 1; y >= 0; --y) {
            uint32_t* row = &pixels[size_t(y) * width];
            std::memmove(row, &pixels[size_t(y) * oldWidth], size_t(commonWidth) * sizeof(uint32_t));
            std::fill(row + commonWidth, row + width, UnpaintedColour);
        }
    }
    // The rows below the old ones are new: nothing has been written there.
    const size_t filled = size_t(commonHeight) * size_t(width);
    std::wmemset(reinterpret_cast<wchar_t*>(pixels.data() + filled), wchar_t(UnpaintedColour), pixels.size() - filled);
    surface.width = width;
    surface.height = height;
}

}  // namespace

void ResizeSurface(Window& window) {
    int width = std::max(0, window.Width());
    int height = std::max(0, window.Height());
    if (window.surface && window.surface->width == width && window.surface->height == height) return;
    // A context still drawing on the old surface keeps it whole: only one
    // nobody else holds changes under its owner.
    if (window.surface && window.surface.use_count() == 1 &&
        size_t(width) * size_t(height) <= window.surface->pixels.capacity()) {
        ResizeInPlace(*window.surface, width, height);
        return;
    }
    auto surface = std::make_shared<gdi::Surface>(width, height, UnpaintedColour);
    if (window.surface) {
        // Keep what was drawn where it still fits; the rest waits for a repaint.
        int commonWidth = std::min(width, window.surface->width);
        int commonHeight = std::min(height, window.surface->height);
        for (int y = 0; y < commonHeight; ++y)
            std::memcpy(&surface->pixels[size_t(y) * width], &window.surface->pixels[size_t(y) * window.surface->width],
                        size_t(commonWidth) * sizeof(uint32_t));
    }
    window.surface = std::move(surface);
}

}  // namespace ppc::windows
