// Small drawing helpers that the built-in controls share.
#pragma once

#include "windows.h"


namespace ppc::controls {

void FillSolid(HDC context, const RECT& rectangle, COLORREF colour);
void FrameSolid(HDC context, const RECT& rectangle, COLORREF colour);
// The control's font, or the system font.
HFONT ControlFont(HWND window);

}  // namespace ppc::controls
