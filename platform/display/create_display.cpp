// Choosing the display: a window when the host can show one, else headless.
#include <cstdlib>
#include <string_view>

#include "display/display.h"
#include "display/sdl_display.h"
#include "kernel/diagnostics.h"

namespace ppc::display {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// PPC_SCALE: a whole factor, or 0 to let the window fit the host's desktop.
int ScaleFromEnvironment() {
    const char* value = std::getenv("PPC_SCALE");
    if (value == nullptr || *value == '\0') return 0;
    const std::string_view text = value;
    int scale = 0;
    bool whole = text.size() <= 2;
    for (const char digit : text) {
        whole = whole && digit >= '0' && digit <= '9';
        if (whole) scale = scale * 10 + (digit - '0');
    }
    if (!whole || scale < 1 || scale > SdlDisplay::LargestScale) {
        kernel::Warn("PPC_SCALE=\"" + std::string(text) + "\" is not a whole number from 1 to " +
                     std::to_string(SdlDisplay::LargestScale) + "; choosing the scale that fits the desktop");
        return 0;
    }
    return scale;
}

}  // namespace

std::vector<InputEvent> Display::WaitOrReady(std::span<pollfd> descriptors, int timeoutMilliseconds) {
    ::poll(descriptors.data(), nfds_t(descriptors.size()), timeoutMilliseconds);
    return {};
}

bool WindowChosen() {
    if (const char* choice = std::getenv("PPC_DISPLAY"); choice != nullptr && *choice != '\0') {
        const std::string_view mode = choice;
        if (mode == "window") return true;
        if (mode == "headless") return false;
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<Display> CreateDisplay(std::string* error) {
    bool window = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    bool asked = false;
    // An empty PPC_DISPLAY counts as unset, as `PPC_DISPLAY= program` intends.
    if (const char* choice = std::getenv("PPC_DISPLAY"); choice != nullptr && *choice != '\0') {
        const std::string_view mode = choice;
        if (mode == "window") {
            window = asked = true;
        } else if (mode == "headless") {
            window = false;
        } else {
            kernel::Warn("PPC_DISPLAY=\"" + std::string(mode) + "\" is neither \"window\" nor \"headless\"; using " +
                         (window ? "a window" : "headless") + " (the default here)");
        }
    }
    if (!window) return CreateHeadlessDisplay();

    std::string reason;
    if (auto display = SdlDisplay::Open(&reason, ScaleFromEnvironment())) return display;
    // A window asked for by name that shows nowhere would leave the user
    // waiting on a program they cannot see.
    if (asked) {
        if (error) *error = "PPC_DISPLAY=window, but no window can be opened: " + reason +
                            ". PPC_DISPLAY=headless runs without one.";
        return nullptr;
    }
    kernel::Warn("cannot open the device's window (" + reason + "); running headless");
    return CreateHeadlessDisplay();
}

}  // namespace ppc::display
