// Finding Pocket Informant's tools library and its entry points.
#include "pi_tools_table.h"

#include <string.h>

#include "../outlook/registry_string.h"
#include "../text/helper_string.h"

// The first decorated name is preferred; the second is the same function
// from a build with a native wide character type.
static const WCHAR POWER_MACRO_NAME[] = TEXT("?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z");
static const WCHAR POWER_MACRO_WIDE_NAME[] = TEXT("?PowerMacro@@YAPA_WPB_WPAJPAUHWND__@@@Z");

// The path of the tools library from the registry; the key is only read.
static void ReadToolsPath(HelperString* path) {
    HKEY key = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, PI_TOOLS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) key = NULL;
    ReadRegistryString(PI_TOOLS_VALUE, path, PI_TOOLS_LIBRARY, key);
    if (key) RegCloseKey(key);
}

// An entry point of any shape, before it is given its own.
typedef void (*PiEntryPoint)();

static PiEntryPoint FindOptional(HMODULE module, const WCHAR* name) {
    return (PiEntryPoint)GetProcAddress(module, name);
}

// A required entry point that is missing makes the table unusable.
static PiEntryPoint FindRequired(HMODULE module, const WCHAR* name, BOOL* usable) {
    PiEntryPoint found = FindOptional(module, name);
    if (!found) *usable = FALSE;
    return found;
}

PiToolsTable* LoadPiTools(PiToolsTable* table, BOOL* usable) {
    *usable = TRUE;
    memset(table, 0, sizeof(*table));
    HelperString path;
    ReadToolsPath(&path);
    table->module = LoadLibrary(Text(&path));
    if (!table->module) table->module = LoadLibrary(PI_TOOLS_LIBRARY);
    if (!table->module) table->module = LoadLibrary(PI_TOOLS_OLD_LIBRARY);
    if (!table->module) {
        *usable = FALSE;
        return table;
    }
    HMODULE module = table->module;
    // The lookups go on after a missing one, in this order.
    table->DisplayAppointmentWindowExtern =
        (DisplayAppointmentWindowExternCall)FindRequired(module, TEXT("DisplayAppointmentWindowExtern"), usable);
    table->DisplayTaskWindowExtern =
        (DisplayItemWindowExternCall)FindRequired(module, TEXT("DisplayTaskWindowExtern"), usable);
    table->DisplayContactWindowExtern =
        (DisplayItemWindowExternCall)FindRequired(module, TEXT("DisplayContactWindowExtern"), usable);
    table->CreateAppointmentExtern = (CreateItemExternCall)FindRequired(module, TEXT("CreateAppointmentExtern"), usable);
    table->CreateTaskExtern = (CreateItemExternCall)FindRequired(module, TEXT("CreateTaskExtern"), usable);
    table->CreateAlarmNoteExtern =
        (CreateAlarmNoteExternCall)FindRequired(module, TEXT("CreateAlarmNoteExtern"), usable);
    table->DeleteAlarmNoteFile = (DeleteAlarmNoteFileCall)FindRequired(module, TEXT("DeleteAlarmNoteFile"), usable);
    table->PowerMacro = (PowerMacroCall)FindOptional(module, POWER_MACRO_NAME);
    if (!table->PowerMacro) table->PowerMacro = (PowerMacroCall)FindOptional(module, POWER_MACRO_WIDE_NAME);
    table->InitPITools = (InitPIToolsCall)FindOptional(module, TEXT("InitPITools"));
    table->UnInitPITools = (UnInitPIToolsCall)FindOptional(module, TEXT("UnInitPITools"));
    table->C_Appt = (CAppointmentCall)FindOptional(module, TEXT("C_Appt"));
    table->D_Appt = (DAppointmentCall)FindOptional(module, TEXT("D_Appt"));
    table->D_Task = (DItemCall)FindOptional(module, TEXT("D_Task"));
    table->D_Contact = (DItemCall)FindOptional(module, TEXT("D_Contact"));
    table->D_Note = (DNoteCall)FindOptional(module, TEXT("D_Note"));
    return table;
}

void UnloadPiTools(PiToolsTable* table) {
    if (table->module) FreeLibrary(table->module);
    memset(table, 0, sizeof(*table));
}
