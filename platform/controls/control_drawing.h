// Small drawing helpers that the built-in controls share.
#pragma once

#include "windows.h"


namespace ppc::controls {

void FillSolid(HDC context, const RECT& rectangle, COLORREF colour);
void FrameSolid(HDC context, const RECT& rectangle, COLORREF colour);
// A Tahoma font of the system's own texts (character height in pixels).
HFONT CreateSystemFace(int characterHeight, int weight = FW_NORMAL);
// The control's font, or the system font.
HFONT ControlFont(HWND window);

}  // namespace ppc::controls
