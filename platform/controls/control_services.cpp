// What the controls give the window core: their classes, and text input for
// the edit control that has the focus.
#include "controls/controls.h"

#include "windows/device_state.h"
#include "windows/upper_layers.h"
#include "windows/window.h"

namespace ppc::controls {

namespace {

void RegisterClasses() {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterDialogClass();
}

// Controls that take typed text ask the display for text input while focused.
void FocusChanged(HWND focus) {
    windows::Window* window = windows::FindWindowObject(focus);
    bool typing = window && window->windowClass && _wcsicmp(window->windowClass->name.c_str(), u"EDIT") == 0;
    if (auto& display = windows::Device().display) display->SetTextInput(typing);
}

}  // namespace

void InstallIntoWindowCore() {
    windows::ControlServices services;
    services.registerClasses = RegisterClasses;
    services.focusChanged = FocusChanged;
    windows::InstallControlServices(services);
}

}  // namespace ppc::controls
