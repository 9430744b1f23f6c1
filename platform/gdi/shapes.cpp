// Filled rectangles, lines and single pixels.
#include <span>
#include <string>

#include "ce/kernel.h"
#include "gdi/canvas.h"
#include "gdi/line_path.h"
#include "gdi/object_table.h"
#include "gdi/system_colours.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

// FIXME: the desktop's cosmetic dash (18 on, 6 off); the device's lengths
// were never measured.
constexpr int DashOn = 18;
// The pattern repeats every 24 steps: steps 0 to 17 are drawn, 18 to 23 are skipped, and step 24
// draws again.
constexpr int DashPeriod = 24;

RECT Widened(RECT rectangle, int by) {
    return {rectangle.left - by, rectangle.top - by, rectangle.right + by, rectangle.bottom + by};
}

// One-pixel lines for pens of width 1; wider pens stamp a width x width
// square at each pixel. The dash pattern runs on across the segments.
void Stroke(Canvas& canvas, const Pen& pen, std::span<const POINT> points) {
    if (pen.style == PS_NULL || points.size() < 2) return;
    // A wide pen's square can reach into the visible area from a pixel outside it, so the window
    // given to the tracer is larger than the visible bounds by the pen width.
    RECT window = Widened(canvas.VisibleBounds(), pen.width);
    int half = pen.width / 2;
    int64_t travelled = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        travelled += TraceLine(points[i - 1], points[i], window, [&](int x, int y, int64_t step) {
            // `travelled` still holds the sum of the earlier segments here, because it grows only
            // after TraceLine returns. With 20 behind it, step 5 gives 25 % 24 = 1, which is
            // drawn.
            if (pen.style == PS_DASH && (travelled + step) % DashPeriod >= DashOn) return;
            if (pen.width <= 1)
                canvas.Plot(x, y, pen.colour);
            else
                canvas.Fill({x - half, y - half, x - half + pen.width, y - half + pen.width}, pen.colour);
        });
    }
}

std::string Describe(const RECT& rectangle) {
    return std::to_string(rectangle.left) + "," + std::to_string(rectangle.top) + "," +
           std::to_string(rectangle.right) + "," + std::to_string(rectangle.bottom);
}

}  // namespace

int FillRect(HDC context, const RECT* rectangle, HBRUSH brush) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return 0;
    if (!rectangle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    COLORREF colour;
    // Tested before the handle lookup, since a colour number plus one is not in the object table
    // and Require would reject it. A null brush is not in the number range, so it goes on to
    // Require and fails as an invalid handle.
    if (IsSystemColourBrush(brush)) {
        auto systemColour = SystemColourOfBrush(brush);
        if (!systemColour) {
            ppc::kernel::NotImplemented("FillRect", Describe(*rectangle) + ", system colour brush " +
                                                        std::to_string(reinterpret_cast<uintptr_t>(brush)) +
                                                        " (no system colour known)");
            return 0;
        }
        colour = *systemColour;
    } else {
        auto fill = Require<Brush>(brush);
        if (!fill) return 0;
        // A hollow brush paints nothing, yet the call counts as successful.
        if (fill->hollow) return 1;
        colour = fill->colour;
    }
    Canvas(*target).Fill(*rectangle, colour);
    return 1;
}

BOOL Rectangle(HDC context, int left, int top, int right, int bottom) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    // The corners may come in any order; from here on left <= right and top <= bottom. A rectangle
    // with no width or height succeeds without drawing.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return TRUE;
    Canvas canvas(*target);
    // These references stay valid for the whole call: the context keeps its selected objects
    // alive, and the drawing lock is held.
    const Pen& pen = *target->pen.object;
    const Brush& brush = *target->brush.object;
    if (pen.style == PS_NULL) {
        // Without an outline the filled area is one pixel smaller each way.
        if (!brush.hollow) canvas.Fill({left, top, right - 1, bottom - 1}, brush.colour);
        return TRUE;
    }
    // Right and bottom are exclusive. For (0, 0, 10, 5) the outline runs along columns 0 and 9 and
    // rows 0 and 4, and the fill takes {1, 1, 9, 4}. The outline is stroked afterwards, so a wide
    // pen covers the edge of the fill.
    if (!brush.hollow) canvas.Fill({left + 1, top + 1, right - 1, bottom - 1}, brush.colour);
    POINT outline[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    Stroke(canvas, pen, outline);
    return TRUE;
}

BOOL Polyline(HDC context, const POINT* points, int count) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas(*target);
    // All points go through one Stroke call, so dashes continue around the corners. The context's
    // current position is neither used nor moved.
    Stroke(canvas, *target->pen.object, std::span(points, size_t(count)));
    return TRUE;
}

BOOL MoveToEx(HDC context, int x, int y, LPPOINT previous) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    if (previous) *previous = target->position;
    target->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC context, int x, int y) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    POINT line[] = {target->position, {x, y}};
    Canvas canvas(*target);
    // Each call strokes on its own, so a dash pattern starts afresh with every LineTo. The
    // position moves on even when a null pen draws nothing.
    Stroke(canvas, *target->pen.object, line);
    target->position = {x, y};
    return TRUE;
}

COLORREF SetPixel(HDC context, int x, int y, COLORREF colour) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return CLR_INVALID;
    Canvas canvas(*target);
    if (!canvas.Visible(x, y)) return CLR_INVALID;
    // Surfaces hold 0x00BBGGRR, so the top byte is dropped: 0x02112233 is stored and returned as
    // 0x00112233.
    canvas.Plot(x, y, colour & 0xFFFFFF);
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC context, int x, int y) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return CLR_INVALID;
    Canvas canvas(*target);
    if (!canvas.Visible(x, y)) return CLR_INVALID;
    // At reads the surface directly without a bounds check, hence the Visible test first. It also
    // takes surface coordinates: with origin (5, 7), logical (2, 3) reads pixel (7, 10).
    return canvas.surface().At(x + canvas.origin().x, y + canvas.origin().y);
}
