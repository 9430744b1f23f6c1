// The results list: the hits of the last search in a scrollable window
// inside the search panel.
#pragma once

#include <windows.h>

// What the results list sends to the panel window when a hit is tapped:
// wParam 0, lParam the item's object identifier.
#define OPEN_CONTACT_MSG 4567
#define OPEN_APPOINTMENT_MSG 4568
#define OPEN_TASK_MSG 4569

// FIXME: the list's entries, pictures and window come with the results list
// work; the panel already holds it and calls it with its final names.
struct ResultsList {
    ResultsList();
    ~ResultsList();
};

// Makes the results window, a child of the panel window; none for now.
HWND CreateResultsWindow(ResultsList* list, HINSTANCE instance, HWND panelWindow);
// Empties the list (the panel's clear button).
void ResetResults(ResultsList* list);
