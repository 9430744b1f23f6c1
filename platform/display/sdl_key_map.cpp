#include "display/sdl_key_map.h"

#include <SDL.h>

#include "ce/user_styles.h"

namespace ppc::display {

int VirtualKeyFromSdl(int32_t sdlKey) {
    // Letters and digits are their upper-case ASCII codes on the device.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    switch (sdlKey) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        // The soft keys, as handheld emulators give them to the host.
        case SDLK_F1: return VK_F1;
        case SDLK_F2: return VK_F2;
        default: return 0;
    }
}

}  // namespace ppc::display
