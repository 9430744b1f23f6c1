// The scope row of the search panel: where to look (calendar, contacts,
// tasks) and how to match, kept as flags and drawn into an off-screen strip.
#pragma once

#include <windows.h>

#include "panel_picture.h"

// ScopeFlags
#define SCOPE_CALENDAR 0x01
#define SCOPE_CONTACTS 0x02
#define SCOPE_TASKS 0x04
#define MATCH_BEGINS_WITH 0x10
#define MATCH_CONTAINS 0x20

#define SCOPE_STRIP_WIDTH 236
#define SCOPE_STRIP_HEIGHT 20

struct ScopeSelector {
    HINSTANCE instance = NULL;
    DWORD flags;
    LOGFONT labelFont = {};
    HDC stripContext = NULL;
    HBITMAP stripBitmap = NULL;
    HBITMAP replacedStripBitmap = NULL;
    PanelPicture calendarChecked = {};
    PanelPicture contactsChecked = {};
    PanelPicture tasksChecked = {};
    PanelPicture calendarUnchecked = {};
    PanelPicture contactsUnchecked = {};
    PanelPicture tasksUnchecked = {};
    PanelPicture beginsWithSelected = {};
    PanelPicture beginsWithNotSelected = {};
    PanelPicture containsSelected = {};
    PanelPicture containsNotSelected = {};
    PanelPicture optionsButton = {};

    // Every start searches everywhere, by containment.
    ScopeSelector();
};

void CreateScopeSelector(ScopeSelector* scope, HWND window, HINSTANCE instance);
// x and y in strip coordinates. Reports the strip area to repaint in
// `changed` (its left is left alone when nothing was hit) and draws the whole
// strip again.
void TapScopeSelector(ScopeSelector* scope, int x, int y, RECT* changed);
void FreeScopeSelector(ScopeSelector* scope);
HDC GetScopeStrip(const ScopeSelector* scope);

bool IsCalendarChecked(const ScopeSelector* scope);
bool IsContactsChecked(const ScopeSelector* scope);
bool IsTasksChecked(const ScopeSelector* scope);
bool IsBeginsWith(const ScopeSelector* scope);
