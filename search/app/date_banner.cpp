/*
 * Draws the date and the search tab once into an offscreen bitmap, which the main window copies
 * whenever it paints. CreateDateBanner has to run first: it makes both memory contexts, then
 * simulates a tap to get the first drawing. After that the state decides whether a tap draws
 * again, and the window reads it to show or hide the panel.
 */
#include "date_banner.h"

#include "../resources/resource.h"

static const int BANNER_WIDTH = 240;
static const int BANNER_HEIGHT = 28;
// The tab fills the right end of the strip: 195 + 45 = 240, the banner's width.
static const int TAB_X = 195;
static const int TAB_WIDTH = 45;

DateBanner::DateBanner()
    : state(1), offscreenContext(NULL), offscreenBitmap(NULL), replacedBitmap(NULL), tabContext(NULL),
      tabPicture(NULL), replacedTabBitmap(NULL) {}

static void DrawDateBanner(DateBanner* banner) {
    HDC context = banner->offscreenContext;

    RECT ground = {0, 0, BANNER_WIDTH, BANNER_HEIGHT};
    HBRUSH brush = CreateSolidBrush(RGB(212, 222, 244));
    HGDIOBJ previousBrush = SelectObject(context, brush);
    FillRect(context, &ground, brush);
    // A GDI object must not be deleted while it is selected, so the old brush goes back first. The
    // font and pen below follow the same order.
    SelectObject(context, previousBrush);
    DeleteObject(brush);

    SetBkMode(context, TRANSPARENT);
    LOGFONT description;
    ZeroMemory(&description, sizeof(description));
    // A positive height asks for a cell of 13 pixels, with the internal leading included.
    description.lfHeight = 13;
    description.lfWeight = 0;
    wcscpy(description.lfFaceName, TEXT("Tahoma"));
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previousFont = SelectObject(context, font);
    SetTextColor(context, RGB(103, 116, 148));

    SYSTEMTIME now;
    GetLocalTime(&now);
    WCHAR date[254];
    // Keeps the buffer a valid empty string for DrawText should the formatting fail.
    date[0] = 0;
    GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, NULL, date, 254);
    RECT dateArea = {4, 8, BANNER_WIDTH, BANNER_HEIGHT};
    DrawText(context, date, -1, &dateArea, DT_INTERNAL);

    SelectObject(context, previousFont);
    DeleteObject(font);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(120, 149, 202));
    HGDIOBJ previousPen = SelectObject(context, pen);
    // The tab is copied before the lines are drawn, so that the line's last piece lies on top of
    // it.
    BitBlt(context, TAB_X, 0, TAB_WIDTH, BANNER_HEIGHT, banner->tabContext, 0, 0, SRCCOPY);
    // Polyline leaves out its end point: this line covers x 1 to 194 and the next only x 238. The
    // gap between them leaves the tab open towards the panel below.
    POINT left[2] = {{1, 27}, {195, 27}};
    Polyline(context, left, 2);
    POINT right[2] = {{238, 27}, {239, 27}};
    Polyline(context, right, 2);
    SelectObject(context, previousPen);
    DeleteObject(pen);
}

void CreateDateBanner(DateBanner* banner, HWND mainWindow, HINSTANCE instance) {
    HDC display = GetDC(mainWindow);
    banner->offscreenContext = CreateCompatibleDC(display);
    banner->offscreenBitmap = CreateCompatibleBitmap(display, BANNER_WIDTH, BANNER_HEIGHT);
    // A new memory context holds a one-pixel monochrome bitmap, so nothing useful can be drawn
    // until this one is selected.
    banner->replacedBitmap = (HBITMAP)SelectObject(banner->offscreenContext, banner->offscreenBitmap);

    banner->tabPicture = LoadBitmap(instance, MAKEINTRESOURCE(IDB_SEARCH_TAB));
    banner->tabContext = CreateCompatibleDC(banner->offscreenContext);
    banner->replacedTabBitmap = (HBITMAP)SelectObject(banner->tabContext, banner->tabPicture);

    // The constructor starts at 1, which a tap would not change. Set to 0, the tap at x 220 moves
    // the state to 1, and that change triggers the first drawing.
    banner->state = 0;
    TapDateBanner(banner, 220, 10);
    ReleaseDC(mainWindow, display);
}

void TapDateBanner(DateBanner* banner, int x, int y) {
    LONG previous = banner->state;
    // The test looks at x alone, with both ends excluded: 201 to 239 hit. The caller sorts out the
    // height.
    if (x > 200 && x < 240) banner->state = 1;
    if (banner->state == previous) return;
    DrawDateBanner(banner);
}

LONG GetBannerState(const DateBanner* banner) { return banner->state; }

HDC GetBannerImage(const DateBanner* banner) { return banner->offscreenContext; }
