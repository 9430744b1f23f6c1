// The Pocket Outlook item commands: each opens its own session with the
// store, shows the item in the platform's viewer or editor, and closes it.
#include "outlook_actions.h"

#include "find_occurrence.h"
#include "item_dialog_watcher.h"
#include "outlook_session.h"

static const WCHAR NEW_APPOINTMENT_SUBJECT[] = TEXT("No Subject");

// Opens the item interface of `item` and its editor, parented to `window`.
static void EditThroughItemInterface(IDispatch* item, HWND window) {
    IItem* editable = NULL;
    if (SUCCEEDED(item->QueryInterface(IID_IItem, (void**)&editable)) && editable) {
        editable->Edit(window);
        editable->Release();
    }
}

// `object` through the interface asked for, NULL when it has none; the
// object's own reference is given up either way.
static void* AsInterface(IDispatch* object, REFIID iid) {
    void* item = NULL;
    if (FAILED(object->QueryInterface(iid, &item))) item = NULL;
    object->Release();
    return item;
}

// The item `oid` asked for as `iid`; NULL when it is missing or of another kind.
static void* FetchItem(OutlookSession* session, LONG oid, REFIID iid) {
    IDispatch* found = NULL;
    if (FAILED(session->application->GetItemFromOid(oid, &found)) || !found) return NULL;
    return AsInterface(found, iid);
}

// A new item of the kind, through the interface asked for; NULL when either fails.
static void* CreateNewItem(OutlookSession* session, int kind, REFIID iid) {
    IDispatch* created = NULL;
    if (FAILED(session->application->CreateItem(kind, &created)) || !created) return NULL;
    return AsInterface(created, iid);
}

void OutlookOpenAppointment(HWND window, LONG oid, DOUBLE date) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        IAppointment* appointment =
            FindOccurrence(session, window, oid, date, OCCURRENCE_QUESTION_TEXT_ID, OCCURRENCE_QUESTION_CAPTION_ID);
        if (appointment) appointment->Display();
    }
    CloseOutlookSession(session);
}

void OutlookEditOccurrence(HWND window, LONG oid, DOUBLE date) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        IAppointment* appointment = FindOccurrence(session, window, oid, date, NO_OCCURRENCE_QUESTION, 0);
        if (appointment) EditThroughItemInterface(appointment, window);
    }
    CloseOutlookSession(session);
}

void OutlookEditItem(HWND window, LONG oid) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        IDispatch* item = NULL;
        if (SUCCEEDED(session->application->GetItemFromOid(oid, &item)) && item) {
            EditThroughItemInterface(item, window);
            item->Release();
        }
    }
    CloseOutlookSession(session);
}

void OutlookOpenTask(HWND window, LONG oid) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        ITask* task = (ITask*)FetchItem(session, oid, IID_ITask);
        if (task) {
            task->Display();
            task->Release();
        }
    }
    CloseOutlookSession(session);
}

void OutlookOpenContact(HWND window, LONG oid) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        IContact* contact = (IContact*)FetchItem(session, oid, IID_IContact);
        if (contact) {
            contact->Display();
            contact->Release();
        }
    }
    CloseOutlookSession(session);
}

void OutlookCreateAppointment(HWND window, DOUBLE start, DOUBLE end) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        IAppointment* appointment = (IAppointment*)CreateNewItem(session, olAppointmentItem, IID_IAppointment);
        if (appointment) {
            appointment->put_Start(start);
            appointment->put_End(end);
            BSTR subject = SysAllocString(NEW_APPOINTMENT_SUBJECT);
            appointment->put_Subject(subject);
            SysFreeString(subject);
            // Saved before it is shown: it stays even when its dialog is cancelled.
            appointment->Save();
            StartItemDialogWatcher(window);
            appointment->Display();
            appointment->Release();
        }
    }
    CloseOutlookSession(session);
}

void OutlookCreateTask(HWND window, DOUBLE startDate, DOUBLE dueDate) {
    OutlookSession* session = NewOutlookSession();
    if (!session) return;
    if (OpenOutlookSession(session, window)) {
        ITask* task = (ITask*)CreateNewItem(session, olTaskItem, IID_ITask);
        if (task) {
            if (startDate != NO_DATE) task->put_StartDate(startDate);
            task->put_DueDate(dueDate);
            task->Save();
            StartItemDialogWatcher(window);
            task->Display();
            task->Release();
        }
    }
    CloseOutlookSession(session);
}
