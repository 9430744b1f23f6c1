// The stand-in tools library's entry points, with Pocket Informant's names
// and argument lists. Each writes its trace line first, then does what the
// device can do in its place: items shown in the device's viewer and editor
// or made in its store, notes opened in its Notes program or deleted, and a
// few macros expanded.
#include <windows.h>

#include <string>

#include "note_files.h"
#include "pim_items.h"
#include "pitools_trace.h"
#include "power_macro.h"

namespace {

// The last expansion: the library's text, good until the next call.
std::u16string lastExpansion;

WCHAR* Expand(const char* exportName, const WCHAR* text, LONG* number, HWND window) {
    pitools::CallTrace(exportName)
        .Text(text)
        .Number(number ? *number : 0)
        .Window(window)
        .Write();
    lastExpansion = pitools::ExpandMacros(text ? std::u16string_view(text) : std::u16string_view());
    pitools::CallTrace("returns").Text(lastExpansion.c_str()).Write();
    return lastExpansion.data();
}

}  // namespace

extern "C" {

BOOL DisplayAppointmentWindowExtern(LONG oid, DOUBLE date, LONG first, LONG second) {
    pitools::CallTrace("DisplayAppointmentWindowExtern").Number(oid).Day(date).Number(first).Number(second).Write();
    pitools::ShowAppointment(oid, date, pitools::Shown::Viewer, nullptr);
    return TRUE;
}

BOOL DisplayTaskWindowExtern(LONG oid, LONG first, LONG second) {
    pitools::CallTrace("DisplayTaskWindowExtern").Number(oid).Number(first).Number(second).Write();
    pitools::ShowTask(oid, pitools::Shown::Viewer);
    return TRUE;
}

BOOL DisplayContactWindowExtern(LONG oid, LONG first, LONG second) {
    pitools::CallTrace("DisplayContactWindowExtern").Number(oid).Number(first).Number(second).Write();
    pitools::ShowContact(oid, pitools::Shown::Viewer);
    return TRUE;
}

BOOL DeleteAlarmNoteFile(const WCHAR* path) {
    pitools::CallTrace("DeleteAlarmNoteFile").Text(path).Write();
    pitools::DeleteNoteFile(path);
    return TRUE;
}

BOOL CreateAppointmentExtern(DOUBLE date, LONG trailing, LONG one) {
    pitools::CallTrace("CreateAppointmentExtern").Day(date).Number(trailing).Number(one).Write();
    pitools::CreateAppointment(date, 0);
    return TRUE;
}

BOOL CreateTaskExtern(DOUBLE date, LONG trailing, LONG one) {
    pitools::CallTrace("CreateTaskExtern").Day(date).Number(trailing).Number(one).Write();
    pitools::CreateTask(date);
    return TRUE;
}

// Alarm notes live inside Pocket Informant: the stand-in only says it was asked.
BOOL CreateAlarmNoteExtern(HWND window) {
    pitools::CallTrace("CreateAlarmNoteExtern").Window(window).Write();
    return TRUE;
}

WCHAR* PowerMacroNarrow(const WCHAR* text, LONG* number, HWND window) {
    return Expand("?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z", text, number, window);
}

WCHAR* PowerMacroWide(const WCHAR* text, LONG* number, HWND window) {
    return Expand("?PowerMacro@@YAPA_WPB_WPAJPAUHWND__@@@Z", text, number, window);
}

BOOL InitPITools(LONG value) {
    pitools::CallTrace("InitPITools").Number(value).Write();
    return TRUE;
}

BOOL UnInitPITools() {
    pitools::CallTrace("UnInitPITools").Write();
    return TRUE;
}

// `number` is the new appointment's length in minutes (none: an hour).
BOOL C_Appt(DOUBLE date, LONG number, const DOUBLE* zero, LONG one, LONG trailing) {
    pitools::CallTrace("C_Appt").Day(date).Number(number).Day(zero ? *zero : -1.0).Number(one).Number(trailing).Write();
    pitools::CreateAppointment(date, number);
    return TRUE;
}

BOOL D_Appt(LONG oid, DOUBLE date, LONG first, LONG second, HWND platformWindow) {
    pitools::CallTrace("D_Appt").Number(oid).Day(date).Number(first).Number(second).Window(platformWindow).Write();
    pitools::ShowAppointment(oid, date, pitools::Shown::Editor, platformWindow);
    return TRUE;
}

BOOL D_Task(LONG oid, LONG first, LONG second, LONG third) {
    pitools::CallTrace("D_Task").Number(oid).Number(first).Number(second).Number(third).Write();
    pitools::ShowTask(oid, pitools::Shown::Editor);
    return TRUE;
}

BOOL D_Contact(LONG oid, LONG first, LONG second, LONG third) {
    pitools::CallTrace("D_Contact").Number(oid).Number(first).Number(second).Number(third).Write();
    pitools::ShowContact(oid, pitools::Shown::Editor);
    return TRUE;
}

BOOL D_Note(const WCHAR* path) {
    pitools::CallTrace("D_Note").Text(path).Write();
    pitools::OpenNoteFile(path, nullptr);
    return TRUE;
}
}
