// Copying pixels between contexts and bitmaps: BitBlt, StretchBlt and the
// handheld's TransparentImage.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ce/kernel.h"
#include "gdi/canvas.h"
#include "gdi/object_table.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

// The surface stays while the call holds the drawing lock.
struct Source {
    const Surface* surface = nullptr;
    POINT origin{};  // where the source's logical (0, 0) is on its surface
};

// A rectangle in the logical coordinates of its own context. The sizes handed on to CopyPixels are
// above zero, since both of its callers return earlier for negative or zero ones.
struct Placement {
    int x, y, width, height;
};

// Far edges are added in 64 bits and clamped here, so a rectangle reaching past the range stays
// large instead of wrapping to a negative edge and counting as empty: 2147483000 + 1000 gives
// 2147483647.
LONG Saturated(int64_t value) { return LONG(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Copies a source rectangle onto a destination rectangle, nearest pixel when
// the sizes differ. Pixels outside the source surface are left out, as are
// source pixels equal to `transparent`.
void CopyPixels(Canvas& canvas, Placement to, const Source& source, Placement from, std::optional<uint32_t> transparent) {
    const Surface& sourceSurface = *source.surface;
    // A copy within one surface reads from a snapshot, so overlapping parts
    // are not read after they were written.
    std::optional<Surface> snapshot;
    // Surfaces are compared by address, so two contexts drawing on the same surface count as one.
    // The snapshot copies the whole surface, however small the rectangle.
    if (&sourceSurface == &canvas.surface()) snapshot = sourceSurface;
    const Surface& pixels = snapshot ? *snapshot : sourceSurface;

    RECT logical{to.x, to.y, Saturated(int64_t(to.x) + to.width), Saturated(int64_t(to.y) + to.height)};
    // The destination corner on the surface. `logical` stays without the origin because
    // ForEachVisible adds it itself.
    int64_t left = int64_t(to.x) + canvas.origin().x;
    int64_t top = int64_t(to.y) + canvas.origin().y;
    Surface& destination = canvas.surface();
    std::vector<int> columns;
    // A transparent colour needs a test of each pixel, so it rules out copying whole rows even at
    // equal sizes.
    bool plainCopy = from.width == to.width && from.height == to.height && !transparent;
    canvas.ForEachVisible(logical, [&](const RECT& part) {
        if (plainCopy) {
            // Same size: whole rows at once, cut to the source's columns.
            int64_t shift = source.origin.x + from.x - left;
            // Destination column x reads source column x + shift, so the source covers columns
            // -shift up to pixels.width - shift. With origins at 0, to.x 10 and from.x -5, shift
            // is -15: columns 10 to 14 keep their pixels and copying starts at 15.
            int64_t first = std::max<int64_t>(part.left, -shift);
            int64_t last = std::min<int64_t>(part.right, pixels.width - shift);
            // `first < last` guards the row copy: where the part and the source share no column,
            // the range would run backwards.
            for (int y = part.top; first < last && y < part.bottom; ++y) {
                int64_t row = source.origin.y + from.y + (y - top);
                if (row < 0 || row >= pixels.height) continue;
                const uint32_t* sourceRow = pixels.pixels.data() + row * pixels.width;
                std::copy(sourceRow + first + shift, sourceRow + last + shift,
                          destination.pixels.data() + ptrdiff_t(y) * destination.width + first);
            }
            return;
        }
        columns.resize(size_t(part.right - part.left));
        for (int x = part.left; x < part.right; ++x) {
            // x is never left of `left`, so the division rounds down: stretching 2 columns to 4
            // reads 0, 0, 1, 1, and shrinking 4 to 2 reads 0, 2.
            int64_t offset = (x - left) * from.width / to.width;
            // Columns outside the source become -1 or pixels.width, which the row loop skips; the
            // clamp also keeps the value within int. The table is worked out once for each part
            // and serves all its rows.
            columns[size_t(x - part.left)] = int(std::clamp<int64_t>(source.origin.x + from.x + offset, -1, pixels.width));
        }
        for (int y = part.top; y < part.bottom; ++y) {
            int64_t row = source.origin.y + from.y + (y - top) * from.height / to.height;
            if (row < 0 || row >= pixels.height) continue;
            const uint32_t* sourceRow = pixels.pixels.data() + row * pixels.width;
            uint32_t* destinationRow = destination.pixels.data() + ptrdiff_t(y) * destination.width;
            for (int x = part.left; x < part.right; ++x) {
                int column = columns[size_t(x - part.left)];
                if (column < 0 || column >= pixels.width) continue;
                uint32_t colour = sourceRow[column];
                if (transparent && colour == *transparent) continue;
                destinationRow[x] = colour;
            }
        }
    });
}

std::optional<Source> ContextSource(HDC context) {
    auto found = Require<Context>(context);
    if (!found) return std::nullopt;
    return Source{found->surface().get(), found->origin};
}

// Describes a call for the diagnostics, as in "0,0,16,16 from 0,0 operation 0x00660046".
std::string Arguments(int x, int y, int width, int height, int sourceX, int sourceY, DWORD operation) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(operation));
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height) +
           " from " + std::to_string(sourceX) + "," + std::to_string(sourceY) + " operation " + hex;
}

// The shared body of BitBlt and StretchBlt, which take the drawing lock before calling it. The
// destination is checked first, so a bad one fails before an operation is reported as not
// implemented.
BOOL Blit(const char* call, HDC destination, Placement to, HDC source, Placement from, DWORD operation) {
    auto target = Require<Context>(destination);
    if (!target) return FALSE;
    if (operation != SRCCOPY && operation != BLACKNESS && operation != WHITENESS) {
        ppc::kernel::NotImplemented(call, Arguments(to.x, to.y, to.width, to.height, from.x, from.y, operation));
        return FALSE;
    }
    if (to.width < 0 || to.height < 0 || from.width < 0 || from.height < 0) {
        ppc::kernel::NotImplemented(call, "mirroring " + Arguments(to.x, to.y, to.width, to.height, from.x, from.y, operation));
        return FALSE;
    }
    Canvas canvas(*target);
    // The two fills never look at the source handle, so it need not name a context. An empty area
    // draws nothing and still succeeds.
    if (operation != SRCCOPY) {
        RECT area{to.x, to.y, Saturated(int64_t(to.x) + to.width), Saturated(int64_t(to.y) + to.height)};
        canvas.Fill(area, operation == BLACKNESS ? 0x000000 : 0xFFFFFF);
        return TRUE;
    }
    auto input = ContextSource(source);
    if (!input) return FALSE;
    // Comes after the source check, so a bad source fails even when nothing would be copied.
    // Without it, a source width of 0 would smear the single column at from.x over the whole
    // destination.
    if (to.width == 0 || to.height == 0 || from.width == 0 || from.height == 0) return TRUE;
    CopyPixels(canvas, to, *input, from, std::nullopt);
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD operation) {
    auto lock = LockDrawing();
    // Both rectangles get the same size and there is no transparent colour, so a BitBlt copy goes
    // by whole rows.
    return Blit("BitBlt", destination, {x, y, width, height}, source, {sourceX, sourceY, width, height}, operation);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD operation) {
    auto lock = LockDrawing();
    return Blit("StretchBlt", destination, {x, y, width, height}, source, {sourceX, sourceY, sourceWidth, sourceHeight},
                operation);
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, COLORREF transparent) {
    auto lock = LockDrawing();
    auto target = Require<Context>(destination);
    if (!target) return FALSE;
    // The handheld takes either a context or a bitmap as the source.
    std::optional<Source> input;
    // A context brings its own origin; a bitmap is read from its top-left pixel.
    if (auto context = FindObject<Context>(source))
        input = Source{context->surface().get(), context->origin};
    else if (auto bitmap = FindObject<Bitmap>(source))
        input = Source{bitmap->surface.get(), {0, 0}};
    if (!input) {
        SetInvalidHandleError();
        return FALSE;
    }
    // Negative sizes set an error code here, where Blit reports them as mirroring that is not
    // implemented.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
    Canvas canvas(*target);
    // The mask clears the top byte of the colour. Pixels are compared in all 32 bits, so only
    // those with a zero top byte can match and be left out.
    CopyPixels(canvas, {x, y, width, height}, *input, {sourceX, sourceY, sourceWidth, sourceHeight}, transparent & 0xFFFFFF);
    return TRUE;
}
