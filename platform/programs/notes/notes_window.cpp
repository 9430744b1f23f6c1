/*
 * Shows one note in a scrolling window and runs the message loop until that window is destroyed.
 * The view state lives on the stack of RunNoteWindow, and the window holds a bare pointer to it
 * from WM_CREATE to WM_DESTROY. Measuring and painting share one layout routine, so the scroll
 * range matches what is drawn. Keys and dragging both go through ScrollTo, which keeps the offset
 * in range and asks for a repaint.
 */
#include "notes_window.h"

#include <algorithm>
#include <memory>

#include "windows/screen_layout.h"

namespace ppc::notes {
namespace {

constexpr int Margin = 4;
constexpr int LineStep = 14;
constexpr COLORREF TextColour = RGB(0, 0, 0);
constexpr COLORREF StatusColour = RGB(128, 128, 128);
// DT_NOPREFIX keeps an ampersand in a note as it is, instead of underlining the next character.
constexpr UINT TextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

// The window procedure changes this through a pointer, so it must outlive the window.
struct NoteView {
    std::u16string status;  // what the note lacks, above its text
    std::u16string text;
    int scroll = 0;         // pixels of the text above the window's top
    int contentHeight = 0;  // status and text, as last measured
    bool dragging = false;
    int dragY = 0;
};

// Null before WM_CREATE has stored the pointer and after WM_DESTROY has cleared it, so message
// handlers check it first.
NoteView* ViewOf(HWND window) { return reinterpret_cast<NoteView*>(GetWindowLongPtr(window, GWL_USERDATA)); }

// The caller owns the font and must delete it.
HFONT MakeFont(bool italic) {
    LOGFONT description{};
    // A negative height asks for the height of the characters, without the internal leading a
    // positive one includes.
    description.lfHeight = -12;
    description.lfWeight = FW_NORMAL;
    description.lfItalic = italic ? TRUE : FALSE;
    std::u16string_view face = u"Tahoma";
    // The structure was zeroed, so the copied name is already terminated.
    std::copy(face.begin(), face.end(), description.lfFaceName);
    return CreateFontIndirect(&description);
}

// Draws (or with DT_CALCRECT measures) the status and the text from `top`;
// returns the height they take.
int Lay(HDC context, const NoteView& view, int width, int top, UINT extra) {
    int y = top;
    auto block = [&](const std::u16string& text, bool italic, COLORREF colour) {
        // An empty block takes no room, not even a margin. With a status 14 high and a text 100
        // high, laid from 4, the text starts at 22 and Lay returns 122.
        if (text.empty()) return;
        HFONT font = MakeFont(italic);
        HGDIOBJ previous = SelectObject(context, font);
        SetTextColor(context, colour);
        RECT area{Margin, y, width - Margin, y + 100000};
        const int height = DrawText(context, text.c_str(), int(text.size()), &area, TextFormat | extra);
        // The font must be out of the context before it is deleted.
        SelectObject(context, previous);
        DeleteObject(font);
        y += height + Margin;
    };
    block(view.status, true, StatusColour);
    block(view.text, false, TextColour);
    return y - top;
}

int ClientHeight(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.bottom - client.top;
}

void Measure(HWND window, NoteView& view) {
    RECT client;
    GetClientRect(window, &client);
    HDC context = GetDC(window);
    // Lay counts a margin after each block but not the one above the first, so that is added: 122
    // becomes 126.
    view.contentHeight = Lay(context, view, client.right, Margin, DT_CALCRECT) + Margin;
    ReleaseDC(window, context);
}

void ScrollTo(HWND window, NoteView& view, int scroll) {
    // Content of 500 in a window of 300 can scroll by 200; content shorter than the window gives 0
    // and stays at the top.
    const int limit = std::max(0, view.contentHeight - ClientHeight(window));
    scroll = std::clamp(scroll, 0, limit);
    // Without a change there is nothing to repaint, as when a key is pressed at either end.
    if (scroll == view.scroll) return;
    view.scroll = scroll;
    InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window, const NoteView& view) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The whole client area is filled here because WM_ERASEBKGND leaves the background alone.
    FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(context, TRANSPARENT);
    // Scrolling moves the starting point up, so the part above the window is clipped away.
    Lay(context, view, client.right, Margin - view.scroll, 0);
    EndPaint(window, &paint);
}

LRESULT CALLBACK NotesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    NoteView* view = ViewOf(window);
    switch (message) {
        case WM_CREATE: {
            auto* creation = reinterpret_cast<CREATESTRUCT*>(lParam);
            // The creation parameter is the NoteView that RunNoteWindow passed to CreateWindowEx.
            SetWindowLongPtr(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
            return 0;
        }
        case WM_SIZE:
            if (view) {
                // Measured first, because a new width breaks the lines differently and ScrollTo
                // takes its limit from the content height.
                Measure(window, *view);
                ScrollTo(window, *view, view->scroll);
            }
            return 0;
        case WM_PAINT:
            if (view) Paint(window, *view);
            return 0;
        case WM_ERASEBKGND:
            // Nonzero says the background is dealt with, which avoids a flash of white before
            // Paint.
            return 1;
        case WM_KEYDOWN:
            if (!view) break;
            switch (wParam) {
                case VK_UP: ScrollTo(window, *view, view->scroll - LineStep); return 0;
                case VK_DOWN: ScrollTo(window, *view, view->scroll + LineStep); return 0;
                // A page keeps one line of the previous one in sight: a window of 300 moves by
                // 286.
                case VK_PRIOR: ScrollTo(window, *view, view->scroll - ClientHeight(window) + LineStep); return 0;
                case VK_NEXT: ScrollTo(window, *view, view->scroll + ClientHeight(window) - LineStep); return 0;
                case VK_HOME: ScrollTo(window, *view, 0); return 0;
                // Past the end on purpose; ScrollTo brings it back to the limit.
                case VK_END: ScrollTo(window, *view, view->contentHeight); return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            if (!view) break;
            view->dragging = true;
            // Signed, because with the capture held the stylus can be above the window: 0xFFFB is
            // -5.
            view->dragY = short(HIWORD(lParam));
            SetCapture(window);
            return 0;
        case WM_MOUSEMOVE:
            if (view && view->dragging) {
                const int y = short(HIWORD(lParam));
                // The text follows the stylus: moving from 100 up to 90 adds 10 to the offset.
                ScrollTo(window, *view, view->scroll + view->dragY - y);
                // Moved on even when ScrollTo stopped at an end, so that turning back scrolls at
                // once.
                view->dragY = y;
            }
            return 0;
        case WM_LBUTTONUP:
            if (view && view->dragging) {
                view->dragging = false;
                ReleaseCapture();
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) DestroyWindow(window);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // Messages that still arrive find no view and do not touch it.
            SetWindowLongPtr(window, GWL_USERDATA, 0);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The note's name as the window's title: the last part of its path.
std::u16string TitleOf(const std::u16string& devicePath) {
    // "\Temp\my note" gives "my note"; a path that ends in a separator, or an empty one, gives
    // "Notes".
    const size_t slash = devicePath.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? devicePath : devicePath.substr(slash + 1);
    return name.empty() ? std::u16string(u"Notes") : name;
}

std::u16string StatusOf(const std::u16string& devicePath, const NoteFile& note) {
    switch (note.outcome) {
        case NoteFile::Outcome::Missing:
            return devicePath.empty() ? u"No note was named: this one is empty."
                                      : u"There is no note " + devicePath + u" yet: this one is empty.";
        case NoteFile::Outcome::Refused:
            return u"The note " + devicePath + u" cannot be opened.";
        case NoteFile::Outcome::Opened:
            break;
    }
    return note.cut ? u"Only the note's first megabyte is shown." : u"";
}

}  // namespace

int RunNoteWindow(HINSTANCE instance, const std::u16string& devicePath, NoteFile note) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = NotesWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = NotesClassName;
    RegisterClass(&windowClass);
    NoteView view;
    view.status = StatusOf(devicePath, note);
    view.text = std::move(note.text);
    const std::u16string title = TitleOf(devicePath);
    // Between the navigation bar and the shell's menu bar.
    const int top = windows::NavigationBarHeight;
    // What the two bars leave of the screen's height.
    const int height = GetSystemMetrics(SM_CYSCREEN) - top - windows::MenuBarHeight;
    HWND window = CreateWindowEx(WS_EX_CAPTIONOKBTN, NotesClassName, title.c_str(), WS_VISIBLE, 0, top,
                                 GetSystemMetrics(SM_CXSCREEN), height, nullptr, nullptr, instance, &view);
    if (!window) return 1;
    MSG message;
    // GetMessage returns zero for the WM_QUIT that WM_DESTROY posts, and its wParam becomes the
    // exit code.
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return int(message.wParam);
}

}  // namespace ppc::notes
