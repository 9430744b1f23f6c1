/*
 * Wraps the create, select, draw, restore and delete steps of GDI drawing, so callers pass only a
 * context, a shape and a colour, and no GDI object outlives its call.
 */
#include "panel_drawing.h"

void FillSolid(HDC context, const RECT* area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ previous = SelectObject(context, brush);
    FillRect(context, area, brush);
    SelectObject(context, previous);
    DeleteObject(brush);
}

void DrawFrameLine(HDC context, const POINT* points, int count) {
    HPEN pen = CreatePen(PS_SOLID, 1, PANEL_FRAME);
    HGDIOBJ previous = SelectObject(context, pen);
    Polyline(context, points, count);
    SelectObject(context, previous);
    DeleteObject(pen);
}

void FillLabelFont(LOGFONT* font) {
    ZeroMemory(font, sizeof(*font));
    font->lfHeight = 13;
    font->lfWeight = 700;
    static const WCHAR face[] = TEXT("Tahoma");
    // The size includes the terminator: seven characters, 14 bytes.
    CopyMemory(font->lfFaceName, face, sizeof(face));
}
