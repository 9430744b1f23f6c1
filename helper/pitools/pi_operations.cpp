// Pocket Informant's display, edit, create and note commands: each loads the
// tools library, makes its one call when the library is usable, and unloads
// it before returning.
#include "pi_tools.h"

#include "pi_tools_table.h"
#include "platform_window.h"

// What C_Appt receives for its eight-byte value: a double 0.0.
static const DOUBLE ZERO_DAYS = 0.0;

BOOL PiOpenAppointment(LONG oid, DOUBLE date) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.DisplayAppointmentWindowExtern(oid, date, 0, 0);
    UnloadPiTools(&table);
    return usable;
}

BOOL PiOpenTask(LONG oid) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.DisplayTaskWindowExtern(oid, 0, 0);
    UnloadPiTools(&table);
    return usable;
}

BOOL PiOpenContact(LONG oid) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.DisplayContactWindowExtern(oid, 0, 0);
    UnloadPiTools(&table);
    return usable;
}

// The helper's window is not passed on: Pocket Informant's editor gets the
// platform's window.
BOOL PiEditAppointment(LONG oid, DOUBLE date, HWND window) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable && table.D_Appt) table.D_Appt(oid, date, 0, 0, PlatformWindowValue());
    UnloadPiTools(&table);
    return usable;
}

BOOL PiEditTask(LONG oid) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable && table.D_Task) table.D_Task(oid, 0, 0, 0);
    UnloadPiTools(&table);
    return usable;
}

BOOL PiEditContact(LONG oid) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable && table.D_Contact) table.D_Contact(oid, 0, 0, 0);
    UnloadPiTools(&table);
    return usable;
}

// C_Appt when there is one; the older call does not take the number.
BOOL PiCreateAppointment(DOUBLE start, LONG number, LONG trailing) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) {
        if (table.C_Appt)
            table.C_Appt(start, number, &ZERO_DAYS, 1, trailing);
        else
            table.CreateAppointmentExtern(start, trailing, 1);
    }
    UnloadPiTools(&table);
    return usable;
}

BOOL PiCreateTask(DOUBLE date, LONG trailing) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.CreateTaskExtern(date, trailing, 1);
    UnloadPiTools(&table);
    return usable;
}

BOOL PiCreateNote(HWND window) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.CreateAlarmNoteExtern(window);
    UnloadPiTools(&table);
    return usable;
}

// TRUE only when D_Note took the note; otherwise the caller opens it in the
// Notes program.
BOOL PiOpenNote(const WCHAR* path) {
    PiToolsTable table;
    BOOL usable;
    BOOL opened = FALSE;
    LoadPiTools(&table, &usable);
    if (usable && table.D_Note) {
        table.D_Note(path);
        opened = TRUE;
    }
    UnloadPiTools(&table);
    return opened;
}

BOOL PiDeleteNote(const WCHAR* path) {
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (usable) table.DeleteAlarmNoteFile(path);
    UnloadPiTools(&table);
    return usable;
}
