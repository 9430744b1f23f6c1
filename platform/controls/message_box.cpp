// MessageBox: a small modal box with the caption in a band of its own, the
// text, and the buttons of its type.
#include <algorithm>
#include <vector>

#include "controls/control_drawing.h"
#include "controls/dialog.h"
#include "kernel/trace.h"
#include "windows/screen_layout.h"
#include "windows/device_state.h"
#include "windows/window.h"

using namespace ppc::windows;
using namespace ppc::controls;

namespace {

// One button of the box: the id that MessageBox returns when it is pressed, and its label. The
// labels are string literals, so the pointer stays valid for as long as it is needed.
struct ButtonSpec {
    int id;
    const char16_t* label;
};

// Lists the buttons from left to right in the order they are laid out. An unlisted type gets a
// lone OK, so the list is never empty; MessageBox relies on that when it computes size() - 1.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
        default: return {{IDOK, u"OK"}};
    }
}

constexpr int Width = 224;
constexpr int CaptionHeight = 20;
constexpr int Margin = 8;
constexpr int ButtonWidth = 60;
constexpr int ButtonHeight = 22;
constexpr COLORREF CaptionColour = RGB(0, 51, 153);

// Returning TRUE means the message was handled here, FALSE leaves it to the dialog's default
// handling. The answer leaves through EndDialog, which ends the modal loop that MessageBox is
// waiting in.
BOOL CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            Window* window = FindWindowObject(box);
            if (!window) return TRUE;
            // Escape and the window's close mean Cancel only where there is a
            // Cancel button; a lone OK box takes them as OK.
            bool known = false, hasCancel = false;
            // One pass over the children answers two questions: whether the id belongs to a
            // control of this box, and whether there is a Cancel button at all.
            for (HWND child : window->children) {
                int childId = GetDlgCtrlID(child);
                known |= childId == id;
                hasCancel |= childId == IDCANCEL;
            }
            // In a Yes/No box Escape finds neither Cancel nor OK, so nothing happens and the box
            // stays open until a button is chosen.
            if (id == IDCANCEL && !hasCancel) {
                if (GetDlgItem(box, IDOK)) EndDialog(box, IDOK);
                return TRUE;
            }
            if (known) EndDialog(box, id);
            return TRUE;
        }
        case WM_PAINT: {
            Window* window = FindWindowObject(box);
            PAINTSTRUCT paint;
            HDC context = BeginPaint(box, &paint);
            RECT client{0, 0, window->Width(), window->Height()};
            FillSolid(context, client, RGB(255, 255, 255));
            FillSolid(context, RECT{0, 0, client.right, CaptionHeight}, CaptionColour);
            // The frame is drawn after both fills, which would otherwise cover its edge. The text
            // and the buttons are child windows and paint themselves.
            FrameSolid(context, client, RGB(0, 0, 0));
            HFONT font = CreateSystemFace(12, FW_BOLD);
            HGDIOBJ previous = SelectObject(context, font);
            SetBkMode(context, TRANSPARENT);
            SetTextColor(context, RGB(255, 255, 255));
            RECT captionText{Margin, 0, client.right - Margin, CaptionHeight};
            DrawText(context, window->title.c_str(), -1, &captionText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            // The old font goes back first, because GDI does not delete a font that is still
            // selected into a context.
            SelectObject(context, previous);
            DeleteObject(font);
            EndPaint(box, &paint);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Measures how high the text becomes when wrapped to the given width. DT_CALCRECT only computes
// and draws nothing, so a memory context is enough. DT_NOPREFIX matches the SS_NOPREFIX of the
// control that shows the text, so an ampersand counts as a character. Empty text still yields 14.
int TextHeight(const std::u16string& text, int width) {
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, GetStockObject(SYSTEM_FONT));
    RECT area{0, 0, width, 0};
    int height = DrawText(context, text.c_str(), -1, &area, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(context, previous);
    DeleteDC(context);
    return std::max(height, 14);
}

}  // namespace

// Builds the box by hand from windows rather than from a dialog template, runs it modally and
// returns the id of the chosen button. Null text shows as empty, a null caption as "Error".
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::u16string body = text ? text : u"";
    std::u16string title = caption ? caption : u"Error";
    std::vector<ButtonSpec> buttons = ButtonsOf(type);
    int textWidth = Width - 2 * Margin;
    // Text higher than 180 is cut off, which keeps the buttons on the screen. One line of 14 gives
    // a height of 20 + 8 + 14 + 8 + 22 + 8 = 80; the cap gives 246.
    int textHeight = std::min(TextHeight(body, textWidth), 180);
    int height = CaptionHeight + Margin + textHeight + Margin + ButtonHeight + Margin;
    int x = (240 - Width) / 2;
    // Centres the box between the navigation bar and row 294. The max keeps a box too tall for
    // that space from sliding up over the bar.
    int y = ppc::windows::NavigationBarHeight + std::max(0, (294 - ppc::windows::NavigationBarHeight - height) / 2);
    // The owner passed in may be a child control; the modal loop is given its top-level window.
    HWND topOwner = owner ? TopLevelOf(owner) : nullptr;

    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, u"Dialog", title.c_str(), WS_POPUP, x, y, Width, height, topOwner,
                              nullptr, nullptr, nullptr);
    Window* window = FindWindowObject(box);
    // Zero is the id of no button, so a caller can tell failure from an answer.
    if (!window) return 0;
    window->dialog = std::make_unique<DialogState>();
    window->dialog->procedure = MessageBoxProc;
    // MB_DEFBUTTON2 is 0x100, which shifts down to index 1. An index past the last button falls
    // back to the last one, so a lone OK is the default whatever the flags ask for.
    size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    window->dialog->defaultId = buttons[defaultIndex].id;

    CreateWindowEx(0, u"STATIC", body.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, Margin, CaptionHeight + Margin,
                   textWidth, textHeight, box, reinterpret_cast<HMENU>(uintptr_t(0xFFFF)), nullptr, nullptr);
    // Three buttons take 3 * 60 + 2 * 8 = 196, so the row starts at (224 - 196) / 2 = 14; a single
    // button starts at 82.
    int rowWidth = int(buttons.size()) * ButtonWidth + (int(buttons.size()) - 1) * Margin;
    int buttonX = (Width - rowWidth) / 2;
    HWND defaultButton = nullptr;
    for (size_t index = 0; index < buttons.size(); ++index) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (index == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowEx(0, u"BUTTON", buttons[index].label, style, buttonX, height - Margin - ButtonHeight,
                                     ButtonWidth, ButtonHeight, box, reinterpret_cast<HMENU>(uintptr_t(buttons[index].id)),
                                     nullptr, nullptr);
        if (index == defaultIndex) defaultButton = button;
        buttonX += ButtonWidth + Margin;
    }
    MessageBoxProc(box, WM_INITDIALOG, 0, 0);
    ShowWindow(box, SW_SHOW);
    // Focus is set once the box is visible and before the loop starts, so the first key press
    // reaches the default button.
    if (defaultButton) SetFocus(defaultButton);
    int answer = int(RunModalDialog(box, topOwner, false));
    ppc::kernel::Trace("messagebox " + ppc::kernel::TraceQuote(body) + " " + ppc::kernel::TraceQuote(title) + " " +
                       std::to_string(type) + " " + std::to_string(answer));
    return answer;
}
