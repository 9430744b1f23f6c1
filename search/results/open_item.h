// Opening a found item in the platform's own PIM viewer, by its object
// identifier.
#pragma once

#include <windows.h>

void OpenContactByOid(ULONG oid);
void OpenAppointmentByOid(ULONG oid);
void OpenTaskByOid(ULONG oid);
