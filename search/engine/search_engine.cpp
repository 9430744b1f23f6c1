/*
 * Runs one search from the panel's controls to the results list. RunSearch reads the query, scope
 * and field options into a SearchRun, opens a logged-on store session and starts the walk. The
 * walk calls back into TickItem for progress and AddHit for matches, each getting the SearchRun as
 * its context. AddHit draws the entry and raises the count for its kind, and those counts feed the
 * closing summary.
 */
#include "search_engine.h"

#include <objbase.h>
#include <pimstore.h>

#include "../panel/search_panel.h"
#include "../resources/resource.h"
#include "../results/results_list.h"
#include "item_matching.h"

// What one run holds beside the walk's request.
struct SearchRun {
    SearchPanel* panel;
    MatchRequest request;
    LONG contactHits;
    LONG appointmentHits;
    LONG taskHits;
};

static void TickItem(void* context) {
    SearchRun* run = (SearchRun*)context;
    TickProgress(&run->panel->results);
}

// Draws one hit at once; an appointment shows its start's short date first.
static void AddHit(void* context, const MatchedItem* hit) {
    SearchRun* run = (SearchRun*)context;
    if (hit->kind != RESULT_APPOINTMENT) {
        AddResult(&run->panel->results, hit->oid, hit->text, hit->kind);
        // Appointments have gone the other way, so whatever is not a contact here is a task.
        if (hit->kind == RESULT_CONTACT) run->contactHits++;
        else run->taskHits++;
        return;
    }
    WCHAR date[SEARCH_TEXT_SIZE];
    date[0] = 0;
    SYSTEMTIME calendar;
    if (VariantTimeToSystemTime(hit->start, &calendar)) {
        // A start that cannot be converted or formatted leaves the date empty, and the entry reads
        // "[] Dentist".
        if (!GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &calendar, NULL, date, 254)) date[0] = 0;
    }
    WCHAR composed[SEARCH_TEXT_SIZE];
    _snwprintf(composed, SEARCH_TEXT_SIZE - 1, TEXT("[%s] %s"), date, hit->text);
    composed[SEARCH_TEXT_SIZE - 1] = 0;
    AddResult(&run->panel->results, hit->oid, composed, RESULT_APPOINTMENT);
    run->appointmentHits++;
}

// Returns 1 for an empty query, 0 when the store cannot be opened, and otherwise what ShowSummary
// returns.
int RunSearch(SearchPanel* panel) {
    SearchRun run;
    // Starts the three counts at 0 and the application pointer at NULL, which the check after
    // CoCreateInstance looks at.
    ZeroMemory(&run, sizeof(run));
    run.panel = panel;
    MatchRequest* request = &run.request;
    SendMessage(panel->queryEdit, WM_GETTEXT, SEARCH_TEXT_SIZE, (LPARAM)request->query);
    request->query[SEARCH_TEXT_SIZE - 1] = 0;
    // An empty text is found at the start of every candidate, so it would match everything; it is
    // refused before the display or the store is touched.
    if (!request->query[0]) {
        WCHAR caption[SEARCH_TEXT_SIZE];
        WCHAR text[SEARCH_TEXT_SIZE];
        LoadString(panel->instance, IDS_QUERY_ERROR_CAPTION, caption, SEARCH_TEXT_SIZE);
        LoadString(panel->instance, IDS_QUERY_ERROR, text, SEARCH_TEXT_SIZE);
        MessageBox(panel->panelWindow, text, caption, MB_OK);
        return 1;
    }
    LoadString(panel->instance, IDS_NO_SUBJECT, request->noSubject, SEARCH_TEXT_SIZE);
    request->beginsWith = IsBeginsWith(&panel->scope);
    // Points into the panel instead of copying, so the panel must outlive the walk.
    request->options = &panel->options;

    BeginSearchDisplay(&panel->results);
    if (FAILED(CoInitializeEx(NULL, COINIT_MULTITHREADED))) return 0;
    if (FAILED(CoCreateInstance(CLSID_Application, NULL, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                (void**)&request->application)) ||
        !request->application)
        return 0;
    if (FAILED(request->application->Logon(0))) {
        request->application->Release();
        return 0;
    }
    // The three switches share one type, so the compiler will not notice a swap: contacts,
    // calendar, tasks.
    WalkMatches(request, IsContactsChecked(&panel->scope), IsCalendarChecked(&panel->scope),
                IsTasksChecked(&panel->scope), TickItem, AddHit, &run);
    request->application->Logoff();
    request->application->Release();
    return ShowSummary(&panel->results, run.contactHits, run.appointmentHits, run.taskHits);
}
