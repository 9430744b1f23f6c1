#include "gdi/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ppc::gdi {

bool IsEmpty(const RECT& rectangle) { return rectangle.left >= rectangle.right || rectangle.top >= rectangle.bottom; }

// Rectangles that do not meet give an inverted result: columns 0 to 10 against 20 to 30 yield left
// 20 and right 10. Callers must test it with IsEmpty before use.
RECT Intersection(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Saturates instead of overflowing: programs pass huge rectangles to mean "everything".
static LONG Shift(LONG value, int by) {
    int64_t shifted = int64_t(value) + by;
    return LONG(std::clamp<int64_t>(shifted, INT32_MIN, INT32_MAX));
}

RECT Offset(const RECT& rectangle, int dx, int dy) {
    return {Shift(rectangle.left, dx), Shift(rectangle.top, dy), Shift(rectangle.right, dx), Shift(rectangle.bottom, dy)};
}

Canvas::Canvas(Surface& surface, POINT origin, std::span<const RECT> clip) : surface_(surface), origin_(origin) {
    RECT bounds{0, 0, surface.width, surface.height};
    if (clip.empty()) {
        if (!IsEmpty(bounds)) clips_.Add(bounds);
        return;
    }
    for (const RECT& rectangle : clip) {
        RECT part = Intersection(rectangle, bounds);
        if (!IsEmpty(part)) clips_.Add(part);
    }
}

Canvas::Canvas(const Context& context) : Canvas(*context.surface(), context.origin, context.clip) {}

void Canvas::Restrict(const RECT& logical) {
    RECT onSurface = Offset(logical, origin_.x, origin_.y);
    // Each rectangle narrows to at most one, so they are narrowed in place.
    size_t kept = 0;
    for (RECT& clip : clips_) {
        RECT part = Intersection(clip, onSurface);
        if (!IsEmpty(part)) clips_.begin()[kept++] = part;
    }
    clips_.Keep(kept);
}

bool Canvas::Visible(int x, int y) const {
    // Added in 64 bits so a huge coordinate cannot wrap round into a clip.
    int64_t sx = int64_t(x) + origin_.x;
    int64_t sy = int64_t(y) + origin_.y;
    for (const RECT& clip : clips_)
        if (sx >= clip.left && sx < clip.right && sy >= clip.top && sy < clip.bottom) return true;
    return false;
}

RECT Canvas::VisibleBounds() const {
    if (clips_.empty()) return {0, 0, 0, 0};
    // Starts from a real clip, as a zero rectangle would stretch the bounds to the surface's
    // corner.
    RECT bounds = clips_.front();
    for (const RECT& clip : clips_) {
        bounds.left = std::min(bounds.left, clip.left);
        bounds.top = std::min(bounds.top, clip.top);
        bounds.right = std::max(bounds.right, clip.right);
        bounds.bottom = std::max(bounds.bottom, clip.bottom);
    }
    return Offset(bounds, -origin_.x, -origin_.y);
}

void Canvas::Plot(int x, int y, uint32_t colour) {
    if (Visible(x, y)) surface_.Set(x + origin_.x, y + origin_.y, colour);
}

void Canvas::Fill(const RECT& logical, uint32_t colour) {
    ForEachVisible(logical, [&](const RECT& part) {
        const size_t width = size_t(part.right - part.left);
        uint32_t* const first = &surface_.pixels[size_t(part.top) * size_t(surface_.width) + size_t(part.left)];
        std::fill_n(first, width, colour);
        // The rows below are copies of the first, which the C library makes
        // many pixels at a time: filling a window or the screen pixel by
        // pixel was most of what drawing it cost.
        for (int y = part.top + 1; y < part.bottom; ++y) {
            std::memcpy(&surface_.pixels[size_t(y) * size_t(surface_.width) + size_t(part.left)], first,
                        width * sizeof(uint32_t));
        }
    });
}

}  // namespace ppc::gdi
