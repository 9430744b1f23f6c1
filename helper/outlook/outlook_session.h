// One operation's logged-on session with the PIM store, and the objects it
// holds for the operation: an appointment, its recurrence pattern and the
// occurrence found in it.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <pimstore.h>

struct OutlookSession {
    IPOutlookApp* application;
    IAppointment* item;
    IRecurrencePattern* recurrencePattern;
    IAppointment* occurrence;
};

// A session on the heap with every field empty; NULL when there is no memory.
OutlookSession* NewOutlookSession();
// Creates the store's application object (restarting COM on the thread once
// when the first try fails) and logs on with `window`, the parent of the
// store's viewer and editor. False when the session cannot be used.
bool OpenOutlookSession(OutlookSession* session, HWND window);
// Releases what the session holds, logs off and frees the session.
void CloseOutlookSession(OutlookSession* session);
