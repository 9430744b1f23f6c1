#include "search_panel.h"

#include <aygshell.h>

#include "../engine/search_engine.h"
#include "../resources/resource.h"
#include "../results/open_item.h"
#include "panel_drawing.h"
#include "search_options_dialog.h"

// Members are built in declaration order: the options (from the registry),
// the scope with its starting flags, then the results list.
SearchPanel::SearchPanel()
    : labelFont(),
      searchButton(),
      clearButton(),
      queryEdit(NULL),
      mainWindow(NULL),
      resultsWindow(NULL),
      panelWindow(NULL),
      instance(NULL) {}

// The results member frees its own entries and images after this body; labelFont is only a
// description and holds no font handle.
SearchPanel::~SearchPanel() {
    FreePanelPicture(&searchButton);
    FreePanelPicture(&clearButton);
    FreeScopeSelector(&scope);
}

HWND CreateSearchPanel(SearchPanel* panel, HINSTANCE instance, HWND mainWindow) {
    WNDCLASS windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = SearchPanelProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = NULL;
    windowClass.hCursor = NULL;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = TEXT("TabWin");
    RegisterClass(&windowClass);

    // Set before the window is made: WM_CREATE arrives inside CreateWindowEx and loads the
    // pictures through this instance. panelWindow and queryEdit are not assigned yet at that time.
    panel->instance = instance;
    panel->mainWindow = mainWindow;
    panel->panelWindow = CreateWindowEx(0, TEXT("TabWin"), TEXT("Vesperon"), WS_CHILD | WS_VISIBLE, SEARCH_PANEL_X,
                                        SEARCH_PANEL_Y, SEARCH_PANEL_WIDTH, SEARCH_PANEL_HEIGHT, mainWindow, NULL,
                                        instance, panel);
    if (!panel->panelWindow) return NULL;

    // No border and no automatic horizontal scrolling: the query is as long
    // as the box is wide.
    panel->queryEdit = CreateWindowEx(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 55, 8, 134, 15,
                                      panel->panelWindow, NULL, instance, NULL);
    panel->resultsWindow = CreateResultsWindow(&panel->results, instance, panel->panelWindow);
    return panel->panelWindow;
}

static void CreatePanelParts(SearchPanel* panel, HWND window) {
    LoadContactFieldOptions(&panel->options);
    HDC display = GetDC(window);
    LoadPanelPicture(&panel->searchButton, display, panel->instance, IDB_SEARCH_BUTTON);
    LoadPanelPicture(&panel->clearButton, display, panel->instance, IDB_CLEAR_BUTTON);
    ReleaseDC(window, display);
    CreateScopeSelector(&panel->scope, window, panel->instance);
    FillLabelFont(&panel->labelFont);
}

static void PaintPanel(SearchPanel* panel, HWND window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HFONT font = CreateFontIndirect(&panel->labelFont);
    HGDIOBJ previousFont = SelectObject(context, font);
    SetTextColor(context, PANEL_LABEL_COLOUR);
    FillSolid(context, &client, PANEL_GROUND);

    HPEN pen = CreatePen(PS_SOLID, 1, PANEL_FRAME);
    HGDIOBJ previousPen = SelectObject(context, pen);
    // The last point of a polyline is not drawn, so the corners stay open.
    POINT frame[] = {{53, 7}, {188, 7}, {189, 8}, {189, 22}, {188, 23}, {53, 23}, {52, 22}, {52, 7}};
    Polyline(context, frame, 8);
    // White for the two columns between the frame and the edit box, which starts at x 55; the
    // child box lies over the rest of this area.
    RECT field = {53, 8, 166, 23};
    FillSolid(context, &field, RGB(255, 255, 255));

    CopyPanelPicture(context, 193, 6, &panel->searchButton);
    CopyPanelPicture(context, 214, 6, &panel->clearButton);

    SetBkMode(context, TRANSPARENT);
    WCHAR label[40];
    LoadString(panel->instance, IDS_SEARCH_LABEL, label, 40);
    RECT labelArea = {4, 9, 60, 100};
    DrawText(context, label, -1, &labelArea, DT_INTERNAL);

    // Row 28 is the strip's origin in the panel; TapPanel subtracts the same 28 to get back to
    // strip rows.
    BitBlt(context, 0, 28, SCOPE_STRIP_WIDTH, SCOPE_STRIP_HEIGHT, GetScopeStrip(&panel->scope), 0, 0, SRCCOPY);
    POINT separator[] = {{2, 50}, {234, 50}};
    Polyline(context, separator, 2);

    SelectObject(context, previousPen);
    SelectObject(context, previousFont);
    DeleteObject(pen);
    DeleteObject(font);
    EndPaint(window, &paint);
}

static bool Within(int value, int low, int high) { return value >= low && value <= high; }

static void TapPanel(SearchPanel* panel, HWND window, int x, int y) {
    // Taking the focus from the query box lowers the input panel before the
    // tap does anything else.
    SetFocus(window);
    if (Within(y, 28, 48)) {
        if (Within(x, 214, 233)) {
            ShowSearchOptionsDialog(panel->instance, window);
            // The dialog does not touch the panel's copy, so the next search would use the old
            // choices without this reload.
            LoadContactFieldOptions(&panel->options);
            return;
        }
        RECT changed;
        // A left edge still 0 after the call means nothing has to be repainted; the other edges
        // are read only when it is not. They come back in strip rows: a top of 2 becomes panel row
        // 30.
        changed.left = 0;
        TapScopeSelector(&panel->scope, x, y - 28, &changed);
        if (changed.left != 0) {
            changed.top += 28;
            changed.bottom += 28;
            InvalidateRect(window, &changed, TRUE);
            UpdateWindow(window);
        }
    }
    // The button rows end at 25 and the scope row starts at 28, so one tap acts on one thing at
    // most.
    if (Within(x, 214, 233) && Within(y, 6, 25)) ResetResults(&panel->results);
    if (Within(x, 193, 212) && Within(y, 6, 25)) RunSearch(panel);
}

static void QueryBoxNotification(SearchPanel* panel, WPARAM wParam, LPARAM lParam) {
    // A menu command carries an lParam of 0, which would equal queryEdit while that is still NULL;
    // the second test turns it away.
    if ((HWND)lParam != panel->queryEdit || !panel->queryEdit) return;
    switch (HIWORD(wParam)) {
        case EN_SETFOCUS:
            SipShowIM(SIPF_ON);
            break;
        case EN_KILLFOCUS:
            SipShowIM(SIPF_OFF);
            // The main window's painting raises, shows and updates the panel again.
            InvalidateRect(panel->mainWindow, NULL, TRUE);
            UpdateWindow(panel->mainWindow);
            break;
    }
}

// Every message is answered 0, what the default procedure answers too: the
// query box's notifications and the results list's requests to open a hit
// want no answer, WM_CREATE's 0 lets the creation go on, and WM_ERASEBKGND's
// leaves the paint marked to erase, which painting never looks at, as it
// fills the whole window.
LRESULT CALLBACK SearchPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The slot holds a pointer, so it is read and written at pointer width.
    if (message == WM_CREATE)
        SetWindowLongPtr(window, GWL_USERDATA, (LONG_PTR)((CREATESTRUCT*)lParam)->lpCreateParams);
    SearchPanel* panel = (SearchPanel*)GetWindowLongPtr(window, GWL_USERDATA);
    if (!panel) {
        // Messages that come before WM_CREATE has filled the slot get the default handling.
        DefWindowProc(window, message, wParam, lParam);
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            CreatePanelParts(panel, window);
            break;
        case WM_PAINT:
            PaintPanel(panel, window);
            break;
        case WM_COMMAND:
            QueryBoxNotification(panel, wParam, lParam);
            break;
        case WM_TIMER:
            break;
        case WM_LBUTTONDOWN:
            TapPanel(panel, window, LOWORD(lParam), HIWORD(lParam));
            break;
        // The results window sends these three with the identifier in lParam. The round trip
        // through the signed type loses nothing: 4294967295 travels as -1 in 32 bits and comes
        // back as 4294967295.
        case OPEN_CONTACT_MSG:
            OpenContactByOid((ULONG)lParam);
            break;
        case OPEN_APPOINTMENT_MSG:
            OpenAppointmentByOid((ULONG)lParam);
            break;
        case OPEN_TASK_MSG:
            OpenTaskByOid((ULONG)lParam);
            break;
        default:
            DefWindowProc(window, message, wParam, lParam);
            break;
    }
    return 0;
}
