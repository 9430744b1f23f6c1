// A 24-bit pixel surface that device contexts draw on: a bitmap's pixels, a
// window's backing store, the screen.
#pragma once

#include <cstdint>
#include <cwchar>
#include <memory>
#include <span>
#include <vector>

#include "ce/types.h"
#include "gdi/pixel_memory.h"

namespace ppc::gdi {

// Pixels are COLORREF values (0x00BBGGRR), row by row from the top.
struct Surface {
    int width = 0;
    int height = 0;
    PixelVector pixels;

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h)) { Fill(fill); }
    // Every pixel `colour`. Pixels are 32 bits, as wchar_t is here: the
    // library's fill writes many at a time.
    void Fill(uint32_t colour) {
        static_assert(sizeof(wchar_t) == sizeof(uint32_t));
        std::wmemset(reinterpret_cast<wchar_t*>(pixels.data()), wchar_t(colour), pixels.size());
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void Set(int x, int y, uint32_t colour) { pixels[size_t(y) * size_t(width) + size_t(x)] = colour; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// A device context that draws on a surface owned elsewhere (a window's
// backing store): its logical (0, 0) is `origin` on the surface, and drawing
// is clipped to the union of `clip` (surface coordinates; empty means the
// whole surface). The context keeps the surface alive.
HDC CreateSurfaceContext(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip);
void DestroySurfaceContext(HDC context);
// The surface a context draws on (its selected bitmap for memory contexts).
std::shared_ptr<Surface> ContextSurface(HDC context);
// The pixels of a bitmap object.
std::shared_ptr<Surface> BitmapSurface(HBITMAP bitmap);
// A bitmap object over the given pixels (width x height, COLORREF values).
HBITMAP CreateBitmapFromPixels(int width, int height, std::span<const uint32_t> pixels);
// An icon object: colour pixels and a mask (true = transparent).
HICON CreateIconFromPixels(int width, int height, std::span<const uint32_t> pixels, std::span<const bool> transparent);
// Icon size, for controls that show icons.
SIZE IconSize(HICON icon);

}  // namespace ppc::gdi
