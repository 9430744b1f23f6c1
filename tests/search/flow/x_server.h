// An X server of the test's own (Xvfb on a free display number) and what
// the real-window tests do on it: find a program's window, read what it
// shows and what it tells the window manager, type and click with xdotool,
// and close it as a window manager's close button does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace ppc::testing {

// Whether a program of that name is on the PATH.
bool OnPath(const std::string& tool);

class XServer {
public:
    // Starts Xvfb; nothing, with the reason in `error`, when it cannot.
    static std::unique_ptr<XServer> Start(std::string* error);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The DISPLAY value, such as ":7".
    const std::string& Name() const { return name_; }

    // Runs xdotool on this server (at most a minute); its standard output, or
    // nothing when it failed.
    std::optional<std::string> Xdotool(const std::vector<std::string>& arguments) const;
    // The visible window of that process, waited for with xdotool search --sync.
    std::optional<unsigned long> WindowOf(pid_t program) const;

    // Gives spare key codes these characters (X keysyms), as a keyboard
    // layout that has them would, so that xdotool types them with one press.
    bool AddKeys(const std::vector<unsigned long>& keysyms);

    // What the window shows now, as 0x00BBGGRR pixels.
    std::optional<gdi::Surface> Capture(unsigned long window);
    struct WindowFacts {
        int width = 0, height = 0;
        int minimumWidth = 0, minimumHeight = 0;  // WM_NORMAL_HINTS, 0 when not given
        std::string title;                        // as xdotool getwindowname gives it (UTF-8)
        // The title's two properties, as a window manager reads them (UTF-8;
        // "[none]" when missing, "[TYPE]" in an encoding other than STRING or UTF8_STRING).
        std::string netWmName, wmName;
        // _NET_WM_ICON's first image: width, height, then 0xAARRGGBB pixels.
        std::vector<unsigned long> icon;
    };
    WindowFacts Facts(unsigned long window);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool Close(unsigned long window);
    // What a window manager that focuses windows on a click does, as most do:
    // it takes the window's next press of the first button, gives the window
    // the focus, and hands the press on to it. Grabbing gives the focus to
    // the desktop (the window is not active); focus on the click once it is
    // made. False when no press came within `seconds`.
    bool GrabTheNextClick(unsigned long window);
    bool FocusOnTheGrabbedClick(unsigned long window, int seconds);

private:
    XServer() = default;
    pid_t server_ = -1;
    std::string name_;
    void* display_ = nullptr;  // the test's own connection (Display*)
};

}  // namespace ppc::testing
