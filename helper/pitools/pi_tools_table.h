// Pocket Informant's tools library, loaded for one operation, and the entry
// points found in it by name.
#pragma once

#include <windows.h>

// The entry points, with the argument lists the helper passes. No result is
// used but PowerMacro's text, which belongs to the library.
typedef BOOL (*DisplayAppointmentWindowExternCall)(LONG oid, DOUBLE date, LONG zero1, LONG zero2);
typedef BOOL (*DisplayItemWindowExternCall)(LONG oid, LONG zero1, LONG zero2);
typedef BOOL (*DeleteAlarmNoteFileCall)(const WCHAR* path);
typedef BOOL (*CreateItemExternCall)(DOUBLE date, LONG trailing, LONG one);
typedef BOOL (*CreateAlarmNoteExternCall)(HWND window);
typedef WCHAR* (*PowerMacroCall)(const WCHAR* text, LONG* number, HWND window);
typedef BOOL (*InitPIToolsCall)(LONG zero);
typedef BOOL (*UnInitPIToolsCall)();
typedef BOOL (*CAppointmentCall)(DOUBLE date, LONG number, const DOUBLE* zero, LONG one, LONG trailing);
typedef BOOL (*DAppointmentCall)(LONG oid, DOUBLE date, LONG zero1, LONG zero2, HWND platformWindow);
typedef BOOL (*DItemCall)(LONG oid, LONG zero1, LONG zero2, LONG zero3);
typedef BOOL (*DNoteCall)(const WCHAR* path);

struct PiToolsTable {
    HMODULE module;  // NULL when no candidate loaded
    // Required.
    DisplayAppointmentWindowExternCall DisplayAppointmentWindowExtern;
    DisplayItemWindowExternCall DisplayTaskWindowExtern;
    DisplayItemWindowExternCall DisplayContactWindowExtern;
    DeleteAlarmNoteFileCall DeleteAlarmNoteFile;
    CreateItemExternCall CreateAppointmentExtern;
    CreateItemExternCall CreateTaskExtern;
    CreateAlarmNoteExternCall CreateAlarmNoteExtern;
    // Optional.
    PowerMacroCall PowerMacro;
    InitPIToolsCall InitPITools;
    UnInitPIToolsCall UnInitPITools;
    CAppointmentCall C_Appt;
    DAppointmentCall D_Appt;
    DItemCall D_Task;
    DItemCall D_Contact;
    DNoteCall D_Note;
};

// Where Pocket Informant keeps the path of its tools library.
#define PI_TOOLS_KEY TEXT("Software\\WebIS\\PocketInformant")
#define PI_TOOLS_VALUE TEXT("PIToolsLoc")
#define PI_TOOLS_LIBRARY TEXT("PITools.dll")
#define PI_TOOLS_OLD_LIBRARY TEXT("PINewEditUI.dll")

// Loads the library named by "PIToolsLoc" (else "PITools.dll", else
// "PINewEditUI.dll") into the empty `table` and finds its entry points.
// `usable` is TRUE when a library loaded and every required entry point is
// there.
PiToolsTable* LoadPiTools(PiToolsTable* table, BOOL* usable);
// Unloads the table's library, if one loaded, and empties the table.
void UnloadPiTools(PiToolsTable* table);
