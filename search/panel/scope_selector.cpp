/*
 * Keeps the search scope and match mode as bit flags and paints them into an off-screen strip that
 * others read through GetScopeStrip. CreateScopeSelector builds the strip, pictures and font, then
 * draws once. After that each tap goes through TapScopeSelector, which changes the flags by the
 * zone hit and redraws everything from them. The query functions read the same flags, so picture
 * and search agree. FreeScopeSelector releases the GDI objects and clears their handles.
 */
#include "scope_selector.h"

#include "../resources/resource.h"
#include "panel_drawing.h"

// The starting flags are 0x01 | 0x02 | 0x04 | 0x20 = 0x27. One match flag is set here, and
// ApplyTap keeps it at exactly one.
ScopeSelector::ScopeSelector() : flags(SCOPE_CALENDAR | SCOPE_CONTACTS | SCOPE_TASKS | MATCH_CONTAINS) {}

// The pictures in field order, for loading and releasing alike.
static PanelPicture* ScopePictures(ScopeSelector* scope, int index) {
    // This order must stay in step with SCOPE_PICTURE_IDS, or pictures load into the wrong fields.
    // Valid indexes run from 0 to SCOPE_PICTURE_COUNT - 1.
    PanelPicture* pictures[] = {
        &scope->calendarChecked,    &scope->contactsChecked,       &scope->tasksChecked,
        &scope->calendarUnchecked,  &scope->contactsUnchecked,     &scope->tasksUnchecked,
        &scope->beginsWithSelected, &scope->beginsWithNotSelected, &scope->containsSelected,
        &scope->containsNotSelected, &scope->optionsButton,
    };
    return pictures[index];
}

static const int SCOPE_PICTURE_COUNT = 11;
static const int SCOPE_PICTURE_IDS[SCOPE_PICTURE_COUNT] = {
    IDB_CALENDAR_CHECKED,     IDB_CONTACTS_CHECKED,         IDB_TASKS_CHECKED,
    IDB_CALENDAR_UNCHECKED,   IDB_CONTACTS_UNCHECKED,       IDB_TASKS_UNCHECKED,
    IDB_BEGINS_WITH_SELECTED, IDB_BEGINS_WITH_NOT_SELECTED, IDB_CONTAINS_SELECTED,
    IDB_CONTAINS_NOT_SELECTED, IDB_OPTIONS_BUTTON,
};

void CreateScopeSelector(ScopeSelector* scope, HWND window, HINSTANCE instance) {
    scope->instance = instance;
    HDC display = GetDC(window);
    scope->stripContext = CreateCompatibleDC(display);
    // Made compatible with the display, not with the new memory context, which starts out with a
    // monochrome bitmap and would give a strip without colours.
    scope->stripBitmap = CreateCompatibleBitmap(display, SCOPE_STRIP_WIDTH, SCOPE_STRIP_HEIGHT);
    scope->replacedStripBitmap = (HBITMAP)SelectObject(scope->stripContext, scope->stripBitmap);
    for (int index = 0; index < SCOPE_PICTURE_COUNT; ++index)
        LoadPanelPicture(ScopePictures(scope, index), scope->stripContext, instance, SCOPE_PICTURE_IDS[index]);
    FillLabelFont(&scope->labelFont);
    RECT scratch = {0, 0, 0, 0};
    // A tap at y = 0 reaches no zone, so the flags stay as they are and only the first drawing
    // happens. It needs the pictures and the font to be ready.
    TapScopeSelector(scope, 0, 0, &scratch);
    ReleaseDC(window, display);
}

// A tap's effect on the flags and the strip area it changes; the ranges do
// not overlap. Bounds are inclusive.
struct ScopeZone {
    int left;
    int right;
    // Already in strip coordinates, for the caller to repaint.
    RECT changed;
};

static const ScopeZone CALENDAR_ZONE = {30, 49, {30, 0, 49, 19}};
static const ScopeZone CONTACTS_ZONE = {51, 70, {51, 0, 70, 19}};
static const ScopeZone TASKS_ZONE = {73, 90, {72, 0, 91, 19}};
// Choosing one match mode changes both pictures, so both zones report the same area: from 165 to
// 186 + 19 = 205.
static const ScopeZone BEGINS_WITH_ZONE = {166, 183, {165, 0, 205, 19}};
static const ScopeZone CONTAINS_ZONE = {187, 204, {165, 0, 205, 19}};

static bool Hits(const ScopeZone& zone, int x, RECT* changed) {
    if (x < zone.left || x > zone.right) return false;
    *changed = zone.changed;
    return true;
}

// The three scope flags toggle separately and may all end up off, which leaves the search no
// folder to walk. The match flags replace each other: a tap at x = 170 turns 0x27 into 0x07, then
// 0x17. The gaps between zones, and the options button at 214, change nothing.
static void ApplyTap(ScopeSelector* scope, int x, RECT* changed) {
    if (Hits(CALENDAR_ZONE, x, changed)) {
        scope->flags ^= SCOPE_CALENDAR;
    } else if (Hits(CONTACTS_ZONE, x, changed)) {
        scope->flags ^= SCOPE_CONTACTS;
    } else if (Hits(TASKS_ZONE, x, changed)) {
        scope->flags ^= SCOPE_TASKS;
    } else if (Hits(BEGINS_WITH_ZONE, x, changed)) {
        scope->flags = (scope->flags & ~MATCH_CONTAINS) | MATCH_BEGINS_WITH;
    } else if (Hits(CONTAINS_ZONE, x, changed)) {
        scope->flags = (scope->flags & ~MATCH_BEGINS_WITH) | MATCH_CONTAINS;
    }
}

// Labels come from the string resources and are cut to 39 characters.
static void DrawLabel(HDC context, HINSTANCE instance, UINT id, RECT area) {
    WCHAR text[40];
    LoadString(instance, id, text, 40);
    DrawText(context, text, -1, &area, DT_INTERNAL);
}

static void DrawStrip(ScopeSelector* scope) {
    HDC strip = scope->stripContext;
    HFONT font = CreateFontIndirect(&scope->labelFont);
    HGDIOBJ previousFont = SelectObject(strip, font);
    SetTextColor(strip, PANEL_LABEL_COLOUR);
    SetBkMode(strip, TRANSPARENT);

    RECT ground = {0, 0, SCOPE_STRIP_WIDTH, SCOPE_STRIP_HEIGHT};
    // The ground covers the whole strip, so it must come before the pictures, lines and labels.
    FillSolid(strip, &ground, PANEL_GROUND);
    DWORD flags = scope->flags;
    CopyPanelPicture(strip, 30, 0, (flags & SCOPE_CALENDAR) ? &scope->calendarChecked : &scope->calendarUnchecked);
    CopyPanelPicture(strip, 51, 0, (flags & SCOPE_CONTACTS) ? &scope->contactsChecked : &scope->contactsUnchecked);
    CopyPanelPicture(strip, 72, 0, (flags & SCOPE_TASKS) ? &scope->tasksChecked : &scope->tasksUnchecked);

    POINT scopeSeparator[] = {{95, 2}, {95, 17}};
    DrawFrameLine(strip, scopeSeparator, 2);
    POINT optionsSeparator[] = {{209, 2}, {209, 17}};
    DrawFrameLine(strip, optionsSeparator, 2);

    // Just one of the two blocks runs, since exactly one match flag is set.
    if (flags & MATCH_BEGINS_WITH) {
        CopyPanelPicture(strip, 165, 0, &scope->beginsWithSelected);
        CopyPanelPicture(strip, 186, 0, &scope->containsNotSelected);
    }
    if (flags & MATCH_CONTAINS) {
        CopyPanelPicture(strip, 165, 0, &scope->beginsWithNotSelected);
        CopyPanelPicture(strip, 186, 0, &scope->containsSelected);
    }
    CopyPanelPicture(strip, 214, 0, &scope->optionsButton);

    RECT inArea = {4, 3, 60, 100};
    DrawLabel(strip, scope->instance, IDS_IN_LABEL, inArea);
    RECT directionArea = {100, 3, 240, 100};
    DrawLabel(strip, scope->instance, IDS_DIRECTION_LABEL, directionArea);

    // The font must be out of the context before it is deleted.
    SelectObject(strip, previousFont);
    DeleteObject(font);
}

void TapScopeSelector(ScopeSelector* scope, int x, int y, RECT* changed) {
    // The pictures' top and bottom rows do not answer.
    if (y > 0 && y < 19) ApplyTap(scope, x, changed);
    // Runs even when nothing was hit; the flags alone decide what is drawn.
    DrawStrip(scope);
}

void FreeScopeSelector(ScopeSelector* scope) {
    for (int index = 0; index < SCOPE_PICTURE_COUNT; ++index) FreePanelPicture(ScopePictures(scope, index));
    if (scope->stripContext) {
        // Puts the context's first bitmap back so that the strip bitmap is free to be deleted
        // below.
        SelectObject(scope->stripContext, scope->replacedStripBitmap);
        DeleteDC(scope->stripContext);
    }
    if (scope->stripBitmap) DeleteObject(scope->stripBitmap);
    scope->stripContext = NULL;
    scope->stripBitmap = NULL;
    scope->replacedStripBitmap = NULL;
}

// The context still belongs to the selector: callers copy from it but must not delete it, and it
// is NULL before creation and after release.
HDC GetScopeStrip(const ScopeSelector* scope) { return scope->stripContext; }

bool IsCalendarChecked(const ScopeSelector* scope) { return (scope->flags & SCOPE_CALENDAR) != 0; }
bool IsContactsChecked(const ScopeSelector* scope) { return (scope->flags & SCOPE_CONTACTS) != 0; }
bool IsTasksChecked(const ScopeSelector* scope) { return (scope->flags & SCOPE_TASKS) != 0; }
// False means matching by containment, as no third mode exists.
bool IsBeginsWith(const ScopeSelector* scope) { return (scope->flags & MATCH_BEGINS_WITH) != 0; }
