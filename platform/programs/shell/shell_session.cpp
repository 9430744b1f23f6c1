// The shell's own part of the screen: the Today screen, the Start menu, the
// programs they start and the shell's script.
#include "programs/shell/shell_session.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kernel/clock.h"
#include "kernel/device_programs.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"

namespace ppc::shell {

namespace {

// Keeps the state of a shell that stays open: its Today picture, the Start menu, the programs it
// launched and its script. A press is assigned in StylusDown and resolved in StylusUp, whose
// Launch the caller can hand to Start. Start keeps a process handle until Joined or LaunchesEnded
// releases it. NextStep turns one script command at a time into a step for the caller, while
// Timeout and Waiting tell when the next is due.
constexpr int Width = display::ScreenWidth;
constexpr int Height = display::ScreenHeight;

// The right and bottom edges lie outside, so an area from 0 to 20 holds x = 19 but not x = 20.
bool Inside(const RECT& area, int x, int y) { return x >= area.left && x < area.right && y >= area.top && y < area.bottom; }

}  // namespace

ShellSession::ShellSession(bool stay) : stay_(stay), background_(Width, Height, 0x00FFFFFF) {
    if (!stay_) return;
    menu_ = ReadStartMenu();
    if (const char* file = std::getenv("PPC_SCRIPT"); file && *file) {
        script_ = scripts::LoadScript(file);
        // The script's run repeats exactly: the shell's clock stands still
        // but for its waits, and the programs it starts run on from it.
        kernel::UseVirtualClock(true);
        // The script with its error is kept, so NextStep reports Finished at once. No command was
        // taken yet, so Fail names no line.
        if (script_->error) {
            Fail(script_->error->message);
            exitCode_ = 2;
        }
    }
    today_.Refresh();
}

ShellSession::~ShellSession() {
    // Closing a handle only gives up the shell's hold on the process; the program itself runs on.
    for (const Started& started : launches_) CloseHandle(started.process);
}

bool ShellSession::StoreChanged() {
    if (!watch_.StoreChanged()) return false;
    today_.Refresh();
    Draw();
    return true;
}

bool ShellSession::ClockMoved() {
    if (!stay_) return false;
    const kernel::LocalDateTime now = kernel::LocalNow();
    // Compared as minutes of the day: 14:30 is 870. The initial -1 matches no time, so a first
    // call before any Draw always draws.
    if (now.hour * 60 + now.minute == drawnMinute_) return false;
    // A new day lists another day's items.
    today_.Refresh();
    Draw();
    return true;
}

void ShellSession::Draw() {
    if (!stay_) return;
    const kernel::LocalDateTime now = kernel::LocalNow();
    drawnMinute_ = now.hour * 60 + now.minute;
    today_.Draw(background_);
}

void ShellSession::DrawOver(gdi::Surface& screen) const {
    if (menuOpen_) DrawStartMenu(menu_, screen);
}

// The order of the tests decides who gets the press. An open menu takes it wherever it lands, then
// the Start button does even if a program's window lies there, then the Today screen if uncovered.
// False leaves the press to the caller.
bool ShellSession::StylusDown(int x, int y, bool uncovered) {
    if (!stay_) return false;
    if (menuOpen_) {
        press_ = Press::Menu;
        pressedEntry_ = StartMenuEntryAt(menu_, x, y);
        return true;
    }
    if (Inside(StartButtonArea, x, y)) {
        menu_ = ReadStartMenu();
        menuOpen_ = true;
        // The release of the tap that opened the menu must not count as a choice, or the menu
        // would close again at once.
        press_ = Press::None;
        return true;
    }
    if (uncovered) {
        press_ = Press::Today;
        return true;
    }
    return false;
}

std::optional<Launch> ShellSession::StylusUp(int x, int y) {
    const Press press = std::exchange(press_, Press::None);
    if (press == Press::Menu) {
        menuOpen_ = false;
        const std::optional<size_t> entry = StartMenuEntryAt(menu_, x, y);
        // The press and the release must hit the same entry. The check of `entry` is needed
        // because two misses are both empty and would compare equal. The menu has closed by now
        // either way.
        if (entry && entry == pressedEntry_) return Launch{menu_[*entry].target, u""};
        return std::nullopt;
    }
    if (press == Press::Today) return today_.TapAt(x, y);
    return std::nullopt;
}

bool ShellSession::Start(const Launch& launch) {
    // As ShellExecuteEx starts it: the program's own rules (a running
    // instance brought forward) are its own.
    kernel::StartedProgram started = kernel::StartDeviceProgram(launch.file, launch.parameters);
    kernel::Trace("shellexecute " + kernel::TraceQuote(launch.file) + " " + kernel::TraceQuote(launch.parameters) +
                  (started.process ? " ok" : " fail"));
    if (!started.process) {
        kernel::Warn("the shell could not start a program (error " + std::to_string(started.error) + ")");
        return false;
    }
    // From here launches_ owns the process handle, and each path that drops the entry must close
    // it.
    launches_.push_back({started.process, uint32_t(started.processId)});
    return true;
}

// Once a program has joined, its launch is forgotten, so LaunchesEnded does not count its later
// end. A pid that the shell did not start is ignored.
void ShellSession::Joined(uint32_t pid) {
    auto found = std::find_if(launches_.begin(), launches_.end(), [pid](const Started& each) { return each.pid == pid; });
    if (found == launches_.end()) return;
    CloseHandle(found->process);
    launches_.erase(found);
}

int ShellSession::LaunchesEnded() {
    int ended = 0;
    for (auto started = launches_.begin(); started != launches_.end();) {
        // The zero timeout only asks whether the process has ended and never blocks.
        if (WaitForSingleObject(started->process, 0) == WAIT_OBJECT_0) {
            CloseHandle(started->process);
            started = launches_.erase(started);
            ++ended;
        } else {
            ++started;
        }
    }
    return ended;
}

int ShellSession::Timeout(bool waiting) const {
    if (!script_ || finished_ || waiting) return -1;
    if (waitUntil_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*waitUntil_ - std::chrono::steady_clock::now());
        // Clamped because a deadline already past would give a negative number, which means no
        // timeout. With 100 ms of a 250 ms wait gone, this gives 150.
        return int(std::max<long long>(0, left.count()));
    }
    return 0;
}

bool ShellSession::Waiting() const { return waitUntil_ && std::chrono::steady_clock::now() < *waitUntil_; }

ShellStep ShellSession::NextStep() {
    using Command = scripts::ScriptCommand;
    using Event = display::InputEvent;
    ShellStep step;
    if (!script_) return step;
    // Drops any wait still running, so a caller that wants the full wait asks Waiting first.
    waitUntil_.reset();
    if (script_->error || nextCommand_ >= script_->commands.size()) {
        step.kind = ShellStep::Kind::Finished;
        finished_ = true;
        return step;
    }
    // The index moves on before the step is carried out, which is why Fail looks one command back.
    const Command& command = script_->commands[nextCommand_++];
    auto stylus = [&](Event::Kind kind) {
        Event event{kind};
        event.x = command.x;
        event.y = command.y;
        step.events.push_back(event);
    };
    step.kind = ShellStep::Kind::Input;
    switch (command.kind) {
        case Command::Kind::Tap:
            stylus(Event::Kind::StylusDown);
            stylus(Event::Kind::StylusUp);
            break;
        case Command::Kind::Down:
            stylus(Event::Kind::StylusDown);
            break;
        case Command::Kind::Up:
            stylus(Event::Kind::StylusUp);
            break;
        case Command::Kind::Key: {
            Event down{Event::Kind::KeyDown};
            down.virtualKey = command.virtualKey;
            down.control = command.control;
            down.shift = command.shift;
            down.textFollows = command.character != 0;
            Event up = down;
            up.kind = Event::Kind::KeyUp;
            step.events.push_back(down);
            // The character goes between key down and key up, and textFollows on the key events
            // announces it.
            if (command.character != 0) {
                Event typed{Event::Kind::Character};
                typed.character = command.character;
                step.events.push_back(typed);
            }
            step.events.push_back(up);
            break;
        }
        case Command::Kind::Type:
            // One event for each UTF-16 unit, without key events, so a character outside the basic
            // plane arrives as two.
            for (char16_t character : command.text) {
                Event typed{Event::Kind::Character};
                typed.character = character;
                step.events.push_back(typed);
            }
            break;
        case Command::Kind::Wait:
            // The device's clock jumps by the whole wait at once, while the steady clock's
            // deadline holds back the next command for the same real time. Negative waits count as
            // 0.
            kernel::AdvanceClock(uint64_t(std::max(command.milliseconds, 0)));
            waitUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(command.milliseconds, 0));
            step.kind = ShellStep::Kind::None;
            break;
        case Command::Kind::Snap:
            step.kind = ShellStep::Kind::Snap;
            step.path = command.path;
            break;
        case Command::Kind::Start:
            step.kind = ShellStep::Kind::Start;
            step.launch = Launch{command.text, command.parameters};
            break;
        case Command::Kind::Button:
            step.kind = ShellStep::Kind::Button;
            step.label = kernel::ToUtf8(command.text);
            break;
    }
    return step;
}

void ShellSession::Fail(const std::string& problem) {
    // After the third command is taken nextCommand_ is 3, so the line comes from index 2.
    const int line = script_ && nextCommand_ > 0 ? script_->commands[nextCommand_ - 1].line : 0;
    kernel::Warn("the shell's script stopped" + (line > 0 ? " at line " + std::to_string(line) : std::string()) + ": " +
                 problem);
}

}  // namespace ppc::shell
