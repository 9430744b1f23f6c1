#include "search_engine.h"

#include <objbase.h>
#include <pimstore.h>

#include "../panel/search_panel.h"
#include "../resources/resource.h"
#include "../results/results_list.h"

// Texts of a run hold 255 characters and their terminator.
#define SEARCH_TEXT_SIZE 256

static const WCHAR EVERY_ITEM[] = TEXT("[Oid] <> 0 OR [Oid] = 0");

// What one run holds.
struct SearchRun {
    SearchPanel* panel;
    IPOutlookApp* application;
    WCHAR query[SEARCH_TEXT_SIZE];
    BOOL beginsWith;
    WCHAR noSubject[SEARCH_TEXT_SIZE];
    LONG contactHits;
    LONG appointmentHits;
    LONG taskHits;
};

// Copies at most 255 characters, always terminated.
static void CopyText(WCHAR* target, LPCWSTR source) {
    wcsncpy(target, source ? source : TEXT(""), SEARCH_TEXT_SIZE - 1);
    target[SEARCH_TEXT_SIZE - 1] = 0;
}

// "%s %s" cut to 255 characters.
static void JoinTexts(WCHAR* target, LPCWSTR first, LPCWSTR second) {
    WCHAR joined[SEARCH_TEXT_SIZE];
    _snwprintf(joined, SEARCH_TEXT_SIZE - 1, TEXT("%s %s"), first ? first : TEXT(""), second ? second : TEXT(""));
    joined[SEARCH_TEXT_SIZE - 1] = 0;
    CopyText(target, joined);
}

// Upper-cases both texts in place and tests the candidate against the query.
static BOOL Matches(SearchRun* run, WCHAR* candidate) {
    _wcsupr(run->query);
    _wcsupr(candidate);
    WCHAR* found = wcsstr(candidate, run->query);
    if (!found) return FALSE;
    return run->beginsWith ? found == candidate : TRUE;
}

// A store text as the run's own copy; a missing one is empty.
static void FetchText(SearchRun* run, HRESULT result, BSTR text, WCHAR* target) {
    CopyText(target, SUCCEEDED(result) ? text : NULL);
    if (text) run->application->SysFreeString(text);
}

#define FETCH(run, item, getter, target)               \
    do {                                               \
        BSTR fetched = NULL;                           \
        HRESULT result = (item)->getter(&fetched);     \
        FetchText((run), result, fetched, (target));   \
    } while (0)

static void AddHit(SearchRun* run, long oid, LPCWSTR text, ResultKind kind) {
    AddResult(&run->panel->results, (ULONG)oid, text, kind);
}

static BOOL ContactMatchesBeginsWith(SearchRun* run, IContact* contact, const ContactFieldOptions* options,
                                     WCHAR* firstName, WCHAR* lastName, WCHAR* comparison) {
    WCHAR field[SEARCH_TEXT_SIZE];
    if (options->firstName && Matches(run, firstName)) return TRUE;
    if (options->lastName && Matches(run, lastName)) return TRUE;
    if (options->firstName && options->lastName) {
        if (Matches(run, comparison)) return TRUE;
        JoinTexts(comparison, lastName, firstName);
        if (Matches(run, comparison)) return TRUE;
    }
    // Each property is fetched when its test is reached, compared only when chosen.
    FETCH(run, contact, get_MobileTelephoneNumber, field);
    if (options->mobilePhone && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_CompanyName, field);
    if (options->company && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_HomeTelephoneNumber, field);
    if (options->homePhone && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_Home2TelephoneNumber, field);
    if (options->homePhone && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_Email1Address, field);
    if (options->email && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_Email2Address, field);
    if (options->email && Matches(run, field)) return TRUE;
    FETCH(run, contact, get_Email3Address, field);
    if (options->email && Matches(run, field)) return TRUE;
    return FALSE;
}

static BOOL ContactMatchesContains(SearchRun* run, IContact* contact, const ContactFieldOptions* options,
                                   const WCHAR* firstName, const WCHAR* lastName, WCHAR* comparison) {
    if (options->firstName && options->lastName && Matches(run, comparison)) return TRUE;
    WCHAR joined[SEARCH_TEXT_SIZE];
    WCHAR field[SEARCH_TEXT_SIZE];
    joined[0] = 0;
    if (options->firstName) JoinTexts(joined, joined, firstName);
    if (options->lastName) JoinTexts(joined, joined, lastName);
    if (options->mobilePhone) {
        FETCH(run, contact, get_MobileTelephoneNumber, field);
        JoinTexts(joined, joined, field);
    }
    if (options->company) {
        FETCH(run, contact, get_CompanyName, field);
        JoinTexts(joined, joined, field);
    }
    if (options->homePhone) {
        FETCH(run, contact, get_HomeTelephoneNumber, field);
        JoinTexts(joined, joined, field);
        FETCH(run, contact, get_Home2TelephoneNumber, field);
        JoinTexts(joined, joined, field);
    }
    if (options->email) {
        FETCH(run, contact, get_Email1Address, field);
        JoinTexts(joined, joined, field);
        FETCH(run, contact, get_Email2Address, field);
        JoinTexts(joined, joined, field);
        FETCH(run, contact, get_Email3Address, field);
        JoinTexts(joined, joined, field);
    }
    return Matches(run, joined);
}

static void ExamineContact(SearchRun* run, IDispatch* item) {
    IContact* contact = NULL;
    if (FAILED(item->QueryInterface(IID_IContact, (void**)&contact)) || !contact) return;
    WCHAR firstName[SEARCH_TEXT_SIZE];
    WCHAR lastName[SEARCH_TEXT_SIZE];
    WCHAR display[SEARCH_TEXT_SIZE];
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH(run, contact, get_FirstName, firstName);
    FETCH(run, contact, get_LastName, lastName);
    JoinTexts(display, firstName, lastName);
    CopyText(comparison, display);
    const ContactFieldOptions* options = &run->panel->options;
    BOOL hit = run->beginsWith ? ContactMatchesBeginsWith(run, contact, options, firstName, lastName, comparison)
                               : ContactMatchesContains(run, contact, options, firstName, lastName, comparison);
    if (hit) {
        long oid = 0;
        contact->get_Oid(&oid);
        AddHit(run, oid, display, RESULT_CONTACT);
        run->contactHits++;
    }
    contact->Release();
}

// The subject, or "No Subject" for an empty one, as display and comparison texts.
static void SubjectTexts(SearchRun* run, WCHAR* display, WCHAR* comparison) {
    if (!display[0]) CopyText(display, run->noSubject);
    CopyText(comparison, display);
}

static void ExamineAppointment(SearchRun* run, IDispatch* item) {
    IAppointment* appointment = NULL;
    if (FAILED(item->QueryInterface(IID_IAppointment, (void**)&appointment)) || !appointment) return;
    WCHAR display[SEARCH_TEXT_SIZE];
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH(run, appointment, get_Subject, display);
    SubjectTexts(run, display, comparison);
    if (Matches(run, comparison)) {
        long oid = 0;
        appointment->get_Oid(&oid);
        DATE start = 0;
        appointment->get_Start(&start);
        WCHAR date[SEARCH_TEXT_SIZE];
        date[0] = 0;
        SYSTEMTIME calendar;
        if (VariantTimeToSystemTime(start, &calendar)) {
            if (!GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &calendar, NULL, date, 254)) date[0] = 0;
        }
        WCHAR composed[SEARCH_TEXT_SIZE];
        _snwprintf(composed, SEARCH_TEXT_SIZE - 1, TEXT("[%s] %s"), date, display);
        composed[SEARCH_TEXT_SIZE - 1] = 0;
        AddHit(run, oid, composed, RESULT_APPOINTMENT);
        run->appointmentHits++;
    }
    appointment->Release();
}

static void ExamineTask(SearchRun* run, IDispatch* item) {
    ITask* task = NULL;
    if (FAILED(item->QueryInterface(IID_ITask, (void**)&task)) || !task) return;
    WCHAR display[SEARCH_TEXT_SIZE];
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH(run, task, get_Subject, display);
    SubjectTexts(run, display, comparison);
    if (Matches(run, comparison)) {
        long oid = 0;
        task->get_Oid(&oid);
        AddHit(run, oid, display, RESULT_TASK);
        run->taskHits++;
    }
    task->Release();
}

typedef void (*ExamineItem)(SearchRun* run, IDispatch* item);

// Visits every item of one folder; a store that fails part way ends the walk.
static void WalkFolder(SearchRun* run, int folderNumber, ExamineItem examine) {
    IFolder* folder = NULL;
    if (FAILED(run->application->GetDefaultFolder(folderNumber, &folder)) || !folder) return;
    IPOutlookItemCollection* items = NULL;
    if (FAILED(folder->get_Items(&items)) || !items) {
        folder->Release();
        return;
    }
    BSTR restriction = SysAllocString(EVERY_ITEM);
    IDispatch* item = NULL;
    HRESULT result = items->Find(restriction, &item);
    while (SUCCEEDED(result) && item) {
        TickProgress(&run->panel->results);
        examine(run, item);
        item->Release();
        item = NULL;
        result = items->FindNext(&item);
    }
    if (item) item->Release();
    SysFreeString(restriction);
    items->Release();
    folder->Release();
}

int RunSearch(SearchPanel* panel) {
    SearchRun run;
    ZeroMemory(&run, sizeof(run));
    run.panel = panel;
    SendMessage(panel->queryEdit, WM_GETTEXT, SEARCH_TEXT_SIZE, (LPARAM)run.query);
    run.query[SEARCH_TEXT_SIZE - 1] = 0;
    if (!run.query[0]) {
        WCHAR caption[SEARCH_TEXT_SIZE];
        WCHAR text[SEARCH_TEXT_SIZE];
        LoadString(panel->instance, IDS_QUERY_ERROR_CAPTION, caption, SEARCH_TEXT_SIZE);
        LoadString(panel->instance, IDS_QUERY_ERROR, text, SEARCH_TEXT_SIZE);
        MessageBox(panel->panelWindow, text, caption, MB_OK);
        return 1;
    }
    LoadString(panel->instance, IDS_NO_SUBJECT, run.noSubject, SEARCH_TEXT_SIZE);
    run.beginsWith = IsBeginsWith(&panel->scope);

    BeginSearchDisplay(&panel->results);
    if (FAILED(CoInitializeEx(NULL, COINIT_MULTITHREADED))) return 0;
    if (FAILED(CoCreateInstance(CLSID_Application, NULL, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                (void**)&run.application)) ||
        !run.application)
        return 0;
    if (FAILED(run.application->Logon(0))) {
        run.application->Release();
        return 0;
    }
    if (IsContactsChecked(&panel->scope)) WalkFolder(&run, olFolderContacts, ExamineContact);
    if (IsCalendarChecked(&panel->scope)) WalkFolder(&run, olFolderCalendar, ExamineAppointment);
    if (IsTasksChecked(&panel->scope)) WalkFolder(&run, olFolderTasks, ExamineTask);
    run.application->Logoff();
    run.application->Release();
    return ShowSummary(&panel->results, run.contactHits, run.appointmentHits, run.taskHits);
}
