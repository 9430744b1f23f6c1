// Opening a found item in the platform's own PIM viewer, by its object
// identifier.
#pragma once

#include <windows.h>

int OpenContactByOid(ULONG oid);
int OpenAppointmentByOid(ULONG oid);
int OpenTaskByOid(ULONG oid);
