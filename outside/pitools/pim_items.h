// What the stand-in does with the PIM store's items: shows them in the
// device's item viewer or editor, and creates new ones, through the Pocket
// Outlook object model of the program that loads it.
#pragma once

#include <windows.h>

namespace pitools {

enum class Shown { Viewer, Editor };

// The appointment, or for a recurring one its occurrence on `date` when it
// has one (else the series). An oid of no appointment shows nothing.
void ShowAppointment(LONG oid, DOUBLE date, Shown how, HWND parent);
// The task or contact; an oid of another kind of item shows nothing.
void ShowTask(LONG oid, Shown how);
void ShowContact(LONG oid, Shown how);
// A new appointment from `start`, `minutes` long, saved, then shown.
void CreateAppointment(DOUBLE start, LONG minutes);
// A new task due on `date`, saved, then shown.
void CreateTask(DOUBLE date);

}  // namespace pitools
