// Pocket Informant's operations until the bridge to its tools library is
// built: each does nothing and reports the library as not usable.
#include "pi_tools.h"

// FIXME: the bridge (loading the tools library named by "PIToolsLoc" and
// calling its exports) is not built yet; until then every Pocket Informant
// command does nothing, and "open note" falls back to the Notes program.
BOOL PiExpandAppointment(LONG oid, DOUBLE date, HWND window) { return FALSE; }
BOOL PiExpandTask(LONG oid, HWND window) { return FALSE; }
BOOL PiEditAppointment(LONG oid, DOUBLE date, HWND window) { return FALSE; }
BOOL PiEditTask(LONG oid) { return FALSE; }
BOOL PiEditContact(LONG oid) { return FALSE; }
BOOL PiCreateAppointment(DOUBLE start, LONG number, LONG trailing) { return FALSE; }
BOOL PiCreateTask(DOUBLE date, LONG trailing) { return FALSE; }
BOOL PiCreateNote(HWND window) { return FALSE; }
BOOL PiOpenAppointment(LONG oid, DOUBLE date) { return FALSE; }
BOOL PiOpenTask(LONG oid) { return FALSE; }
BOOL PiOpenContact(LONG oid) { return FALSE; }
BOOL PiOpenNote(const WCHAR* path) { return FALSE; }
BOOL PiDeleteNote(const WCHAR* path) { return FALSE; }
