// The results list: the hits of the last search in a scrollable window
// inside the search panel, drawn into off-screen images as they arrive.
#pragma once

#include <windows.h>

#include "result_entry.h"

// What the results list sends to the panel window when a hit is tapped:
// wParam 0, lParam the item's object identifier.
#define OPEN_CONTACT_MSG 4567
#define OPEN_APPOINTMENT_MSG 4568
#define OPEN_TASK_MSG 4569

#define SCROLL_DOWN_TIMER 2220
#define SCROLL_UP_TIMER 2221

// A picture from the resources, held in a memory context of its own.
struct ListPicture {
    HDC context;
    HBITMAP bitmap;
    HBITMAP replaced;
};

#define LIST_PICTURE_DOWN 0
#define LIST_PICTURE_UP 1
#define LIST_PICTURE_CONTACT 2
#define LIST_PICTURE_APPOINTMENT 3
#define LIST_PICTURE_TASK 4
#define LIST_PICTURE_PROGRESS_ONE 5
#define LIST_PICTURE_PROGRESS_ONE_B 6
#define LIST_PICTURE_PROGRESS_TWO 7
#define LIST_PICTURE_PROGRESS_TWO_B 8
#define LIST_PICTURE_COUNT 9

struct ResultsList {
    LOGFONT listFont;
    ResultEntryList entries;
    LONG scrollOffset;
    LONG contentHeight;
    // The canvas is a window onto the list: it holds the list's canvas rows
    // from `canvasTop` on, as many as it has. Entries outside it are drawn
    // again from their texts when the list is scrolled to them.
    LONG canvasTop;
    ListPicture canvas;
    ListPicture header;
    ListPicture pictures[LIST_PICTURE_COUNT];
    LONG tickCount;
    HWND window;
    HINSTANCE instance;

    ResultsList();
    virtual ~ResultsList();
};

HWND CreateResultsWindow(ResultsList* list, HINSTANCE instance, HWND panelWindow);
LRESULT CALLBACK ResultsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void BeginSearchDisplay(ResultsList* list);
void TickProgress(ResultsList* list);
void AddResult(ResultsList* list, ULONG oid, LPCWSTR text, ResultKind kind);
BOOL ShowSummary(ResultsList* list, LONG contactHits, LONG appointmentHits, LONG taskHits);
// Empties the list (the panel's clear button).
void ResetResults(ResultsList* list);
