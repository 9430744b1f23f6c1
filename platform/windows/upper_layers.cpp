// The services the controls and the shell installed into the window core.
#include "windows/upper_layers.h"

namespace ppc::windows {

namespace {
// Built on first use, so installing works even during static initialisation. The reference lets
// the install functions and the calls below share one table, whose pointers start out null.
ControlServices& Controls() {
    static ControlServices services;
    return services;
}
ShellServices& Shell() {
    static ShellServices services;
    return services;
}
}  // namespace

// Replaces the whole table: a service left null in the new one is switched off, even if an earlier
// install had set it.
void InstallControlServices(const ControlServices& services) { Controls() = services; }
void InstallShellServices(const ShellServices& services) { Shell() = services; }

void RegisterUpperLayerClasses() {
    // The controls' classes are registered before the shell's, and either layer may be absent.
    if (Controls().registerClasses) Controls().registerClasses();
    if (Shell().registerClasses) Shell().registerClasses();
}

void FocusChanged(HWND focus) {
    if (Controls().focusChanged) Controls().focusChanged(focus);
}

void DrawShellBars(gdi::Surface& screen) {
    if (Shell().drawShellBars) Shell().drawShellBars(screen);
}

bool ShellTakesStylusDown(int x, int y) { return Shell().takeStylusDown && Shell().takeStylusDown(x, y); }

bool NavigationOkShown() { return Shell().navigationOkShown && Shell().navigationOkShown(); }

// Without the service this is an all-zero rectangle, so callers ask NavigationOkShown first.
RECT NavigationOkRectangle() { return Shell().navigationOkRectangle ? Shell().navigationOkRectangle() : RECT{}; }

void ActiveWindowChanged() {
    if (Shell().activeWindowChanged) Shell().activeWindowChanged();
}

bool IsShellWindow(HWND window) { return Shell().isShellWindow && Shell().isShellWindow(window); }

HWND ShellMenuTakingKeys() { return Shell().menuTakingKeys ? Shell().menuTakingKeys() : nullptr; }

bool ShellTakesKey(int virtualKey, bool press) { return Shell().takeKey && Shell().takeKey(virtualKey, press); }

bool EmptyMenuBarShown() { return Shell().emptyMenuBarShown && Shell().emptyMenuBarShown(); }

bool ShellStartsProgram(const std::u16string& file, const std::u16string& parameters) {
    // False means either that no service is installed or that the start failed; the caller cannot
    // tell which.
    return Shell().startProgram && Shell().startProgram(file, parameters);
}

}  // namespace ppc::windows
