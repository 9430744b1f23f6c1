// The few drawing steps the search panel repeats: solid fills, one-pixel
// lines in the frame colour and its bold label font.
#pragma once

#include <windows.h>

#define PANEL_GROUND RGB(162, 181, 217)
#define PANEL_FRAME RGB(84, 112, 164)
#define PANEL_LABEL_COLOUR RGB(0, 60, 123)

// Each brush and pen is made for one drawing and deleted after it, with the
// previous one selected again.
void FillSolid(HDC context, const RECT* area, COLORREF colour);
void DrawFrameLine(HDC context, const POINT* points, int count);
// "Tahoma", height 13, bold, everything else 0.
void FillLabelFont(LOGFONT* font);
