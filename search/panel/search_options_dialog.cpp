/*
 * Runs a modal dialog with one check box for each contact field in its table. That table pairs
 * boxes with fields and is walked in both directions: opening the dialog copies the stored options
 * into the boxes, and OK copies the boxes back before the dialog ends. The title band is painted
 * by hand on WM_PAINT. No choices are held in memory between openings.
 */
#include "search_options_dialog.h"

#include <aygshell.h>

#include "../resources/resource.h"
#include "contact_field_options.h"

// The check boxes in id order, which is not the order of the record.
struct OptionCheckBox {
    int id;
    ContactField field;
};

// A new option needs a row here and a box with that id in the dialog template; both loops take
// their length from the table.
static const OptionCheckBox OPTION_CHECK_BOXES[] = {
    {IDC_SEARCH_FIRST_NAME, CONTACT_FIRST_NAME}, {IDC_SEARCH_LAST_NAME, CONTACT_LAST_NAME},
    {IDC_SEARCH_COMPANY, CONTACT_COMPANY},       {IDC_SEARCH_EMAIL, CONTACT_EMAIL},
    {IDC_SEARCH_MOBILE_PHONE, CONTACT_MOBILE_PHONE}, {IDC_SEARCH_HOME_PHONE, CONTACT_HOME_PHONE},
};
static const int OPTION_CHECK_BOX_COUNT = sizeof(OPTION_CHECK_BOXES) / sizeof(OPTION_CHECK_BOXES[0]);

void ShowSearchOptionsDialog(HINSTANCE instance, HWND owner) {
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(IDD_SEARCH_OPTIONS), RT_DIALOG);
    HGLOBAL loaded = LoadResource(instance, found);
    LPCDLGTEMPLATE dialogTemplate = (LPCDLGTEMPLATE)LockResource(loaded);
    DialogBoxIndirectParam(instance, dialogTemplate, owner, SearchOptionsDialogProc, 0);
}

// Negative, so that it gives the height of the characters without the internal leading. Both
// divisions truncate toward zero: at 96 dots, -1632 / 72 is -22 and half of it -11; at 192 dots,
// -45 gives -22.
LONG OptionsTitleFontHeight(int dotsPerInch) { return ((-17 * dotsPerInch) / 72) / 2; }

static void PaintTitleBand(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    PAINTSTRUCT paint;
    HDC context = BeginPaint(dialog, &paint);

    LOGFONT description;
    ZeroMemory(&description, sizeof(description));
    description.lfHeight = OptionsTitleFontHeight(GetDeviceCaps(context, LOGPIXELSY));
    description.lfWeight = 600;
    TEXTMETRIC metrics;
    ZeroMemory(&metrics, sizeof(metrics));
    GetTextMetrics(context, &metrics);
    description.lfPitchAndFamily = metrics.tmPitchAndFamily;
    static const WCHAR face[] = TEXT("Tahoma");
    CopyMemory(description.lfFaceName, face, sizeof(face));
    HFONT font = CreateFontIndirect(&description);

    RECT band = client;
    band.bottom = band.top + OPTIONS_TITLE_BAND_HEIGHT;
    HBRUSH brush = CreateSolidBrush(OPTIONS_TITLE_BAND_COLOUR);
    FillRect(context, &band, brush);
    DeleteObject(brush);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ previousPen = SelectObject(context, pen);
    // FillRect leaves out the bottom row, so the band covers rows 0 to 22 and this line lies on
    // row 23, directly under it.
    POINT line[] = {{client.left, client.top + OPTIONS_TITLE_BAND_HEIGHT},
                    {client.right, client.top + OPTIONS_TITLE_BAND_HEIGHT}};
    Polyline(context, line, 2);

    SetBkMode(context, TRANSPARENT);
    HGDIOBJ previousFont = SelectObject(context, font);
    SetTextColor(context, OPTIONS_TITLE_COLOUR);
    RECT titleArea = {4, 5, client.right, client.top + OPTIONS_TITLE_BAND_HEIGHT};
    DrawText(context, TEXT("Vesperon Search Options"), -1, &titleArea, DT_SINGLELINE);

    SelectObject(context, previousFont);
    SelectObject(context, previousPen);
    DeleteObject(font);
    DeleteObject(pen);
    EndPaint(dialog, &paint);
}

static void ShowStoredOptions(HWND dialog) {
    for (int index = 0; index < OPTION_CHECK_BOX_COUNT; ++index) {
        bool on = ReadContactFieldOption(OPTION_CHECK_BOXES[index].field);
        SendDlgItemMessage(dialog, OPTION_CHECK_BOXES[index].id, BM_SETCHECK, on ? 1 : 0, 0);
    }
}

static void StoreShownOptions(HWND dialog) {
    for (int index = 0; index < OPTION_CHECK_BOX_COUNT; ++index) {
        // Only the low bit counts as on: a checked box answers 1, while an undetermined one
        // answers 2 and would be stored as 0.
        LRESULT state = SendDlgItemMessage(dialog, OPTION_CHECK_BOXES[index].id, BM_GETCHECK, 0, 0);
        WriteContactFieldOption(OPTION_CHECK_BOXES[index].field, (state & 1) ? 1 : 0);
    }
}

BOOL CALLBACK SearchOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SHINITDLGINFO info;
            info.dwMask = SHIDIM_FLAGS;
            info.hDlg = dialog;
            // The done button sends IDOK, the one command that ends the dialog.
            info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
            SHInitDialog(&info);
            ShowStoredOptions(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            // There is no cancel: the dialog ends only through OK, which
            // stores every check box.
            if (LOWORD(wParam) != IDOK) return FALSE;
            StoreShownOptions(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case WM_PAINT:
            PaintTitleBand(dialog);
            // PaintTitleBand has validated the window by now, so the default handling that FALSE
            // asks for finds nothing left to paint.
            return FALSE;
        default:
            return FALSE;
    }
}
