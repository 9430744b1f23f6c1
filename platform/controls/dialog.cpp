/*
 * Builds dialogs from templates and runs them. DialogBoxParam finds the resource,
 * DialogBoxIndirectParam parses it, Create makes the window with its controls and sends
 * WM_INITDIALOG, and RunModalDialog pumps messages until the dialog is ended;
 * CreateDialogIndirectParam stops after Create and leaves pumping to its caller. Messages reach
 * DialogWindowProc, which passes them to DefDlgProc, where the dialog procedure has the first say.
 * The shared state hangs on the window object. Since a procedure can destroy the window, code
 * looks the object up again by handle after calling out.
 */
#include "controls/dialog.h"

#include <algorithm>

#include "controls/control_drawing.h"
#include "controls/controls.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"
#include "resources/module.h"
#include "windows/screen_layout.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/message_loop.h"
#include "windows/send_message.h"
#include "windows/window.h"

using namespace ppc::windows;

namespace ppc::controls {

namespace {

// A template names a class either by text or by a predefined number. A number outside this table
// matches none of the built-in names, and Create warns and goes on if the control cannot be made.
std::u16string ItemClassName(const resources::NameOrId& name) {
    if (!name.isId) return name.text;
    switch (name.id) {
        case 0x80: return u"BUTTON";
        case 0x81: return u"EDIT";
        case 0x82: return u"STATIC";
        case 0x83: return u"LISTBOX";
        case 0x84: return u"SCROLLBAR";
        case 0x85: return u"COMBOBOX";
        default: return u"";
    }
}

// Base units from the template's font, as the platform measures them.
void MeasureFont(DialogState& state) {
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, state.font ? state.font : GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    const char16_t* letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32(context, letters, 52, &extent);
    TEXTMETRIC metrics{};
    GetTextMetrics(context, &metrics);
    // The font must leave the context before the context is deleted, as it is used further or
    // belongs to the system.
    SelectObject(context, previous);
    DeleteDC(context);
    // The average width of the 52 letters, rounded to nearest by adding half of 52: an extent of
    // 340 gives 366 / 52 = 7. The fallbacks 4 and 8 make one dialog unit equal one pixel.
    state.baseWidth = extent.cx > 0 ? int((extent.cx + 26) / 52) : 4;
    state.baseHeight = metrics.tmHeight > 0 ? int(metrics.tmHeight) : 8;
}

// Takes the first child in list order that is a tab stop, visible and enabled, or null if there is
// none. The conditions match those of the Tab key in HandleDialogKey.
HWND FirstTabStop(HWND dialog) {
    Window* window = FindWindowObject(dialog);
    if (!window) return nullptr;
    for (HWND child : window->children) {
        Window* control = FindWindowObject(child);
        if (control && (control->style & WS_TABSTOP) && control->IsVisibleFlag() && !(control->style & WS_DISABLED))
            return child;
    }
    return nullptr;
}

// The state is attached only after CreateWindowEx returns, so messages sent during creation get
// default handling and do not reach the procedure. Controls exist and have their font before
// WM_INITDIALOG is sent.
HWND Create(HINSTANCE instance, const resources::DialogTemplate& description, HWND owner, DLGPROC procedure,
            LPARAM parameter) {
    auto state = std::make_unique<DialogState>();
    state->procedure = procedure;
    if (description.style & DS_SETFONT) {
        LOGFONT font{};
        // Points become pixels at 96 per inch: 8 points give 8 * 96 / 72 = 10.67, rounded to 11.
        // The minus sign asks for character height.
        font.lfHeight = -MulDiv(description.pointSize, 96, 72);
        font.lfWeight = description.weight;
        font.lfItalic = description.italic;
        // A longer face name is cut so that the zeroed last element remains as the terminator.
        size_t length = std::min<size_t>(description.face.size(), LF_FACESIZE - 1);
        std::copy_n(description.face.begin(), length, font.lfFaceName);
        state->font = CreateFontIndirect(&font);
    }
    MeasureFont(*state);
    int baseWidth = state->baseWidth, baseHeight = state->baseHeight;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 6 by 13, 50 units across are 75 pixels and 14 units down are 22.75,
    // rounded to 23.
    auto toPixelsX = [baseWidth](int units) { return MulDiv(units, baseWidth, 4); };
    auto toPixelsY = [baseHeight](int units) { return MulDiv(units, baseHeight, 8); };

    int width = toPixelsX(description.cx), height = toPixelsY(description.cy);
    int x = toPixelsX(description.x), y = toPixelsY(description.y);
    if (description.style & DS_CENTER) {
        // A dialog 200 pixels wide gets x = (240 - 200) / 2 = 20. Vertically it is centred between
        // the navigation bar and 294, and the template's own position is ignored.
        x = (240 - width) / 2;
        y = windows::NavigationBarHeight + (294 - windows::NavigationBarHeight - height) / 2;
    } else if (!(description.style & DS_ABSALIGN)) {
        if (Window* ownerWindow = FindWindowObject(owner)) {
            POINT origin = ScreenOrigin(*ownerWindow);
            // Without DS_ABSALIGN the template's position counts from the owner's origin; without
            // an owner it is used as it stands.
            x += origin.x;
            y += origin.y;
        }
    }
    // Visibility is held back so that the dialog does not appear while it is being filled; the
    // callers show it after Create.
    DWORD style = (description.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND dialog = CreateWindowEx(description.exStyle, u"Dialog", description.title.c_str(), style, x, y, width, height,
                                 owner, nullptr, instance, nullptr);
    Window* window = FindWindowObject(dialog);
    if (!window) return nullptr;
    // From here on the window owns the state, and the local pointer is empty.
    window->dialog = std::move(state);
    DialogState& dialogState = *window->dialog;
    HFONT font = dialogState.font;
    window->font = font;

    for (const resources::DialogItem& item : description.items) {
        std::u16string className = ItemClassName(item.windowClass);
        std::u16string title = item.title.isId ? u"" : item.title.text;
        DWORD itemStyle = item.style | WS_CHILD;
        HWND control = CreateWindowEx(item.exStyle, className.c_str(), title.c_str(), itemStyle, toPixelsX(item.x),
                                      toPixelsY(item.y), toPixelsX(item.cx), toPixelsY(item.cy), dialog,
                                      reinterpret_cast<HMENU>(uintptr_t(WORD(item.id))), instance, nullptr);
        if (!control) {
            kernel::Warn("dialog \"" + kernel::ToUtf8(description.title) + "\": cannot create a control of class \"" +
                         kernel::ToUtf8(className) + "\"");
            // One control that cannot be created does not stop the dialog.
            continue;
        }
        if (font) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (item.title.isId && _wcsicmp(className.c_str(), u"STATIC") == 0) {
            // An icon control names its picture by resource id.
            HICON icon = LoadIcon(instance, MAKEINTRESOURCE(item.title.id));
            // The title was passed as empty text above, since here it is a number and no caption.
            SendMessage(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        }
        if (_wcsicmp(className.c_str(), u"BUTTON") == 0 && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            dialogState.defaultId = int(WORD(item.id));
    }
    HWND first = FirstTabStop(dialog);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means that the
    // procedure has placed it itself. The procedure may also have destroyed that control, hence
    // the second lookup.
    LRESULT focusDefault = procedure ? procedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter) : TRUE;
    if (focusDefault && FindWindowObject(first)) SetFocus(first);
    return dialog;
}

}  // namespace

// The dialog's font is deleted only after DefDlgProc has handled WM_DESTROY, so the procedure
// still finds it there. Clearing the handle prevents a second deletion.
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = DefDlgProc(dialog, message, wParam, lParam);
    if (message == WM_DESTROY)
        if (Window* window = FindWindowObject(dialog); window && window->dialog && window->dialog->font) {
            DeleteObject(window->dialog->font);
            window->dialog->font = nullptr;
        }
    return result;
}

// True means that the message is used up: the modal loop then neither translates nor dispatches
// it. A caller with its own loop has to do the same.
bool HandleDialogKey(HWND dialog, const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_CHAR) return false;
    if (message.hwnd != dialog && !IsChild(dialog, message.hwnd)) return false;
    Window* window = FindWindowObject(dialog);
    if (!window || !window->dialog) return false;
    if (message.message == WM_CHAR) {
        // The characters of Enter and Escape were taken as keys already.
        return message.wParam == u'\r' || message.wParam == 0x1B;
    }
    switch (message.wParam) {
        case VK_ESCAPE:
            // Escape acts like a click on a button with the id IDCANCEL, whether or not such a
            // button exists; lParam is 0 as no control sent it.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        case VK_RETURN:
            // The id comes from the last default push button that Create found in the template.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(window->dialog->defaultId, BN_CLICKED), 0);
            return true;
        case VK_TAB: {
            std::vector<HWND> stops;
            for (HWND child : window->children) {
                Window* control = FindWindowObject(child);
                if (control && (control->style & WS_TABSTOP) && control->IsVisibleFlag() && !(control->style & WS_DISABLED))
                    stops.push_back(child);
            }
            if (stops.empty()) return true;
            auto current = std::find(stops.begin(), stops.end(), GetFocus());
            // The next stop, wrapping at the end: with three stops, focus on index 2 gives 3 % 3 =
            // 0. If the focus is on none of them, the first is taken.
            size_t index = current == stops.end() ? 0 : size_t(current - stops.begin()) + 1;
            SetFocus(stops[index % stops.size()]);
            return true;
        }
        default:
            return false;
    }
}

// Returns -1 if the handle is no dialog. EndDialog only marks a dialog whose modal flag is set, so
// the loop notices the mark between messages and the window is destroyed here.
INT_PTR RunModalDialog(HWND dialog, HWND owner, bool traced) {
    Window* window = FindWindowObject(dialog);
    if (!window || !window->dialog) return -1;
    window->dialog->modal = true;
    std::u16string caption = window->title;
    if (traced) kernel::Trace("dialog open " + kernel::TraceQuote(caption));
    // An owner that was already disabled, for instance by another modal dialog, must not be
    // enabled at the end.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    if (!window->dialog->ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        // The message just dispatched may have ended or destroyed the dialog.
        window = FindWindowObject(dialog);
        if (!window || !window->dialog || window->dialog->ended) break;
        MSG message;
        if (!NextMessage(message, true, true)) {
            quit = true;
            quitCode = int(message.wParam);
            break;
        }
        if (HandleDialogKey(dialog, message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // Read before the window goes. A dialog destroyed without EndDialog counts as cancelled.
    INT_PTR result = window && window->dialog ? window->dialog->result : IDCANCEL;
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // over the activation.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (FindWindowObject(dialog)) DestroyWindow(dialog);
    if (traced) kernel::Trace("dialog close " + kernel::TraceQuote(caption) + " " + std::to_string(result));
    // The quit belongs to the main loop: hand it on.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

}  // namespace ppc::controls

namespace ppc::controls {
void RegisterDialogClass() { windows::RegisterSystemClass(u"Dialog", DialogWindowProc); }
}  // namespace ppc::controls

using namespace ppc::controls;

// The procedure sees each message first. A nonzero answer ends the handling, and the sender gets
// messageResult; on zero the defaults below apply. A dialog procedure must not call this function
// for its own message, as it would be called again without end.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowObject(dialog);
    if (!window) return 0;
    if (window->dialog && window->dialog->procedure) {
        DLGPROC procedure = window->dialog->procedure;
        if (procedure(dialog, message, wParam, lParam)) {
            window = FindWindowObject(dialog);
            return window && window->dialog ? window->dialog->messageResult : TRUE;
        }
        // The procedure may have destroyed the dialog although it answered zero.
        window = FindWindowObject(dialog);
        if (!window) return 0;
    }
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client = ClientRectangle(*window);
            FillSolid(reinterpret_cast<HDC>(wParam), client, RGB(255, 255, 255));
            return 1;
        }
        case WM_CLOSE:
            // Closing destroys nothing here: it becomes an IDCANCEL command, and the procedure
            // decides whether to end the dialog.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        case WM_ACTIVATE:
            return 0;
        default:
            return DefWindowProc(dialog, message, wParam, lParam);
    }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto description = ppc::resources::ParseDialogTemplate(dialogTemplate);
    if (!description) {
        ppc::kernel::Warn("a dialog template could not be read");
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HWND dialog = Create(instance, *description, owner, procedure, parameter);
    // Create strips WS_VISIBLE, so the template's wish is honoured here, after WM_INITDIALOG.
    if (dialog && (description->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto description = ppc::resources::ParseDialogTemplate(dialogTemplate);
    if (!description) {
        ppc::kernel::Warn("a dialog template could not be read");
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    // The given owner may be a control inside a window. The modal loop has to disable the whole
    // top-level window, not just that control.
    HWND topOwner = owner ? TopLevelOf(owner) : nullptr;
    HWND dialog = Create(instance, *description, topOwner, procedure, parameter);
    if (!dialog) return -1;
    return RunModalDialog(dialog, topOwner);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
    auto bytes = ppc::resources::Find(instance, RT_DIALOG, name);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParam(instance, reinterpret_cast<LPCDLGTEMPLATE>(bytes->data()), owner, procedure, parameter);
}

// With the modal flag set, this records the result and leaves destruction to RunModalDialog, so
// the caller can go on using the window. Without it the window is destroyed before the return.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* window = FindWindowObject(dialog);
    if (!window || !window->dialog) return FALSE;
    window->dialog->ended = true;
    window->dialog->result = result;
    if (!window->dialog->modal) DestroyWindow(dialog);
    return TRUE;
}

// Converts dialog units to pixels in place, with the same scaling as Create: at a base width of 6,
// left = 10 becomes 15.
BOOL MapDialogRect(HWND dialog, LPRECT rectangle) {
    Window* window = FindWindowObject(dialog);
    if (!window || !window->dialog || !rectangle) return FALSE;
    const DialogState& state = *window->dialog;
    rectangle->left = MulDiv(rectangle->left, state.baseWidth, 4);
    rectangle->right = MulDiv(rectangle->right, state.baseWidth, 4);
    rectangle->top = MulDiv(rectangle->top, state.baseHeight, 8);
    rectangle->bottom = MulDiv(rectangle->bottom, state.baseHeight, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    DialogState state;
    MeasureFont(state);
    // Width in the low word, height in the high word, measured on a temporary state that belongs
    // to no window.
    return MAKELONG(state.baseWidth, state.baseHeight);
}
