// What the helper's Pocket Outlook commands do: open, edit and create items
// of the PIM store in the platform's own viewer and editor, and open notes in
// the platform's Notes program.
#pragma once

#include <windows.h>

// The store's date for "no date" (1 January 4501).
#define NO_DATE 949998.0

// Shows the appointment; for a recurring one, after asking, the occurrence
// on `date` or the whole series.
void OutlookOpenAppointment(HWND window, LONG oid, DOUBLE date);
// The editor of the appointment, or of its occurrence on `date`, unasked.
void OutlookEditOccurrence(HWND window, LONG oid, DOUBLE date);
// The editor of any item.
void OutlookEditItem(HWND window, LONG oid);
void OutlookOpenTask(HWND window, LONG oid);
void OutlookOpenContact(HWND window, LONG oid);
// A new appointment "No Subject", saved, then shown.
void OutlookCreateAppointment(HWND window, DOUBLE start, DOUBLE end);
// A new task, saved, then shown; a start of NO_DATE stays unset.
void OutlookCreateTask(HWND window, DOUBLE startDate, DOUBLE dueDate);
// Starts the Notes program on the note file; TRUE when it started.
BOOL OutlookOpenNote(HWND window, const WCHAR* path);
