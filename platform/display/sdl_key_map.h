// The host keyboard seen as the device's keys.
#pragma once

#include <cstdint>

namespace ppc::display {

// The VK_* code of an SDL key code (SDL_Keycode), or 0 for keys the device lacks.
int VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace ppc::display
