// The EDIT control, single line: typing, a caret, the editing keys, and the
// notifications that tell its parent about focus and changes. Without
// ES_AUTOHSCROLL the text never scrolls, so a character that would not fit
// the control's width is refused, as the platform does.
#include <algorithm>
#include <memory>
#include <string>

#include "controls/control_drawing.h"
#include "controls/controls.h"
#include "windows/classes.h"
#include "windows/window.h"

namespace ppc::controls {

namespace {

// Free pixels between the border and the text, on the left and on the right.
constexpr int Margin = 1;
constexpr size_t DefaultLimit = 30000;

// The text itself is window.title; caret and anchor are positions in it, from 0 to its size. Equal
// values mean no selection, and either may be the smaller one. Code that shortens the title must
// move both.
struct EditState {
    size_t caret = 0;
    size_t anchor = 0;  // the other end of the selection
    int scroll = 0;     // pixels scrolled to the left (ES_AUTOHSCROLL)
    size_t limit = DefaultLimit;
    bool focused = false;
};

EditState& StateOf(windows::Window& window) {
    if (!window.controlState) window.controlState = std::make_shared<EditState>();
    return *static_cast<EditState*>(window.controlState.get());
}

// The parent handles the message before this returns and may destroy the control, so callers make
// it their last step and do not touch the window afterwards.
void Notify(windows::Window& window, WORD code) {
    SendMessage(window.parent, WM_COMMAND, MAKEWPARAM(WORD(window.id), code), reinterpret_cast<LPARAM>(window.handle));
}

// The masked text is as long as the title, so caret positions hold for both.
std::u16string Shown(const windows::Window& window) {
    if (window.style & ES_PASSWORD) return std::u16string(window.title.size(), u'*');
    return window.title;
}

// Measures in a memory context with the control's own font, so it also works outside painting.
int TextWidth(HWND handle, std::u16string_view text) {
    if (text.empty()) return 0;
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, ControlFont(handle));
    SIZE extent{};
    GetTextExtentPoint32(context, text.data(), int(text.size()), &extent);
    SelectObject(context, previous);
    DeleteDC(context);
    return int(extent.cx);
}

int Border(const windows::Window& window) { return (window.style & WS_BORDER) ? 1 : 0; }

// A bordered control 100 pixels wide leaves 100 - 2 * (1 + 1) = 96 for text.
int UsableWidth(const windows::Window& window) { return window.Width() - 2 * (Margin + Border(window)); }

// Keeps the caret in view when the control may scroll.
void ScrollToCaret(windows::Window& window, EditState& state) {
    if (!(window.style & ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    // The view points into the temporary string from Shown, which lives just until the end of this
    // statement. Splitting the statement would leave the view dangling.
    int caretX = TextWidth(window.handle, std::u16string_view(Shown(window)).substr(0, state.caret));
    int usable = UsableWidth(window);
    // One pixel is kept for the caret itself. With 96 usable pixels and the caret at 120, scroll
    // becomes 25 and the caret lands on 95, the last column.
    if (caretX - state.scroll > usable - 1) state.scroll = caretX - usable + 1;
    if (caretX < state.scroll) state.scroll = caretX;
    state.scroll = std::max(state.scroll, 0);
}

bool HasSelection(const EditState& state) { return state.caret != state.anchor; }

// Leaves the caret where the selection began. It neither repaints nor notifies; callers follow it
// with Changed.
void DeleteSelection(windows::Window& window, EditState& state) {
    size_t from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
    window.title.erase(from, to - from);
    state.caret = state.anchor = from;
}

// To be called after title and caret are both up to date: scrolling measures them, and the parent
// may read the text during EN_CHANGE.
void Changed(windows::Window& window, EditState& state) {
    ScrollToCaret(window, state);
    InvalidateRect(window.handle, nullptr, TRUE);
    Notify(window, EN_CHANGE);
}

// Tries the change on a copy, so a refused character leaves text and selection untouched. A
// selection is replaced: in "abcd" with positions 1 and 3 selected, typing X gives "aXd" with the
// caret at 2.
void Insert(windows::Window& window, EditState& state, char16_t character) {
    if (window.style & ES_READONLY) return;
    if ((window.style & ES_NUMBER) && (character < u'0' || character > u'9')) {
        MessageBeep(0);
        return;
    }
    if (window.style & ES_UPPERCASE) character = towupper(character);
    if (window.style & ES_LOWERCASE) character = towlower(character);
    std::u16string candidate = window.title;
    size_t from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
    candidate.replace(from, to - from, 1, character);
    // The size after the replacement counts, so a selection can be typed over even when the text
    // is at its limit.
    bool fits = candidate.size() <= state.limit;
    if (fits && !(window.style & ES_AUTOHSCROLL)) {
        // A password has to fit as it is drawn, in asterisks, not in its real characters.
        std::u16string shown = (window.style & ES_PASSWORD) ? std::u16string(candidate.size(), u'*') : candidate;
        fits = TextWidth(window.handle, shown) <= UsableWidth(window);
    }
    if (!fits) {
        MessageBeep(0);
        return;
    }
    window.title = std::move(candidate);
    state.caret = state.anchor = from + 1;
    Changed(window, state);
}

void Paint(HWND handle, windows::Window& window) {
    EditState& state = StateOf(window);
    PAINTSTRUCT paint;
    HDC context = BeginPaint(handle, &paint);
    RECT client{0, 0, window.Width(), window.Height()};
    FillSolid(context, client, RGB(255, 255, 255));
    int border = Border(window);
    if (border) FrameSolid(context, client, RGB(0, 0, 0));
    RECT inner{border + Margin, border, client.right - border - Margin, client.bottom - border};
    HGDIOBJ previous = SelectObject(context, ControlFont(handle));
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, (window.style & WS_DISABLED) ? RGB(128, 128, 128) : RGB(0, 0, 0));
    std::u16string shown = Shown(window);
    // The highlight shows only while the control has the focus. It is filled before the text,
    // whose transparent background leaves it visible.
    if (HasSelection(state) && state.focused) {
        size_t from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
        int left = TextWidth(handle, std::u16string_view(shown).substr(0, from)) - state.scroll;
        int right = TextWidth(handle, std::u16string_view(shown).substr(0, to)) - state.scroll;
        FillSolid(context, RECT{inner.left + left, inner.top, inner.left + right, inner.bottom}, RGB(0, 0, 156));
    }
    // Clipping to the inner rectangle keeps scrolled or overlong text off the border.
    ExtTextOut(context, inner.left - state.scroll, inner.top, ETO_CLIPPED, &inner, shown.c_str(), UINT(shown.size()),
               nullptr);
    if (state.focused) {
        // A steady caret: screenshots stay the same from run to run.
        int caretX = inner.left + TextWidth(handle, std::u16string_view(shown).substr(0, state.caret)) - state.scroll;
        // Text that fills the usable width would put the caret just past the inner edge; it is
        // drawn in the last column instead.
        caretX = std::min<int>(caretX, inner.right - 1);
        FillSolid(context, RECT{caretX, inner.top, caretX + 1, inner.bottom}, RGB(0, 0, 0));
    }
    SelectObject(context, previous);
    EndPaint(handle, &paint);
}

// The character position nearest to x pixels from the text's start.
size_t PositionAt(HWND handle, const std::u16string& shown, int x) {
    size_t best = 0;
    for (size_t index = 1; index <= shown.size(); ++index) {
        int left = TextWidth(handle, std::u16string_view(shown).substr(0, index - 1));
        int right = TextWidth(handle, std::u16string_view(shown).substr(0, index));
        // The middle of a character decides: for one from 10 to 16, x = 12 gives the position
        // before it and x = 13 the one after it or later. Past the end the result is the text's
        // length, and for empty text 0.
        if (x < (left + right) / 2) return index - 1;
        best = index;
    }
    return best;
}

LRESULT CALLBACK EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    windows::Window* window = windows::FindWindowObject(handle);
    if (!window) return 0;
    EditState& state = StateOf(*window);
    switch (message) {
        case WM_CREATE:
            state.caret = state.anchor = 0;
            return 0;
        case WM_PAINT:
            Paint(handle, *window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            state.focused = true;
            InvalidateRect(handle, nullptr, FALSE);
            Notify(*window, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            state.focused = false;
            // Losing the focus drops the selection and keeps the caret.
            state.anchor = state.caret;
            InvalidateRect(handle, nullptr, FALSE);
            Notify(*window, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(handle);
            // The focus change notifies the parent, whose handler may have destroyed this control.
            window = windows::FindWindowObject(handle);
            if (!window) return 0;
            // From control to text coordinates: a click at 40 in a bordered control scrolled by 25
            // is at 40 - 1 - 1 + 25 = 63.
            int x = short(LOWORD(lParam)) - Margin - Border(*window) + state.scroll;
            state.caret = state.anchor = PositionAt(handle, Shown(*window), x);
            InvalidateRect(handle, nullptr, FALSE);
            return 0;
        }
        case WM_CHAR: {
            char16_t character = char16_t(wParam);
            // Backspace arrives as a character, whereas Delete is handled as a key below.
            if (character == 0x08) {
                if (window->style & ES_READONLY) return 0;
                if (HasSelection(state)) {
                    DeleteSelection(*window, state);
                } else if (state.caret > 0) {
                    window->title.erase(state.caret - 1, 1);
                    // The caret follows the erased character to the left, so it stays within the
                    // shortened text.
                    state.caret = state.anchor = state.caret - 1;
                } else {
                    // Nothing was erased, so no EN_CHANGE is sent.
                    return 0;
                }
                Changed(*window, state);
                return 0;
            }
            if (character < 0x20) return 0;  // Enter, Tab, Escape and control keys type nothing here
            Insert(*window, state, character);
            return 0;
        }
        case WM_KEYDOWN: {
            size_t length = window->title.size();
            switch (wParam) {
                case VK_LEFT: state.caret = state.caret > 0 ? state.caret - 1 : 0; break;
                case VK_RIGHT: state.caret = std::min(state.caret + 1, length); break;
                case VK_HOME: state.caret = 0; break;
                case VK_END: state.caret = length; break;
                case VK_DELETE:
                    if (window->style & ES_READONLY) return 0;
                    if (HasSelection(state)) {
                        DeleteSelection(*window, state);
                        Changed(*window, state);
                    } else if (state.caret < length) {
                        window->title.erase(state.caret, 1);
                        Changed(*window, state);
                    }
                    // Delete returns here, since the Shift handling below is for caret movements
                    // only.
                    return 0;
                default: return 0;
            }
            // A negative key state means that Shift is held. The anchor then stays behind and the
            // selection grows or shrinks with the caret; otherwise it is removed.
            if (!(GetKeyState(VK_SHIFT) < 0)) state.anchor = state.caret;
            ScrollToCaret(*window, state);
            InvalidateRect(handle, nullptr, FALSE);
            return 0;
        }
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            std::u16string value = text ? text : u"";
            // Text set by a program is cut to the limit, but unlike typed text it is not checked
            // against the width or ES_NUMBER.
            if (value.size() > state.limit) value.resize(state.limit);
            window->title = value;
            state.caret = state.anchor = 0;
            state.scroll = 0;
            // This sends EN_CHANGE too, so a parent that sets the text from its EN_CHANGE handler
            // is called again from within it.
            Changed(*window, state);
            return TRUE;
        }
        case EM_LIMITTEXT:
            // Zero restores the default. Text already longer than the new limit is kept; the limit
            // applies to later input.
            state.limit = wParam ? size_t(wParam) : DefaultLimit;
            return 0;
        case EM_GETSEL: {
            size_t from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
            // Either pointer may be null. The return value packs both positions into 16 bits each,
            // so larger ones come back whole only through the pointers.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(from);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(to);
            return MAKELRESULT(from, to);
        }
        case EM_SETSEL: {
            size_t length = window->title.size();
            long from = long(wParam), to = long(lParam);
            if (from < 0) {
                state.anchor = state.caret;  // -1 removes the selection
            } else {
                state.anchor = std::min<size_t>(size_t(from), length);
                // A negative end stands for the end of the text: 0 and -1 select everything and
                // put the caret last. Both ends are held to the text's length.
                state.caret = to < 0 ? length : std::min<size_t>(size_t(to), length);
            }
            ScrollToCaret(*window, state);
            InvalidateRect(handle, nullptr, FALSE);
            return 0;
        }
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() { windows::RegisterSystemClass(u"EDIT", EditProc); }

}  // namespace ppc::controls
