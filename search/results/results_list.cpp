#include "results_list.h"

#include "../resources/resource.h"

static const int LIST_X = 2;
static const int LIST_Y = 56;
static const int LIST_WIDTH = 232;
static const int LIST_HEIGHT = 180;
static const int IMAGE_WIDTH = 230;
static const int HEADER_HEIGHT = 16;
// Content may grow past this; HoldCanvasRows then moves the canvas along it.
static const int CANVAS_HEIGHT = 3000;
// One frame row and the 16 header rows.
static const int BODY_TOP = 17;
// The window's 180 rows less the 17 above and the frame row below: window rows 17 to 178.
static const int BODY_HEIGHT = 162;
// Entry texts are drawn (and so measured) right of the kind icon.
static const int ENTRY_TEXT_LEFT = 20;
static const UINT SCROLL_INTERVAL = 70;

// Where the arrows stand in the window. A tap takes in their right and
// bottom edges too, a pixel beyond the picture.
static const RECT DOWN_ARROW_AREA = {215, 165, 228, 177};
static const RECT UP_ARROW_AREA = {215, 20, 228, 32};
// What the scroll repaints: the body, through its last column (window x
// 230), which shows the canvas too.
static const RECT BODY_REPAINT_AREA = {1, 16, 1 + IMAGE_WIDTH, LIST_HEIGHT};
// The progress frame in the header image, and what of the window is
// repainted to show it.
static const RECT PROGRESS_FRAME_AREA = {210, 2, 222, 14};
static const RECT PROGRESS_REPAINT_AREA = {210, 2, 223, 16};

// The summary's icons and counts in the header image, left to right, for
// one, two or three kinds found.
struct SummaryPlace {
    RECT icon;
    RECT count;
};
static const SummaryPlace SUMMARY_OF_ONE[1] = {
    {{100, 2, 112, 13}, {113, 0, 139, 15}},
};
static const SummaryPlace SUMMARY_OF_TWO[2] = {
    {{80, 2, 92, 13}, {93, 0, 119, 15}},
    {{120, 2, 132, 13}, {133, 0, 159, 15}},
};
static const SummaryPlace SUMMARY_OF_THREE[3] = {
    {{60, 2, 72, 13}, {73, 0, 99, 15}},
    {{100, 2, 112, 13}, {113, 0, 139, 15}},
    {{140, 2, 152, 13}, {153, 0, 179, 15}},
};
static const SummaryPlace* const SUMMARY_PLACES[4] = {NULL, SUMMARY_OF_ONE, SUMMARY_OF_TWO, SUMMARY_OF_THREE};

static const COLORREF FRAME_COLOUR = RGB(84, 112, 164);
static const COLORREF GROUND_COLOUR = RGB(244, 244, 244);
static const COLORREF HEADER_COLOUR = RGB(180, 180, 180);
static const COLORREF TEXT_COLOUR = RGB(0, 60, 123);
static const COLORREF EVEN_BAND_COLOUR = RGB(231, 239, 244);
static const COLORREF ODD_BAND_COLOUR = RGB(199, 219, 254);
static const COLORREF ARROW_TRANSPARENT = RGB(255, 0, 0);

static const UINT HEADER_FORMAT = DT_CENTER | DT_VCENTER | DT_INTERNAL;
// DT_CALCRECT makes DrawText measure without drawing. Centring does not alter where lines break,
// so the height holds for the left-aligned entry text.
static const UINT MEASURE_FORMAT = DT_CENTER | DT_WORDBREAK | DT_CALCRECT;
static const UINT ENTRY_FORMAT = DT_WORDBREAK;

// Field order of the pictures.
static const WORD pictureIds[LIST_PICTURE_COUNT] = {
    IDB_LIST_DOWN,       IDB_LIST_UP,         IDB_LIST_CONTACT,    IDB_LIST_APPOINTMENT, IDB_LIST_TASK,
    IDB_LIST_PROGRESS_1, IDB_LIST_PROGRESS_2, IDB_LIST_PROGRESS_3, IDB_LIST_PROGRESS_4,
};

static void ForgetPicture(ListPicture* picture) {
    picture->context = NULL;
    picture->bitmap = NULL;
    picture->replaced = NULL;
}

static void ReleasePicture(ListPicture* picture) {
    // A null context marks a picture as not made, which is why ForgetPicture must run before the
    // first release.
    if (!picture->context) return;
    // A bitmap cannot be deleted while a context holds it, so the replaced one goes back first.
    // Forgetting the handles afterwards makes a second release do nothing.
    SelectObject(picture->context, picture->replaced);
    DeleteObject(picture->bitmap);
    DeleteDC(picture->context);
    ForgetPicture(picture);
}

static void MakeImage(ListPicture* image, HDC display, int width, int height) {
    image->context = CreateCompatibleDC(display);
    // Made from the display, since a fresh memory context holds a monochrome bitmap and would
    // yield another such.
    image->bitmap = CreateCompatibleBitmap(display, width, height);
    image->replaced = (HBITMAP)SelectObject(image->context, image->bitmap);
}

static int Width(const RECT* area) { return area->right - area->left; }

static int Height(const RECT* area) { return area->bottom - area->top; }

// Copies the top left of a picture into the rectangle.
static void CopyPicture(HDC context, const RECT* area, const ListPicture* picture) {
    BitBlt(context, area->left, area->top, Width(area), Height(area), picture->context, 0, 0, SRCCOPY);
}

static void FillSolid(HDC context, const RECT* area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(context, area, brush);
    DeleteObject(brush);
}

// Changes the shared description but leaves its face alone; the caller owns the returned font and
// has to delete it after taking it out of its context.
static HFONT MakeListFont(ResultsList* list, LONG height, LONG weight) {
    list->listFont.lfHeight = height;
    list->listFont.lfWeight = weight;
    return CreateFontIndirect(&list->listFont);
}

static void FillListFont(ResultsList* list) {
    ZeroMemory(&list->listFont, sizeof(list->listFont));
    list->listFont.lfHeight = 13;
    list->listFont.lfWeight = 700;
    wcscpy(list->listFont.lfFaceName, TEXT("Tahoma"));
}

ResultsList::ResultsList()
    : scrollOffset(0), contentHeight(0), canvasTop(0), tickCount(0), window(NULL), instance(NULL) {
    ZeroMemory(&listFont, sizeof(listFont));
    entries.count = 0;
    entries.head = NULL;
    entries.tail = NULL;
    entries.blocks = NULL;
    ClearEntries(&entries);
    ForgetPicture(&canvas);
    ForgetPicture(&header);
    for (int index = 0; index < LIST_PICTURE_COUNT; index++) ForgetPicture(&pictures[index]);
}

// The window's user data still points here, so the window has to be gone before the list is.
ResultsList::~ResultsList() {
    for (int index = 0; index < LIST_PICTURE_COUNT; index++) ReleasePicture(&pictures[index]);
    ReleasePicture(&header);
    ReleasePicture(&canvas);
    ClearEntries(&entries);
}

// Clears the header and readies it for its texts: ground, transparent
// background, the header font (kept in `font`) and colour.
static HGDIOBJ StartHeader(ResultsList* list, HFONT* font) {
    RECT area = {0, 0, IMAGE_WIDTH, HEADER_HEIGHT};
    FillSolid(list->header.context, &area, HEADER_COLOUR);
    SetBkMode(list->header.context, TRANSPARENT);
    *font = MakeListFont(list, 12, 700);
    HGDIOBJ previous = SelectObject(list->header.context, *font);
    SetTextColor(list->header.context, TEXT_COLOUR);
    return previous;
}

static void FinishHeader(ResultsList* list, HGDIOBJ previous, HFONT font) {
    SelectObject(list->header.context, previous);
    DeleteObject(font);
}

// The header line with one text across it, as the search stands.
static void DrawHeaderText(ResultsList* list, LPCWSTR text) {
    HFONT font;
    HGDIOBJ previous = StartHeader(list, &font);
    RECT area = {0, 0, IMAGE_WIDTH, HEADER_HEIGHT};
    DrawText(list->header.context, text, -1, &area, HEADER_FORMAT);
    FinishHeader(list, previous, font);
}

static void RegisterResultsClass(HINSTANCE instance) {
    WNDCLASS windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ResultsWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = NULL;
    windowClass.hCursor = NULL;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = TEXT("SearchResultsList");
    RegisterClass(&windowClass);
}

HWND CreateResultsWindow(ResultsList* list, HINSTANCE instance, HWND panelWindow) {
    RegisterResultsClass(instance);
    // WM_CREATE runs inside CreateWindowEx and loads the pictures through this instance;
    // list->window is set only afterwards, so that handler uses the handle it is given.
    list->instance = instance;
    HWND window = CreateWindowEx(0, TEXT("SearchResultsList"), TEXT("SearchResults"), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                 LIST_X, LIST_Y, LIST_WIDTH, LIST_HEIGHT, panelWindow, NULL, instance, list);
    list->window = window;
    if (!window) return NULL;
    list->tickCount = 0;
    return window;
}

static void CreateListImages(ResultsList* list, HWND window) {
    HDC display = GetDC(window);
    for (int index = 0; index < LIST_PICTURE_COUNT; index++) {
        ListPicture* picture = &list->pictures[index];
        picture->bitmap = LoadBitmap(list->instance, MAKEINTRESOURCE(pictureIds[index]));
        picture->context = CreateCompatibleDC(display);
        picture->replaced = (HBITMAP)SelectObject(picture->context, picture->bitmap);
    }
    MakeImage(&list->header, display, IMAGE_WIDTH, HEADER_HEIGHT);
    // The description has no face yet, so this one text is in the default face.
    DrawHeaderText(list, TEXT("No search results to display"));
    ReleaseDC(window, display);
    list->contentHeight = 0;
    // From here on MakeListFont finds Tahoma in the description; the height and weight set here
    // are overwritten at each call.
    FillListFont(list);
}

void BeginSearchDisplay(ResultsList* list) {
    ClearEntries(&list->entries);
    HDC display = GetDC(list->window);
    DrawHeaderText(list, TEXT("Searching..."));
    ReleasePicture(&list->canvas);
    MakeImage(&list->canvas, display, IMAGE_WIDTH, CANVAS_HEIGHT);
    RECT area = {0, 0, IMAGE_WIDTH, CANVAS_HEIGHT};
    FillSolid(list->canvas.context, &area, GROUND_COLOUR);
    ReleaseDC(list->window, display);
    list->contentHeight = 0;
    list->scrollOffset = 0;
    list->canvasTop = 0;
    InvalidateRect(list->window, NULL, TRUE);
    // Paints at once, so the text shows even if the search keeps the thread from its message loop.
    UpdateWindow(list->window);
}

void ResetResults(ResultsList* list) {
    ClearEntries(&list->entries);
    HDC display = GetDC(list->window);
    if (list->header.context) DrawHeaderText(list, TEXT("No search results to display"));
    // The whole window: the body's last column too, or the old bands stay there.
    RECT area = {0, 0, LIST_WIDTH, LIST_HEIGHT};
    InvalidateRect(list->window, &area, TRUE);
    ReleaseDC(list->window, display);
    // Painting waits until UpdateWindow below, by which time the canvas is gone and PaintList
    // stops at the header.
    ReleasePicture(&list->canvas);
    list->contentHeight = 0;
    list->canvasTop = 0;
    UpdateWindow(list->window);
}

static HDC KindIcon(ResultsList* list, ResultKind kind) {
    switch (kind) {
        case RESULT_CONTACT: return list->pictures[LIST_PICTURE_CONTACT].context;
        case RESULT_APPOINTMENT: return list->pictures[LIST_PICTURE_APPOINTMENT].context;
        case RESULT_TASK: return list->pictures[LIST_PICTURE_TASK].context;
        default: return NULL;
    }
}

// Selects the entry font into a context for entry texts.
static HGDIOBJ StartEntryText(ResultsList* list, HDC context, HFONT* font) {
    *font = MakeListFont(list, 12, 0);
    HGDIOBJ previous = SelectObject(context, *font);
    SetTextColor(context, TEXT_COLOUR);
    SetBkMode(context, TRANSPARENT);
    return previous;
}

static void FinishEntryText(HDC context, HGDIOBJ previous, HFONT font) {
    SelectObject(context, previous);
    DeleteObject(font);
}

// The height of an entry's text, wrapped as it is drawn. Measuring draws
// nothing, so the header's context serves; the canvas need not reach the
// entry's rows.
static LONG MeasureEntryText(ResultsList* list, LPCWSTR text) {
    HDC context = list->header.context;
    if (!context) return 0;
    HFONT font;
    HGDIOBJ previous = StartEntryText(list, context, &font);
    RECT measure = {ENTRY_TEXT_LEFT, 0, IMAGE_WIDTH, CANVAS_HEIGHT};
    LONG height = DrawText(context, text, -1, &measure, MEASURE_FORMAT);
    FinishEntryText(context, previous, font);
    return height;
}

// Draws the entry's band, icon and text where its rows fall on the canvas
// (the canvas clips what lies beyond it); the entry font is selected.
static void DrawEntry(ResultsList* list, const ResultEntry* entry) {
    HDC canvas = list->canvas.context;
    // Takes the header rows back out of the band and moves into the canvas: a bandTop of 5016 with
    // canvasTop 3581 is drawn at canvas row 1419.
    LONG top = entry->bandTop - HEADER_HEIGHT - list->canvasTop;
    // Undoes the extra row that AddResult puts under the text.
    LONG textHeight = entry->bandBottom - entry->bandTop - 1;
    RECT band = {0, top, IMAGE_WIDTH, top + textHeight + 1};
    // sortIndex goes up by one with each hit, so neighbouring bands alternate in colour.
    FillSolid(canvas, &band, (entry->sortIndex % 2) ? ODD_BAND_COLOUR : EVEN_BAND_COLOUR);
    HDC icon = KindIcon(list, entry->kind);
    if (icon) BitBlt(canvas, 4, top + 1, 12, 11, icon, 0, 0, SRCCOPY);
    RECT textArea = {ENTRY_TEXT_LEFT, top, IMAGE_WIDTH, top + textHeight};
    DrawText(canvas, entry->text, -1, &textArea, ENTRY_FORMAT);
}

// Does any of the entry's canvas rows lie on the canvas?
static BOOL EntryOnCanvas(const ResultsList* list, const ResultEntry* entry) {
    // An entry partly on the canvas counts, and its rest is clipped. One that ends exactly at
    // canvasTop does not, since its bottom is exclusive here.
    return entry->bandTop - HEADER_HEIGHT < list->canvasTop + CANVAS_HEIGHT &&
           entry->bandBottom - HEADER_HEIGHT > list->canvasTop;
}

void AddResult(ResultsList* list, ULONG oid, LPCWSTR text, ResultKind kind) {
    // A hit that cannot be kept is dropped; the list stays as it was.
    size_t length = wcslen(text);
    if (length > RESULT_TEXT_LENGTH - 1) length = RESULT_TEXT_LENGTH - 1;
    ResultEntry* entry = NewEntry(&list->entries, length);
    if (!entry) return;
    CopyMemory(entry->text, text, length * sizeof(WCHAR));
    entry->text[length] = 0;
    entry->oid = oid;
    entry->kind = kind;
    entry->sortIndex = list->entries.count;
    entry->next = NULL;
    entry->prev = NULL;
    InsertEntrySorted(&list->entries, entry);

    // The band is the text's height, measured at the width it is drawn in,
    // and one row more.
    LONG top = list->contentHeight;
    LONG bottom = top + MeasureEntryText(list, entry->text) + 1;
    entry->bandTop = top + HEADER_HEIGHT;
    entry->bandBottom = bottom + HEADER_HEIGHT;
    list->contentHeight = bottom;
    // Without a canvas (no search begun) the entry is kept but not drawn.
    HDC canvas = list->canvas.context;
    if (canvas && EntryOnCanvas(list, entry)) {
        HFONT font;
        HGDIOBJ previous = StartEntryText(list, canvas, &font);
        DrawEntry(list, entry);
        FinishEntryText(canvas, previous, font);
    }
    // Canvas row r shows at window row r + 17 - scrollOffset.
    LONG shownTop = top + BODY_TOP - list->scrollOffset;
    if (shownTop < LIST_HEIGHT) {
        RECT area = {1, shownTop, 1 + IMAGE_WIDTH, bottom + BODY_TOP - list->scrollOffset};
        InvalidateRect(list->window, &area, TRUE);
        UpdateWindow(list->window);
    }
}

static void ShowProgressFrame(ResultsList* list, int picture) {
    CopyPicture(list->header.context, &PROGRESS_FRAME_AREA, &list->pictures[picture]);
    InvalidateRect(list->window, &PROGRESS_REPAINT_AREA, TRUE);
}

// A cycle takes 30 calls: the first picture appears at count 1, the second at 15, and 30 wraps to
// 0 and then to 1. Count 0 is seen only on the first call after creation.
void TickProgress(ResultsList* list) {
    if (list->tickCount == 1) ShowProgressFrame(list, LIST_PICTURE_PROGRESS_ONE);
    if (list->tickCount == 15) ShowProgressFrame(list, LIST_PICTURE_PROGRESS_TWO);
    if (list->tickCount == 30) list->tickCount = 0;
    list->tickCount++;
    UpdateWindow(list->window);
}

static void DrawCount(ResultsList* list, int picture, LONG count, const SummaryPlace* place) {
    WCHAR text[16];
    wsprintf(text, TEXT("%d"), count);
    RECT area = place->count;
    DrawText(list->header.context, text, -1, &area, HEADER_FORMAT);
    CopyPicture(list->header.context, &place->icon, &list->pictures[picture]);
}

BOOL ShowSummary(ResultsList* list, LONG contactHits, LONG appointmentHits, LONG taskHits) {
    HDC display = GetDC(list->window);
    RECT area = {0, 0, IMAGE_WIDTH, HEADER_HEIGHT};
    HFONT font;
    HGDIOBJ previous = StartHeader(list, &font);

    // The kinds that were found, in the order contacts, appointments, tasks.
    int kinds[3];
    LONG counts[3];
    int found = 0;
    if (contactHits > 0) kinds[found] = LIST_PICTURE_CONTACT, counts[found++] = contactHits;
    if (appointmentHits > 0) kinds[found] = LIST_PICTURE_APPOINTMENT, counts[found++] = appointmentHits;
    if (taskHits > 0) kinds[found] = LIST_PICTURE_TASK, counts[found++] = taskHits;
    for (int index = 0; index < found; index++)
        DrawCount(list, kinds[index], counts[index], &SUMMARY_PLACES[found][index]);
    if (found == 0) DrawText(list->header.context, TEXT("No items were found"), -1, &area, HEADER_FORMAT);

    FinishHeader(list, previous, font);
    InvalidateRect(list->window, &area, TRUE);
    ReleaseDC(list->window, display);
    if (list->contentHeight > BODY_HEIGHT) InvalidateRect(list->window, &DOWN_ARROW_AREA, TRUE);
    return UpdateWindow(list->window);
}

// Makes the canvas hold the canvas rows from `first` on, `count` of them:
// when they lie outside it, it is moved to have them in its middle (so that
// scrolling on either way stays on it for long) and the entries on it are
// drawn again.
static void HoldCanvasRows(ResultsList* list, LONG first, LONG count) {
    HDC canvas = list->canvas.context;
    if (first >= list->canvasTop && first + count <= list->canvasTop + CANVAS_HEIGHT) return;
    // Row 5000 with 162 rows gives 5000 + 81 - 1500 = 3581, so the rows asked for start 1419 down
    // the canvas, with 1419 more below them.
    list->canvasTop = first + count / 2 - CANVAS_HEIGHT / 2;
    // Near the start there is nothing above to hold: row 1400 gives -19 and becomes 0.
    if (list->canvasTop < 0) list->canvasTop = 0;
    RECT area = {0, 0, IMAGE_WIDTH, CANVAS_HEIGHT};
    FillSolid(canvas, &area, GROUND_COLOUR);
    HFONT font;
    HGDIOBJ previous = StartEntryText(list, canvas, &font);
    for (const ResultEntry* entry = list->entries.head; entry; entry = entry->next) {
        // Bands go down in list order, so no later entry can reach the canvas.
        if (entry->bandTop - HEADER_HEIGHT >= list->canvasTop + CANVAS_HEIGHT) break;
        if (EntryOnCanvas(list, entry)) DrawEntry(list, entry);
    }
    FinishEntryText(canvas, previous, font);
}

static void DrawArrow(HDC context, const RECT* area, const ListPicture* picture) {
    TransparentImage(context, area->left, area->top, Width(area), Height(area), picture->context, 0, 0, Width(area),
                     Height(area), ARROW_TRANSPARENT);
}

static void PaintList(ResultsList* list, HWND window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillSolid(context, &client, FRAME_COLOUR);
    RECT ground = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillSolid(context, &ground, GROUND_COLOUR);
    BitBlt(context, 1, 1, IMAGE_WIDTH, HEADER_HEIGHT, list->header.context, 0, 0, SRCCOPY);
    if (!list->canvas.context) {
        // No search begun: nothing to show below the header.
    } else if (list->contentHeight > BODY_HEIGHT) {
        HoldCanvasRows(list, list->scrollOffset, BODY_HEIGHT);
        BitBlt(context, 1, BODY_TOP, IMAGE_WIDTH, BODY_HEIGHT, list->canvas.context, 0,
               list->scrollOffset - list->canvasTop, SRCCOPY);
        if (list->scrollOffset + BODY_HEIGHT < list->contentHeight)
            DrawArrow(context, &DOWN_ARROW_AREA, &list->pictures[LIST_PICTURE_DOWN]);
        if (list->scrollOffset > 0) DrawArrow(context, &UP_ARROW_AREA, &list->pictures[LIST_PICTURE_UP]);
    } else if (list->contentHeight > 0) {
        HoldCanvasRows(list, 0, list->contentHeight);
        BitBlt(context, 1, BODY_TOP, IMAGE_WIDTH, list->contentHeight, list->canvas.context, 0, -list->canvasTop,
               SRCCOPY);
    }
    EndPaint(window, &paint);
}

static void RepaintBody(HWND window) {
    InvalidateRect(window, &BODY_REPAINT_AREA, TRUE);
    UpdateWindow(window);
}

// Stops the offset at the last full page and tells whether it got there: 500 rows and offset 345
// give 338. The content has to be taller than the body, as TapList checks before it starts a
// timer, or the offset would turn negative.
static BOOL ScrolledToEnd(ResultsList* list) {
    if (list->scrollOffset + BODY_HEIGHT < list->contentHeight) return FALSE;
    list->scrollOffset = list->contentHeight - BODY_HEIGHT;
    return TRUE;
}

static BOOL ScrolledToStart(ResultsList* list) {
    if (list->scrollOffset > 0) return FALSE;
    list->scrollOffset = 0;
    return TRUE;
}

static BOOL OnArrow(const RECT* area, int x, int y) {
    return x >= area->left && x <= area->right && y >= area->top && y <= area->bottom;
}

static void TapList(ResultsList* list, HWND window, int x, int y) {
    SetFocus(window);
    if (list->contentHeight > BODY_HEIGHT) {
        if (OnArrow(&DOWN_ARROW_AREA, x, y)) {
            if (list->scrollOffset + BODY_HEIGHT < list->contentHeight) SetTimer(window, SCROLL_DOWN_TIMER, SCROLL_INTERVAL, NULL);
            return;
        }
        if (OnArrow(&UP_ARROW_AREA, x, y)) {
            if (list->scrollOffset > 0) SetTimer(window, SCROLL_UP_TIMER, SCROLL_INTERVAL, NULL);
            return;
        }
    }
    if (y < BODY_TOP || y > LIST_HEIGHT) return;
    ULONG oid;
    ResultKind kind;
    if (!HitTestEntries(&list->entries, y + list->scrollOffset, &oid, &kind)) return;
    HWND parent = GetParent(window);
    switch (kind) {
        case RESULT_CONTACT: SendMessage(parent, OPEN_CONTACT_MSG, 0, (LPARAM)oid); break;
        case RESULT_APPOINTMENT: SendMessage(parent, OPEN_APPOINTMENT_MSG, 0, (LPARAM)oid); break;
        case RESULT_TASK: SendMessage(parent, OPEN_TASK_MSG, 0, (LPARAM)oid); break;
        default: break;
    }
}

static void ScrollTimer(ResultsList* list, HWND window, UINT_PTR timer) {
    if (timer == SCROLL_DOWN_TIMER) {
        list->scrollOffset += 10;
        if (ScrolledToEnd(list)) KillTimer(window, SCROLL_DOWN_TIMER);
        RepaintBody(window);
    } else if (timer == SCROLL_UP_TIMER) {
        list->scrollOffset -= 10;
        if (ScrolledToStart(list)) KillTimer(window, SCROLL_UP_TIMER);
        RepaintBody(window);
    }
}

// Lifting the stylus lets the list run on a little: 6 rows, then 3 more.
static void StylusUp(ResultsList* list, HWND window) {
    // KillTimer succeeds only if the timer was running, so a tap that scrolled nothing, or a
    // scroll that already reached its end, has no run-on.
    if (KillTimer(window, SCROLL_DOWN_TIMER)) {
        list->scrollOffset += 6;
        if (ScrolledToEnd(list)) {
            RepaintBody(window);
            return;
        }
        // Painted at once, so the first step is seen before the pause; from offset 100 the list
        // goes to 106 and then 109.
        RepaintBody(window);
        Sleep(50);
        list->scrollOffset += 3;
        ScrolledToEnd(list);
        RepaintBody(window);
        return;
    }
    if (KillTimer(window, SCROLL_UP_TIMER)) {
        list->scrollOffset -= 6;
        if (ScrolledToStart(list)) {
            RepaintBody(window);
            return;
        }
        RepaintBody(window);
        Sleep(50);
        list->scrollOffset -= 3;
        ScrolledToStart(list);
        RepaintBody(window);
    }
}

// Every message is answered 0, what the default procedure answers too: of
// what comes to this window only two answers are read. WM_CREATE's 0 lets
// the creation go on; WM_ERASEBKGND's leaves the paint marked to erase,
// which painting never looks at, as it fills the whole window.
LRESULT CALLBACK ResultsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CREATESTRUCT* creation = (CREATESTRUCT*)lParam;
        SetWindowLongPtr(window, GWL_USERDATA, (LONG_PTR)creation->lpCreateParams);
    }
    ResultsList* list = (ResultsList*)GetWindowLongPtr(window, GWL_USERDATA);
    if (!list) {
        DefWindowProc(window, message, wParam, lParam);
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            CreateListImages(list, window);
            break;
        case WM_PAINT:
            PaintList(list, window);
            break;
        case WM_TIMER:
            ScrollTimer(list, window, wParam);
            break;
        case WM_LBUTTONDOWN:
            // Coordinates are signed 16-bit values; without the cast -1 would become 65535.
            TapList(list, window, (short)LOWORD(lParam), (short)HIWORD(lParam));
            break;
        case WM_LBUTTONUP:
            StylusUp(list, window);
            break;
        default:
            DefWindowProc(window, message, wParam, lParam);
            break;
    }
    return 0;
}
