// Windows, messages, dialogs and controls.
#pragma once

#include "ce/types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returns TRUE for a message it has handled and FALSE to leave it to the dialog's default
// handling, unlike a WNDPROC, which returns the message's result itself.
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // May also hold a COLOR_ index plus 1, cast to a brush.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, WNDCLASS;

// Size and position run in the opposite order from the CreateWindowEx parameters, cy first and x
// last, so fill this by name and not by position.
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    // Valid between BeginPaint and EndPaint, which takes the same structure back.
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

#pragma pack(push, 2)
// Packing to 2 bytes keeps this header at 18 bytes: 4 + 4 + 2 + 4 * 2. With normal alignment it
// would be padded to 20, and the menu, class and title that follow it in a template would be read
// from the wrong place.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of item records that follow the header.
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE;
// Also 18 bytes when packed. In a template each item starts on a 4-byte boundary, so a reader must
// round its position up before using this layout.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

// Outside the packed block, so a padding byte follows fVirt and the structure takes 6 bytes.
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL;

#include "ce/user_styles.h"

// Classes
int RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCWSTR className, WNDCLASS* windowClass);
int GetClassName(HWND window, LPWSTR buffer, int size);

// Creation and destruction
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Passes 0 as the extended style; the other arguments go through in the same order.
#define CreateWindow(className, title, style, x, y, width, height, parent, menu, instance, parameter) \
    CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, parameter)
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Procedures and messages
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Used when a window's procedure has been replaced: the new one hands on messages it does not
// treat to the old one.
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so its parameters must not point to the caller's local
// data. SendMessage waits for the result.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes a later GetMessage return 0, which ends the message loop with this exit code in wParam.
void PostQuitMessage(int exitCode);
// Can return -1 on an error as well as 0 for quit, so a loop should test for a result above 0.
BOOL GetMessage(LPMSG message, HWND window, UINT first, UINT last);
BOOL PeekMessage(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
// Call it before TranslateMessage and DispatchMessage; when it returns nonzero the message is used
// up and must not be dispatched.
int TranslateAccelerator(HWND window, HACCEL table, LPMSG message);
HACCEL CreateAcceleratorTable(ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
DWORD GetMessagePos();
LONG GetMessageTime();

// Window data
LONG GetWindowLong(HWND window, int index);
// The value has 32 bits, so on a 64-bit host pointers and procedures need SetWindowLongPtr.
LONG SetWindowLong(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
// The size counts characters with the closing null, so the buffer needs GetWindowTextLength plus
// 1.
int GetWindowText(HWND window, LPWSTR buffer, int size);
int GetWindowTextLength(HWND window);
BOOL SetWindowText(HWND window, LPCWSTR text);
int GetDlgCtrlID(HWND window);
HWND GetDlgItem(HWND dialog, int id);
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size);
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Geometry and relations
BOOL GetWindowRect(HWND window, LPRECT rectangle);
// Left and top are 0, so right and bottom are the client width and height.
BOOL GetClientRect(HWND window, LPRECT rectangle);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
HWND WindowFromPoint(POINT point);
// The point is in the parent's client coordinates, while WindowFromPoint takes screen coordinates.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND FindWindow(LPCWSTR className, LPCWSTR title);
BOOL IsChild(HWND parent, HWND window);

// Visibility, activation, focus
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Painting
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
// Pairs with GetDC and GetWindowDC; a context from BeginPaint goes back through EndPaint.
int ReleaseDC(HWND window, HDC context);
// Belongs in the handling of a paint message. It clears the update region; if nothing does, the
// paint message keeps coming back.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A null rectangle marks the whole client area. Painting happens later, unless UpdateWindow asks
// for it at once.
BOOL InvalidateRect(HWND window, const RECT* rectangle, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rectangle);
BOOL UpdateWindow(HWND window);
BOOL GetUpdateRect(HWND window, LPRECT rectangle, BOOL erase);

// Timers
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Dialogs and message boxes
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter);
// Runs its own message loop and returns the value given to EndDialog.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
#define DialogBox(instance, name, owner, procedure) DialogBoxParam(instance, name, owner, procedure, 0)
// Returns at once with a modeless dialog, which is closed with DestroyWindow and not with
// EndDialog.
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Turns dialog units into pixels, a quarter of the base width across and an eighth of the base
// height down. With a base of 6 by 13, x = 40 becomes 60 and y = 8 becomes 13.
BOOL MapDialogRect(HWND dialog, LPRECT rectangle);
LONG GetDialogBaseUnits();
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Rectangles
BOOL SetRect(LPRECT rectangle, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rectangle);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rectangle);
// The left and top edges count as inside, the right and bottom edges as outside.
BOOL PtInRect(const RECT* rectangle, POINT point);
BOOL OffsetRect(LPRECT rectangle, int dx, int dy);
// Moves every side, so a dx of 2 makes the rectangle 4 wider; negative amounts shrink it.
BOOL InflateRect(LPRECT rectangle, int dx, int dy);
// Without an overlap it returns 0 and leaves the destination empty.
BOOL IntersectRect(LPRECT destination, const RECT* first, const RECT* second);
BOOL UnionRect(LPRECT destination, const RECT* first, const RECT* second);
BOOL EqualRect(const RECT* first, const RECT* second);

// System
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// The brush belongs to the system, so the caller must not delete it.
HBRUSH GetSysColorBrush(int index);
// The top bit means the key is down, so a negative result is the test; the lowest bit is the
// toggle state of keys such as Caps Lock.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL MessageBeep(UINT type);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15
#define COLOR_BTNTEXT 18
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_STATIC 25
#define COLOR_STATICTEXT 26

// The program's entry point, which the program defines.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
