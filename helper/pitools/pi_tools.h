// What the helper's Pocket Informant commands do, through Pocket
// Informant's tools library. Each returns TRUE when the library was usable.
#pragma once

#include <windows.h>

BOOL PiExpandAppointment(LONG oid, DOUBLE date, HWND window);
BOOL PiExpandTask(LONG oid, HWND window);
BOOL PiEditAppointment(LONG oid, DOUBLE date, HWND window);
BOOL PiEditTask(LONG oid);
BOOL PiEditContact(LONG oid);
BOOL PiCreateAppointment(DOUBLE start, LONG number, LONG trailing);
BOOL PiCreateTask(DOUBLE date, LONG trailing);
BOOL PiCreateNote(HWND window);
BOOL PiOpenAppointment(LONG oid, DOUBLE date);
BOOL PiOpenTask(LONG oid);
BOOL PiOpenContact(LONG oid);
// TRUE only when Pocket Informant took the note.
BOOL PiOpenNote(const WCHAR* path);
BOOL PiDeleteNote(const WCHAR* path);
