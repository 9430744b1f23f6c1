// The program as the device script drives it: the window core's side of each
// step, which the script's runner below it reaches through ScriptedProgram.
#include "windows/scripted_program.h"

#include "scripts/script_runner.h"
#include "windows/input.h"
#include "windows/message_loop.h"
#include "windows/thread_queue.h"
#include "windows/upper_layers.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

using Event = display::InputEvent;

// Makes captions comparable: every ampersand goes and letters become upper case, so "&Ok" and "ok"
// both give "OK".
std::u16string Folded(std::u16string_view text) {
    std::u16string folded;
    for (char16_t character : text)
        if (character != u'&') folded.push_back(towupper(character));
    return folded;
}

void QueueTap(DeviceState& device, POINT point) {
    // Goes straight into this program's own queue, since the point was worked out from this
    // program's windows or its "ok".
    device.input.push_back(Event{Event::Kind::StylusDown, int(point.x), int(point.y)});
    device.input.push_back(Event{Event::Kind::StylusUp, int(point.x), int(point.y)});
}

// A button with this label in the active window (a dialog or message box).
HWND FindButton(HWND handle, const std::u16string& label) {
    Window* window = FindWindowObject(handle);
    if (!window) return nullptr;
    // Searches depth first in child order, so the first match wins. The label must already be
    // folded, as only the control's side is folded here.
    for (HWND child : window->children) {
        Window* control = FindWindowObject(child);
        // A hidden control is skipped together with everything inside it.
        if (!control || !control->IsVisibleFlag()) continue;
        if (control->windowClass && Folded(control->windowClass->name) == u"BUTTON" &&
            Folded(control->title) == label)
            return child;
        if (HWND inner = FindButton(child, label)) return inner;
    }
    return nullptr;
}

// Adapter between the script runner and the window core. It keeps no state beyond the device
// reference, so one can be made for each step.
class ScriptedDevice final : public scripts::ScriptedProgram {
public:
    explicit ScriptedDevice(DeviceState& device) : device_(device) {}

    display::SharedScreen* SharedScreen() override { return device_.display ? device_.display->Shared() : nullptr; }
    void QueueInput(const Event& event) override { device_.input.push_back(event); }
    bool InputQueued() override { return !device_.input.empty(); }
    // Covers posted messages and a pending repaint; queued input is reported separately by
    // InputQueued.
    bool WorkWaiting() override { return !CurrentQueue().posted.empty() || device_.screenDirty; }
    // The namespace qualifier is needed: the bare name would find this member and call itself
    // without end.
    uint64_t NextTimerDue() override { return windows::NextTimerDue(); }
    void WaitForHost(int milliseconds) override { windows::WaitForHost(milliseconds); }
    bool PressButton(const std::u16string& label) override { return PressButtonHere(device_, label); }
    const gdi::Surface& ComposeScreen() override { return windows::ComposeScreen(); }
    // The result is dropped, so a program that fails to start does not stop the script here.
    void StartProgram(const std::u16string& file, const std::u16string& parameters) override {
        ShellStartsProgram(file, parameters);
    }
    [[noreturn]] void Exit(int code) override { ExitProgram(code); }

private:
    DeviceState& device_;
};

}  // namespace

bool PressButtonHere(DeviceState& device, const std::u16string& text) {
    std::u16string label = Folded(text);
    if (HWND button = FindButton(CurrentQueue().active, label)) {
        Window* window = FindWindowObject(button);
        POINT origin = ScreenOrigin(*window);
        POINT centre{origin.x + window->Width() / 2, origin.y + window->Height() / 2};
        // A tap is delivered by position, so it is used only if the button is what lies at its
        // centre. With origin x 100 and width 41 that centre is x 120.
        if (WindowAtScreenPoint(centre) == button)
            QueueTap(device, centre);
        else
            PostMessage(button, BM_CLICK, 0, 0);  // covered (by the input panel, say): press it directly
        return true;
    }
    // Reached only when no button in the active window matched, so a dialog's own OK button comes
    // before the navigation bar's.
    if (label == u"OK" && NavigationOkShown()) {
        RECT ok = NavigationOkRectangle();
        QueueTap(device, POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
        return true;
    }
    return false;
}

bool StepScript(DeviceState& device) {
    ScriptedDevice program(device);
    return scripts::StepScript(device.script, program);
}

}  // namespace ppc::windows
