// Making, selecting, inspecting and deleting drawing objects.
#include <algorithm>
#include <cstring>
#include <string>
#include <variant>

#include "ce/kernel.h"
#include "gdi/object_table.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

// Larger bitmaps are a program's mistake on a 240 x 320 device, and would
// only exhaust memory.
constexpr int MaximumBitmapSide = 8192;
constexpr int64_t MaximumBitmapPixels = 16 * 1024 * 1024;

template <class Kind>
HGDIOBJ Swap(Selected<Kind>& slot, HGDIOBJ handle, std::shared_ptr<Kind> object) {
    HGDIOBJ previous = slot.handle;
    slot = {handle, std::move(object)};
    return previous;
}

}  // namespace

HGDIOBJ SelectObject(HDC context, HGDIOBJ object) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return nullptr;
    const Object* found = FindAnyObject(object);
    if (!found) {
        SetInvalidHandleError();
        return nullptr;
    }
    if (auto* bitmap = std::get_if<std::shared_ptr<Bitmap>>(found)) {
        // Only memory contexts draw on bitmaps, and a bitmap is in one context
        // at a time (the shared default bitmap excepted).
        if (!target->memory || (!IsStockObject(object) && IsBitmapSelectedElsewhere(object, target))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return Swap(target->bitmap, object, *bitmap);
    }
    if (auto* brush = std::get_if<std::shared_ptr<Brush>>(found)) return Swap(target->brush, object, *brush);
    if (auto* pen = std::get_if<std::shared_ptr<Pen>>(found)) return Swap(target->pen, object, *pen);
    if (auto* font = std::get_if<std::shared_ptr<Font>>(found)) return Swap(target->font, object, *font);
    SetInvalidHandleError();  // contexts and icons are not selected
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto lock = LockDrawing();
    bool stock = false;
    const Object* found = FindAnyObject(object, &stock);
    if (!found || std::holds_alternative<std::shared_ptr<Context>>(*found) ||
        std::holds_alternative<std::shared_ptr<Icon>>(*found)) {
        SetInvalidHandleError();
        return FALSE;
    }
    if (stock) return TRUE;  // stock objects stay
    // As on the platform, an object still selected into a context is not deleted.
    // A context holds what it selects, so an object that only the table holds
    // is in none: programs that make and delete an object per drawing call
    // skip looking through every context.
    const bool onlyInTable = std::visit([](const auto& held) { return held.use_count() == 1; }, *found);
    if (!onlyInTable && IsSelectedAnywhere(object)) return FALSE;
    RemoveObject(object);
    return TRUE;
}

HGDIOBJ GetStockObject(int index) {
    auto lock = LockDrawing();
    HGDIOBJ object = StockObject(index);
    if (!object) {
        ppc::kernel::NotImplemented("GetStockObject", std::to_string(index));
        return nullptr;
    }
    return object;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    auto lock = LockDrawing();
    const Object* found = FindAnyObject(object);
    if (!found) {
        SetInvalidHandleError();
        return 0;
    }
    if (auto* bitmap = std::get_if<std::shared_ptr<Bitmap>>(found)) {
        if (!buffer) return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP))) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        const Surface& surface = *(*bitmap)->surface;
        BITMAP description{};
        description.bmWidth = surface.width;
        description.bmHeight = surface.height;
        description.bmWidthBytes = (surface.width * 3 + 1) & ~1;  // rows of device bitmaps are word aligned
        description.bmPlanes = 1;
        description.bmBitsPixel = 24;
        std::memcpy(buffer, &description, sizeof description);
        return int(sizeof description);
    }
    if (auto* font = std::get_if<std::shared_ptr<Font>>(found)) {
        if (!buffer) return int(sizeof(LOGFONT));
        if (size <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        int copied = std::min(size, int(sizeof(LOGFONT)));
        std::memcpy(buffer, &(*font)->description, size_t(copied));
        return copied;
    }
    if (std::holds_alternative<std::shared_ptr<Brush>>(*found) || std::holds_alternative<std::shared_ptr<Pen>>(*found)) {
        ppc::kernel::NotImplemented("GetObject", "brush or pen");
        return 0;
    }
    SetInvalidHandleError();
    return 0;
}

HBITMAP CreateCompatibleBitmap(HDC context, int width, int height) {
    auto lock = LockDrawing();
    if (!Require<Context>(context)) return nullptr;
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width > MaximumBitmapSide || height > MaximumBitmapSide || int64_t(width) * height > MaximumBitmapPixels) {
        ppc::kernel::Warn("CreateCompatibleBitmap: " + std::to_string(width) + " x " + std::to_string(height) +
                          " is larger than the device can hold");
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Always 24-bit, even from a memory context that still holds its first
    // 1 x 1 bitmap (monochrome on the desktop): this device has no
    // monochrome surfaces. An empty size gives a 1 x 1 bitmap, as there.
    if (width == 0 || height == 0) width = height = 1;
    auto bitmap = std::make_shared<Bitmap>(Bitmap{std::make_shared<Surface>(width, height, 0x000000)});
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto lock = LockDrawing();
    if (void* again = AddDeletedBrushAgain(colour & 0xFFFFFF)) return static_cast<HBRUSH>(again);
    return static_cast<HBRUSH>(AddObject(std::make_shared<Brush>(Brush{colour & 0xFFFFFF, false})));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto lock = LockDrawing();
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        ppc::kernel::NotImplemented("CreatePen", "style " + std::to_string(style));
        return nullptr;
    }
    if (width < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HPEN>(AddObject(std::make_shared<Pen>(Pen{style, std::max(width, 1), colour & 0xFFFFFF})));
}

namespace ppc::gdi {

std::shared_ptr<Surface> BitmapSurface(HBITMAP bitmap) {
    auto lock = LockDrawing();
    auto found = FindObject<Bitmap>(bitmap);
    return found ? found->surface : nullptr;
}

HBITMAP CreateBitmapFromPixels(int width, int height, std::span<const uint32_t> pixels) {
    if (width <= 0 || height <= 0 || width > MaximumBitmapSide || height > MaximumBitmapSide ||
        pixels.size() != size_t(width) * size_t(height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_shared<Surface>(width, height);
    std::transform(pixels.begin(), pixels.end(), surface->pixels.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
    auto lock = LockDrawing();
    return static_cast<HBITMAP>(AddObject(std::make_shared<Bitmap>(Bitmap{std::move(surface)})));
}

}  // namespace ppc::gdi
