// Expanding an appointment's or a task's subject with Pocket Informant's
// PowerMacro, then opening the item in Pocket Informant's editor.
#include "pi_tools.h"

#include "../outlook/outlook_session.h"
#include "../text/helper_string.h"
#include "pi_tools_table.h"
#include "platform_window.h"

// The item whose subject is expanded: one of the two, or neither when the
// store has no such item of that kind.
struct SubjectItem {
    IAppointment* appointment;
    ITask* task;
};

static void FetchSubjectItem(OutlookSession* session, LONG oid, BOOL isTask, SubjectItem* item) {
    item->appointment = NULL;
    item->task = NULL;
    IDispatch* found = NULL;
    if (FAILED(session->application->GetItemFromOid(oid, &found)) || !found) return;
    // An item of the other kind is left alone.
    if (isTask) {
        if (FAILED(found->QueryInterface(IID_ITask, (void**)&item->task))) item->task = NULL;
    } else {
        if (FAILED(found->QueryInterface(IID_IAppointment, (void**)&item->appointment))) item->appointment = NULL;
    }
    found->Release();
}

static BOOL HasItem(const SubjectItem* item) { return item->appointment || item->task; }

// The item's subject into `subject`; it stays empty when it cannot be read.
static void ReadSubject(OutlookSession* session, const SubjectItem* item, HelperString* subject) {
    BSTR text = NULL;
    HRESULT result = E_FAIL;
    if (item->appointment) result = item->appointment->get_Subject(&text);
    if (item->task) result = item->task->get_Subject(&text);
    if (SUCCEEDED(result) && text) {
        Assign(subject, text);
        session->application->SysFreeString(text);
    }
}

static void WriteSubjectAndSave(const SubjectItem* item, const WCHAR* subject) {
    BSTR text = SysAllocString(subject);
    if (item->appointment) {
        item->appointment->put_Subject(text);
        item->appointment->Save();
    }
    if (item->task) {
        item->task->put_Subject(text);
        item->task->Save();
    }
    SysFreeString(text);
}

static void ReleaseSubjectItem(SubjectItem* item) {
    if (item->appointment) item->appointment->Release();
    if (item->task) item->task->Release();
    item->appointment = NULL;
    item->task = NULL;
}

// Runs PowerMacro over the subject and writes what it gives back into the
// item, saved even when nothing changed. A library that gives no text (or
// one too long to hold) leaves the item as it was: its subject is not
// overwritten with nothing.
static void ExpandSubject(const PiToolsTable* table, const HelperString* subject, const SubjectItem* item, HWND window) {
    if (table->InitPITools) table->InitPITools(0);
    LONG number = 0;
    const WCHAR* returned = table->PowerMacro(Text(subject), &number, window);
    BOOL expandedRead = returned && wcslen(returned) <= HELPER_STRING_MAX_LENGTH;
    HelperString expanded;
    // Copied at once: the text belongs to the library.
    if (expandedRead) Assign(&expanded, returned);
    if (table->UnInitPITools) table->UnInitPITools();
    if (expandedRead && HasItem(item)) WriteSubjectAndSave(item, Text(&expanded));
}

// The store is opened before the library is loaded and closed before the
// editor is asked for, and the library is unloaded last.
static BOOL ExpandThenEdit(LONG oid, DOUBLE date, HWND window, BOOL isTask) {
    HelperString subject;
    OutlookSession* session = NewOutlookSession();
    if (!session) return FALSE;
    if (!OpenOutlookSession(session, window)) {
        CloseOutlookSession(session);
        return FALSE;
    }
    SubjectItem item;
    FetchSubjectItem(session, oid, isTask, &item);
    ReadSubject(session, &item, &subject);
    PiToolsTable table;
    BOOL usable;
    LoadPiTools(&table, &usable);
    if (!usable) {
        ReleaseSubjectItem(&item);
        CloseOutlookSession(session);
        UnloadPiTools(&table);
        return FALSE;
    }
    if (table.PowerMacro) ExpandSubject(&table, &subject, &item, window);
    ReleaseSubjectItem(&item);
    CloseOutlookSession(session);
    if (isTask) {
        if (table.D_Task) table.D_Task(oid, 0, 0, 0);
    } else {
        if (table.D_Appt) table.D_Appt(oid, date, 0, 0, PlatformWindowValue());
    }
    UnloadPiTools(&table);
    return TRUE;
}

BOOL PiExpandAppointment(LONG oid, DOUBLE date, HWND window) { return ExpandThenEdit(oid, date, window, FALSE); }

BOOL PiExpandTask(LONG oid, HWND window) { return ExpandThenEdit(oid, 0.0, window, TRUE); }
