// The running program's side of the device: its message queue, timers,
// focus and activation, the screen and the display, and the script.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "windows.h"
#include "display/display.h"
#include "gdi/surface.h"

namespace ppc::windows {

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC procedure = nullptr;
};

struct Session {
    std::unique_ptr<display::Display> display;
    std::deque<MSG> posted;
    std::deque<display::InputEvent> input;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    HWND active = nullptr;   // the active top-level window
    HWND focus = nullptr;
    HWND capture = nullptr;
    bool control = false;    // keys held
    bool shift = false;
    // The last key-down from the host: what it types comes from the host's
    // text input as characters of their own, so TranslateMessage adds none.
    bool keyTypedByHost = false;
    bool screenDirty = true;
    MSG lastMessage{};
    std::atomic<bool> closeRequested{false};  // SIGINT, SIGTERM, the host window's close button
    // The script, when one runs.
    std::vector<display::ScriptCommand> script;
    size_t scriptNext = 0;
    std::optional<display::ScriptError> scriptError;
    bool scripted = false;
    bool scriptFinished = false;
    int closeAttempts = 0;
    bool waiting = false;      // a script `wait` runs
    uint64_t waitUntil = 0;
};

Session& CurrentSession();
// Opens the display (PPC_DISPLAY) and loads the script (PPC_SCRIPT). Called at start.
void StartSession();
// For tests: a headless session with an empty state and the given script.
void ResetSessionForTests(std::vector<display::ScriptCommand> script = {});

// The screen as it shows now: navigation bar, windows, input panel.
const gdi::Surface& ComposeScreen();
void MarkScreenDirty();

// Waits for and returns the next message of the thread (the heart of GetMessage
// and of modal loops). Returns false only for WM_QUIT.
bool NextMessage(MSG& message, bool remove, bool wait);

// Waits up to `timeout` milliseconds for input from the host (or a wake-up).
void WaitForHost(int timeout);

// Sends messages as the platform does, to a procedure of this process.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the process at once with this exit code (traced), as a stopped script does.
[[noreturn]] void ExitProgram(int code);

}  // namespace ppc::windows
