// The shell's calls for full-screen dialogs and activation handling.
#include "aygshell.h"
#include "kernel/diagnostics.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "windows/upper_layers.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::shell {

// Carries out the calls a program makes to set up a dialog and to keep focus and input panel
// across activation, and hands the shell's functions to the window core. SHInitDialog marks and
// sizes the window, then has the bars redrawn. SHHandleWMActivate saves state in the caller's own
// record when the window goes inactive and reads it back on the next activation, so a program must
// pass the same record each time.
void RegisterMenuBarClass();
void RegisterPopupMenuClass();
void RegisterInputPanelClass();

// Made on the first call and not deleted, so the reference stays usable during static construction
// and at exit.
ShellState& State() {
    static ShellState* state = new ShellState;
    return *state;
}

void RegisterShellClasses() {
    RegisterMenuBarClass();
    RegisterPopupMenuClass();
    RegisterInputPanelClass();
}

// The class must be a system class as well as carry one of these names, so a program's own class
// that happens to be called "MenuPopup" does not count.
bool IsShellWindow(HWND handle) {
    windows::Window* window = windows::FindWindowObject(handle);
    if (!window || !window->windowClass || !window->windowClass->system) return false;
    const std::u16string& name = window->windowClass->name;
    return name == u"menu_worker" || name == u"MenuPopup" || name == u"SipWndClass";
}

}  // namespace ppc::shell

using namespace ppc;

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info) return FALSE;
    windows::Window* window = windows::FindWindowObject(info->hDlg);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Without SHIDIM_FLAGS the caller has not filled in dwFlags, so nothing is applied, yet the
    // call succeeds.
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    DWORD flags = info->dwFlags;
    // ActiveWantsOk reads either mark: a dialog keeps it in its dialog record, any other window in
    // its extended style.
    if (flags & SHIDIF_DONEBUTTON) {
        if (window->dialog)
            window->dialog->doneButton = true;
        else
            window->exStyle |= WS_EX_CAPTIONOKBTN;
    }
    // The full-height size wins when SHIDIF_SIZEDLG is given as well; that one leaves room for the
    // menu bar.
    if (flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR))
        MoveWindow(info->hDlg, 0, shell::NavigationBarHeight, 240, 320 - shell::NavigationBarHeight, TRUE);
    else if (flags & SHIDIF_SIZEDLG)
        MoveWindow(info->hDlg, 0, shell::NavigationBarHeight, 240, 320 - shell::NavigationBarHeight - shell::MenuBarHeight,
                   TRUE);
    if (flags & SHIDIF_SIPDOWN) shell::SetInputPanel(false);
    // Needed even when the active window stays the same, because the "ok" button may have just
    // been asked for and the bar must be drawn again.
    shell::ActiveWindowChanged();
    return TRUE;
}

BOOL SHHandleWMActivate(HWND handle, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info || !windows::FindWindowObject(handle)) return FALSE;
    if (LOWORD(wParam) == WA_INACTIVE) {
        // Remember where the focus was and how the input panel stood, to
        // restore both when the window comes back.
        HWND focus = GetFocus();
        // A focus outside this window is stored as null, which sends the focus to the window
        // itself on return.
        info->hwndLastFocus = (focus == handle || IsChild(handle, focus)) ? focus : nullptr;
        info->fSipUp = shell::InputPanelUp() ? 1 : 0;
        info->fSipOnDeactivation = 1;
        info->fActive = 0;
        return TRUE;
    }
    // Set only by an earlier deactivation. On the first activation with a zeroed record it is
    // false, and the input panel stays as it is.
    bool returning = info->fSipOnDeactivation != 0;
    info->fActive = 1;
    HWND restore = info->hwndLastFocus;
    // The remembered control may have been destroyed, moved elsewhere or hidden in the meantime,
    // so it is checked again before it gets the focus.
    if (restore && (restore == handle || IsChild(handle, restore)) && IsWindowVisible(restore))
        SetFocus(restore);
    else
        SetFocus(handle);
    if (returning) shell::SetInputPanel(info->fSipUp != 0);
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND handle, WPARAM, LPARAM, SHACTIVATEINFO* info) {
    // The device does not resize windows for the input panel, so a change of
    // its settings asks nothing of the window.
    return info && windows::FindWindowObject(handle) ? TRUE : FALSE;
}

BOOL SHSipPreference(HWND handle, int state) {
    ppc::kernel::NotImplemented("SHSipPreference", std::to_string(state));
    return FALSE;
}

namespace ppc::shell {

namespace {
// The mask stays zero, so ShellExecuteEx closes the process handle itself and none is left to the
// caller.
bool StartProgram(const std::u16string& file, const std::u16string& parameters) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    return ShellExecuteEx(&info) != FALSE;
}
}  // namespace

// Only function addresses are stored here, so this can run during static construction; the classes
// are registered when registerClasses is called.
void InstallIntoWindowCore() {
    windows::ShellServices services;
    services.registerClasses = RegisterShellClasses;
    services.drawShellBars = DrawShellBars;
    services.takeStylusDown = HandleStylusDown;
    services.navigationOkShown = NavigationOkShown;
    services.navigationOkRectangle = NavigationOkRectangle;
    services.activeWindowChanged = ActiveWindowChanged;
    services.isShellWindow = IsShellWindow;
    services.menuTakingKeys = MenuTakingKeys;
    services.takeKey = TakeSoftKey;
    services.startProgram = StartProgram;
    services.emptyMenuBarShown = EmptyMenuBarShown;
    windows::InstallShellServices(services);
}

}  // namespace ppc::shell
