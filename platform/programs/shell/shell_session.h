// What the shell adds to the screen on a device that stays open: the Today
// screen beneath the programs, the Start menu over them, the programs they
// start, and a script of its own for a run without a program in front.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "scripts/script.h"
#include "gdi/surface.h"
#include "programs/shell/start_menu.h"
#include "programs/shell/store_watch.h"
#include "programs/shell/today_screen.h"

namespace ppc::shell {

// One step of the shell's script, for the screen to carry out.
struct ShellStep {
    enum class Kind { None, Finished, Input, Snap, Start, Button };
    Kind kind = Kind::None;
    std::vector<display::InputEvent> events;  // input: routed as the host's
    std::string path;                         // snap
    Launch launch;                            // start
    std::string label;                        // button
};

class ShellSession {
public:
    // A shell that does not stay (one a program started) shows no picture of
    // its own and takes no input: the programs' windows on white, as before.
    explicit ShellSession(bool stay);
    ~ShellSession();
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    bool Stays() const { return stay_; }
    int WatchDescriptor() const { return stay_ ? watch_.Descriptor() : -1; }
    // The store changed: the Today screen is read and drawn again.
    bool StoreChanged();
    // The minute changed since the last picture: drawn again for the navigation bar's clock.
    bool ClockMoved();
    void Draw();
    const gdi::Surface& Background() const { return background_; }
    // The Start menu, when open, over everything.
    void DrawOver(gdi::Surface& screen) const;

    // The stylus down at (x, y), `uncovered` when no program's window is
    // there: whether the shell takes it (until it comes up).
    bool StylusDown(int x, int y, bool uncovered);
    // The stylus up: what the tap starts, if anything.
    std::optional<Launch> StylusUp(int x, int y);
    // Starts a program as another program would, with the trace's line.
    bool Start(const Launch& launch);
    bool HasLaunches() const { return !launches_.empty(); }
    void Joined(uint32_t pid);
    // How many started programs ended without joining the screen (one that
    // brought its running instance forward).
    int LaunchesEnded();

    // The poll's timeout for the script: 0 while it has steps to run, the
    // rest of its wait, or -1.
    int Timeout(bool waiting) const;
    bool Waiting() const;
    ShellStep NextStep();
    void Fail(const std::string& problem);
    int ExitCode() const { return exitCode_; }
    void SetExitCode(int code) { exitCode_ = code; }

private:
    enum class Press { None, Menu, Today };
    struct Started {
        HANDLE process;
        uint32_t pid;
    };

    bool stay_;
    StoreWatch watch_;
    TodayScreen today_;
    gdi::Surface background_;
    std::vector<MenuEntry> menu_;
    bool menuOpen_ = false;
    Press press_ = Press::None;
    std::optional<size_t> pressedEntry_;
    int drawnMinute_ = -1;
    std::vector<Started> launches_;
    std::optional<scripts::Script> script_;
    size_t nextCommand_ = 0;
    bool finished_ = false;
    std::optional<std::chrono::steady_clock::time_point> waitUntil_;
    int exitCode_ = 0;
};

}  // namespace ppc::shell
