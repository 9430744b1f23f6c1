// The display as a window on the host, through SDL2. SDL's own headers stay
// inside sdl_display.cpp.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

namespace ppc::display {

// Every call but Wake belongs on the thread that opened the window (SDL's rule).
class SdlDisplay final : public Display {
public:
    // Opens the window, each screen pixel shown as `scale` x `scale` host
    // pixels (0: the largest factor up to 3 that fits the desktop; a larger
    // one than fits is lowered to the largest that does, with a warning); nothing,
    // with the reason in `error`, when the host cannot show one. Unless
    // SDL_VIDEODRIVER names a driver, only the display servers that DISPLAY
    // and WAYLAND_DISPLAY name count: SDL's other drivers draw where nobody sees.
    static std::unique_ptr<SdlDisplay> Open(std::string* error, int scale = 0);
    static constexpr int LargestScale = 8;
    ~SdlDisplay() override;

    void Present(const gdi::Surface& screen) override;
    std::vector<InputEvent> Wait(int timeoutMilliseconds) override;
    void Wake() override;
    std::vector<InputEvent> WaitOrReady(std::span<pollfd> descriptors, int timeoutMilliseconds) override;
    void SetTextInput(bool enabled) override;
    bool IsHeadless() const override { return false; }
    void Raise() override;
    void SetIcon(const WindowIcon& icon) override;
    void SetTitle(const std::string& title) override;

    // The whole factor the screen is shown at.
    int Scale() const;

    // For tests on SDL's "dummy" video driver, which has no real input: host
    // events as the window system would deliver them (window coordinates,
    // SDL key names such as "Q" or "Return"), and the pixels the window draws.
    enum class Mouse { Press, Release, Move };
    void PushMouseForTesting(Mouse action, int windowX, int windowY);
    void PushKeyForTesting(bool pressed, const char* sdlKeyName, bool control, bool shift);
    void PushTextForTesting(const char* utf8);
    void PushQuitForTesting();
    gdi::Surface DrawnForTesting();
    struct WindowFacts {
        std::string title;
        int width = 0, height = 0;
        int minimumWidth = 0, minimumHeight = 0;
    };
    WindowFacts FactsForTesting() const;

private:
    struct Host;
    explicit SdlDisplay(std::unique_ptr<Host> host);
    std::unique_ptr<Host> host_;
};

}  // namespace ppc::display
