// Choosing the display: a window when the host can show one, else headless.
#include <cstdlib>
#include <string_view>

#include "display/display.h"
#include "display/sdl_display.h"
#include "kernel/device.h"

namespace ppc::display {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Display> CreateDisplay() {
    bool window = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    // An empty PPC_DISPLAY counts as unset, as `PPC_DISPLAY= program` intends.
    if (const char* choice = std::getenv("PPC_DISPLAY"); choice != nullptr && *choice != '\0') {
        const std::string_view mode = choice;
        if (mode == "window") {
            window = true;
        } else if (mode == "headless") {
            window = false;
        } else {
            kernel::Warn("PPC_DISPLAY=\"" + std::string(mode) + "\" is neither \"window\" nor \"headless\"; using " +
                         (window ? "a window" : "headless") + " (the default here)");
        }
    }
    if (window) {
        std::string error;
        if (auto display = SdlDisplay::Open(&error)) return display;
        kernel::Warn("cannot open the device's window (" + error + "); running headless");
    }
    return CreateHeadlessDisplay();
}

}  // namespace ppc::display
