#include "open_item.h"

// FIXME: finding the item again in the store and showing it come with the
// work on opening found items.
void OpenContactByOid(ULONG oid) {}
void OpenAppointmentByOid(ULONG oid) {}
void OpenTaskByOid(ULONG oid) {}
