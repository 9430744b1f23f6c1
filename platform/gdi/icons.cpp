// Icons: colour pixels with a transparency mask, made by the resource loader.
#include <algorithm>
#include <string>

#include "ce/kernel.h"
#include "gdi/canvas.h"
#include "gdi/object_table.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace ppc::gdi {

// Both spans must hold exactly width x height entries, row by row, because DrawIconEx indexes them
// without further checks. Negative sides are raised to 0 before multiplying, so that they cannot
// turn into huge unsigned counts.
HICON CreateIconFromPixels(int width, int height, std::span<const uint32_t> pixels, std::span<const bool> transparent) {
    size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || pixels.size() != count || transparent.size() != count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->width = width;
    icon->height = height;
    icon->pixels.reserve(count);
    // The top byte is dropped: transparency comes from the separate mask alone.
    for (uint32_t pixel : pixels) icon->pixels.push_back(pixel & 0xFFFFFF);
    icon->transparent.assign(transparent.begin(), transparent.end());
    // The lock is needed only from here on, as nobody else can reach the icon before it has a
    // handle.
    auto lock = LockDrawing();
    return static_cast<HICON>(AddObject(std::move(icon)));
}

SIZE IconSize(HICON icon) {
    auto lock = LockDrawing();
    auto found = FindObject<Icon>(icon);
    return found ? SIZE{found->width, found->height} : SIZE{0, 0};
}

}  // namespace ppc::gdi

// Draws by walking the visible destination pixels and looking up the source pixel for each, so
// enlarging leaves no gaps and clipped parts cost no lookups.
BOOL DrawIconEx(HDC context, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    auto image = Require<Icon>(icon);
    if (!image) return FALSE;
    if (flags & ~UINT(DI_NORMAL)) {
        ppc::kernel::NotImplemented("DrawIconEx", "flags " + std::to_string(flags));
        return FALSE;
    }
    if (width < 0 || height < 0 || (flags & DI_NORMAL) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zero asks for the icon's own size. This also keeps the divisions in the scaling below from
    // dividing by zero.
    if (width == 0) width = image->width;
    if (height == 0) height = image->height;
    Canvas canvas(*target);
    // The sums are made in 64 bits and then limited, since a position near the end of the int
    // range plus a width would overflow.
    auto clamp = [](int64_t value) { return LONG(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    RECT area{x, y, clamp(int64_t(x) + width), clamp(int64_t(y) + height)};
    // The flicker-free brush stands for the off-screen background the icon
    // is composed on before it is copied.
    if (flicker) {
        auto background = Require<Brush>(flicker);
        if (!background) return FALSE;
        // A hollow brush is accepted but paints nothing, leaving what was there behind the icon.
        if (!background->hollow) canvas.Fill(area, background->colour);
    }
    bool mask = flags & DI_MASK;
    bool colour = flags & DI_IMAGE;
    canvas.ForEachVisible(area, [&](const RECT& part) {
        Surface& surface = canvas.surface();
        // Visible parts are in surface coordinates, so the icon's corner is moved by the canvas
        // origin before source positions are worked out from it.
        int64_t left = int64_t(x) + canvas.origin().x;
        int64_t top = int64_t(y) + canvas.origin().y;
        for (int sy = part.top; sy < part.bottom; ++sy) {
            // Scaling picks one source row, without blending: with 32 rows drawn 16 high, row 5
            // shows source row 10; with 16 drawn 32 high, it shows row 2.
            int64_t row = (sy - top) * image->height / height;
            for (int sx = part.left; sx < part.right; ++sx) {
                size_t index = size_t(row) * size_t(image->width) + size_t((sx - left) * image->width / width);
                bool clear = image->transparent[index];
                // The mask alone blackens the opaque pixels; the image alone
                // copies every pixel; both leave out the transparent ones.
                if (mask && colour) {
                    if (!clear) surface.Set(sx, sy, image->pixels[index]);
                } else if (mask) {
                    if (!clear) surface.Set(sx, sy, 0x000000);
                } else {
                    surface.Set(sx, sy, image->pixels[index]);
                }
            }
        }
    });
    return TRUE;
}

BOOL DrawIcon(HDC context, int x, int y, HICON icon) { return DrawIconEx(context, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DestroyIcon(HICON icon) {
    auto lock = LockDrawing();
    // The kind is checked first because RemoveObject erases whatever the handle names, be it a
    // context or a font.
    if (!Require<Icon>(icon)) return FALSE;
    RemoveObject(icon);
    return TRUE;
}
