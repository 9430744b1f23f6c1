// Stylus and key input turned into window messages.
#pragma once

#include "windows.h"
#include "display/display.h"

namespace ppc::windows {

// The message an input event makes, addressed as the platform addresses it.
// With `commit`, the event takes effect (activation, key state, shell taps);
// false when the event makes no message (a tap the shell took, a disabled window).
bool ToMessage(const display::InputEvent& event, MSG& message, bool commit);

// The deepest visible, enabled window under a screen point, or null.
HWND WindowAtScreenPoint(POINT point);

}  // namespace ppc::windows
