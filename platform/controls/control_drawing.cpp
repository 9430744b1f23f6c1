/*
 * Fills and frames rectangles in one colour and supplies the controls' fonts; the brushes live
 * only within a call, whereas a font from CreateSystemFace is the caller's to delete.
 */
#include "controls/control_drawing.h"

#include <algorithm>
#include <iterator>

#include "windows.h"

namespace ppc::controls {

void FillSolid(HDC context, const RECT& rectangle, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(context, &rectangle, brush);
    DeleteObject(brush);
}

// Right and bottom are exclusive, so the last edges start at right - 1 and bottom - 1 and the
// frame stays inside the rectangle.
void FrameSolid(HDC context, const RECT& rectangle, COLORREF colour) {
    FillSolid(context, RECT{rectangle.left, rectangle.top, rectangle.right, rectangle.top + 1}, colour);
    FillSolid(context, RECT{rectangle.left, rectangle.bottom - 1, rectangle.right, rectangle.bottom}, colour);
    FillSolid(context, RECT{rectangle.left, rectangle.top, rectangle.left + 1, rectangle.bottom}, colour);
    FillSolid(context, RECT{rectangle.right - 1, rectangle.top, rectangle.right, rectangle.bottom}, colour);
}

HFONT CreateSystemFace(int characterHeight, int weight) {
    LOGFONT description{};
    // A negative height asks for the character height rather than the cell height.
    description.lfHeight = -characterHeight;
    description.lfWeight = weight;
    const char16_t face[] = u"Tahoma";
    // The range includes the terminator.
    std::copy(std::begin(face), std::end(face), description.lfFaceName);
    return CreateFontIndirect(&description);
}

HFONT ControlFont(HWND window) {
    auto font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace ppc::controls
