/*
 * Holds the one session of the process and sets it up: display, icon, script and signal handlers.
 * A signal only records the wish to close and wakes the display, leaving the closing to the code
 * that watches the flag. Tests reset the same object instead of making a new one, so references to
 * it stay valid.
 */
#include "windows/session.h"

#include <csignal>
#include <cstdlib>

#include "kernel/device.h"
#include "resources/icon_image.h"
#include "resources/module.h"

namespace ppc::windows {

namespace {
// Never destroyed: programs' static objects may call in while the process exits.
Session*& SessionPointer() {
    static Session* session = new Session;
    return session;
}

void OnCloseSignal(int) {
    Session& session = *SessionPointer();
    session.closeRequested = true;
    // Wakes a thread that waits for host input, which would otherwise see the flag only at its
    // next event. StartSession touches the session before it installs this handler, so the object
    // exists by now.
    if (session.display) session.display->Wake();
}
}  // namespace

Session& CurrentSession() { return *SessionPointer(); }

void StartSession() {
    Session& session = CurrentSession();
    std::string error;
    session.display = display::CreateDisplay(&error);
    // Nothing can run without a display, so this ends the process with code 1; a stopped script
    // uses 2.
    if (!session.display) {
        kernel::Warn(error);
        ExitProgram(1);
    }
    // The host window shows the program's icon, at the size LoadIcon gives.
    if (auto icon = resources::ProgramIconPixels(resources::ProgramInstance(), 32)) {
        display::WindowIcon shown{gdi::Surface(icon->image.width, icon->image.height), std::move(icon->transparent)};
        shown.colours.pixels = std::move(icon->image.pixels);
        session.display->SetIcon(shown);
    }
    // A variable that is set but empty counts as no script.
    if (const char* scriptPath = std::getenv("PPC_SCRIPT"); scriptPath && *scriptPath) {
        display::Script script = display::LoadScript(scriptPath);
        session.script = std::move(script.commands);
        // A script with an error does not stop the start; the error is kept beside the commands
        // that were loaded.
        session.scriptError = script.error;
        session.scripted = true;
    }
    // The shell closes a program with WM_CLOSE, so that it can save its work.
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ResetSessionForTests(std::vector<display::ScriptCommand> script) {
    Session& session = CurrentSession();
    session.posted.clear();
    session.input.clear();
    session.timers.clear();
    session.quitPosted = false;
    session.quitCode = 0;
    session.active = session.focus = session.capture = nullptr;
    session.control = session.shift = false;
    session.keyTypedByHost = false;
    session.screenDirty = true;
    session.closeRequested = false;
    session.script = std::move(script);
    session.scriptNext = 0;
    session.scriptError.reset();
    session.scripted = !session.script.empty();
    session.scriptFinished = false;
    session.closeAttempts = 0;
    session.waiting = false;
    // A display from an earlier test is kept; a headless one is made only when there is none.
    if (!session.display) session.display = display::CreateHeadlessDisplay();
}

void MarkScreenDirty() { CurrentSession().screenDirty = true; }

void ExitProgram(int code) {
    kernel::Trace("exit " + std::to_string(code));
    // std::exit still destroys static objects, which is why the session is allocated and left
    // alive.
    std::exit(code);
}

}  // namespace ppc::windows
