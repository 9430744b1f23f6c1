#include "item_matching.h"

// One of the two halves holds for whatever Oid an item has, so the restriction lets every item
// through.
static const WCHAR EVERY_ITEM[] = TEXT("[Oid] <> 0 OR [Oid] = 0");

// What one walk holds.
struct MatchWalk {
    MatchRequest* request;
    MatchVisit visit;
    MatchHit hit;
    // Handed unchanged to both callbacks; the walk itself does not look inside it.
    void* context;
};

// Copies at most 255 characters, always terminated: measured first, then
// copied at once. Gives the copy's length.
static size_t CopyText(WCHAR* target, LPCWSTR source) {
    size_t length = source ? wcslen(source) : 0;
    if (length > SEARCH_TEXT_SIZE - 1) length = SEARCH_TEXT_SIZE - 1;
    if (length) memcpy(target, source, length * sizeof(WCHAR));
    target[length] = 0;
    return length;
}

// The joined text of `*length` characters replaced by itself, one blank and
// the field ("%s %s"), cut to 255 characters: the same text, built once at
// its end instead of formatted again from its start.
static void JoinField(WCHAR* joined, size_t* length, LPCWSTR field) {
    size_t end = *length;
    if (end < SEARCH_TEXT_SIZE - 1) joined[end++] = ' ';
    size_t count = wcslen(field);
    if (count > SEARCH_TEXT_SIZE - 1 - end) count = SEARCH_TEXT_SIZE - 1 - end;
    if (count) memcpy(joined + end, field, count * sizeof(WCHAR));
    end += count;
    joined[end] = 0;
    *length = end;
}

// "%s %s" cut to 255 characters; the target is neither text. Copied rather
// than formatted: the same text without parsing a format for every contact.
// Gives the text's length.
static size_t JoinTexts(WCHAR* target, LPCWSTR first, LPCWSTR second) {
    size_t length = CopyText(target, first);
    JoinField(target, &length, second ? second : TEXT(""));
    return length;
}

// Upper-cases both texts in place and tests the candidate against the query.
// The query is upper-cased at the first test only: upper-casing it again
// leaves it as it is.
static BOOL Matches(MatchRequest* run, WCHAR* candidate) {
    if (!run->queryUppercased) {
        _wcsupr(run->query);
        run->queryUppercased = TRUE;
    }
    _wcsupr(candidate);
    WCHAR* found = wcsstr(candidate, run->query);
    if (!found) return FALSE;
    return run->beginsWith ? found == candidate : TRUE;
}

// A store text as the run's own copy, at most 255 characters; a missing one
// is empty. The text knows its length, so it is copied without measuring it;
// every use of the copy ends at its first zero, as the text does. Gives the
// units copied, the zero that ends the text early included.
static size_t FetchText(MatchRequest* run, HRESULT result, BSTR text, WCHAR* target) {
    size_t length = SUCCEEDED(result) && text ? SysStringLen(text) : 0;
    if (length > SEARCH_TEXT_SIZE - 1) length = SEARCH_TEXT_SIZE - 1;
    if (length) memcpy(target, text, length * sizeof(WCHAR));
    target[length] = 0;
    if (text) run->application->SysFreeString(text);
    return length;
}

#define FETCH(run, item, getter, target)               \
    do {                                               \
        BSTR fetched = NULL;                           \
        HRESULT result = (item)->getter(&fetched);     \
        FetchText((run), result, fetched, (target));   \
    } while (0)

// A store text appended to the joined text of `*length` characters as
// JoinField appends a field: copied straight from the store's text rather
// than through a copy of its own, then ended at its first zero.
static void FetchJoined(MatchRequest* run, HRESULT result, BSTR text, WCHAR* joined, size_t* length) {
    size_t end = *length;
    if (end < SEARCH_TEXT_SIZE - 1) joined[end++] = ' ';
    size_t count = SUCCEEDED(result) && text ? SysStringLen(text) : 0;
    if (count > SEARCH_TEXT_SIZE - 1 - end) count = SEARCH_TEXT_SIZE - 1 - end;
    if (count) memcpy(joined + end, text, count * sizeof(WCHAR));
    joined[end + count] = 0;
    // An empty field (most are) has nothing to look for a zero in.
    *length = end + (count ? wcslen(joined + end) : 0);
    if (text) run->application->SysFreeString(text);
}

#define FETCH_JOINED(run, item, getter, joined, length)        \
    do {                                                       \
        BSTR fetched = NULL;                                   \
        HRESULT result = (item)->getter(&fetched);             \
        FetchJoined((run), result, fetched, (joined), (length)); \
    } while (0)

// Each chosen field is tested on its own, because a beginning must be the beginning of that field.
// The first match ends the tests and spares the remaining fetches.
static BOOL ContactMatchesBeginsWith(MatchRequest* run, IContact* contact, const ContactFieldOptions* options,
                                     WCHAR* firstName, WCHAR* lastName, WCHAR* comparison) {
    WCHAR field[SEARCH_TEXT_SIZE];
    if (options->firstName && Matches(run, firstName)) return TRUE;
    if (options->lastName && Matches(run, lastName)) return TRUE;
    // With both names chosen the full name counts in either order: "ann l" matches "ANN LEE", and
    // "lee a" matches "LEE ANN" after the second join.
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

static BOOL ContactMatchesContains(MatchRequest* run, IContact* contact, const ContactFieldOptions* options,
                                   const WCHAR* firstName, const WCHAR* lastName, WCHAR* comparison) {
    if (options->firstName && options->lastName && Matches(run, comparison)) return TRUE;
    WCHAR joined[SEARCH_TEXT_SIZE];
    size_t length = 0;
    joined[0] = 0;
    if (options->firstName) JoinField(joined, &length, firstName);
    if (options->lastName) JoinField(joined, &length, lastName);
    if (options->mobilePhone) {
        FETCH_JOINED(run, contact, get_MobileTelephoneNumber, joined, &length);
    }
    if (options->company) {
        FETCH_JOINED(run, contact, get_CompanyName, joined, &length);
    }
    if (options->homePhone) {
        FETCH_JOINED(run, contact, get_HomeTelephoneNumber, joined, &length);
        FETCH_JOINED(run, contact, get_Home2TelephoneNumber, joined, &length);
    }
    if (options->email) {
        FETCH_JOINED(run, contact, get_Email1Address, joined, &length);
        FETCH_JOINED(run, contact, get_Email2Address, joined, &length);
        FETCH_JOINED(run, contact, get_Email3Address, joined, &length);
    }
    return Matches(run, joined);
}

static void ExamineContact(MatchWalk* walk, IDispatch* item) {
    MatchRequest* run = walk->request;
    IContact* contact = NULL;
    if (FAILED(item->QueryInterface(IID_IContact, (void**)&contact)) || !contact) return;
    WCHAR firstName[SEARCH_TEXT_SIZE];
    WCHAR lastName[SEARCH_TEXT_SIZE];
    MatchedItem hit;
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH(run, contact, get_FirstName, firstName);
    FETCH(run, contact, get_LastName, lastName);
    // The joined text's length is known: copied with its terminator.
    const size_t joinedLength = JoinTexts(hit.text, firstName, lastName);
    memcpy(comparison, hit.text, (joinedLength + 1) * sizeof(WCHAR));
    const ContactFieldOptions* options = run->options;
    BOOL matched = run->beginsWith ? ContactMatchesBeginsWith(run, contact, options, firstName, lastName, comparison)
                                   : ContactMatchesContains(run, contact, options, firstName, lastName, comparison);
    if (matched) {
        long oid = 0;
        contact->get_Oid(&oid);
        hit.kind = RESULT_CONTACT;
        hit.oid = (ULONG)oid;
        hit.start = 0;
        walk->hit(walk->context, &hit);
    }
    contact->Release();
}

// The subject of `length` units (as FetchText copied it), or "No Subject"
// for an empty one, as display and comparison texts; the comparison copied
// by the length known, with its terminator.
static void SubjectTexts(MatchRequest* run, WCHAR* display, size_t length, WCHAR* comparison) {
    if (!display[0]) length = CopyText(display, run->noSubject);
    memcpy(comparison, display, (length + 1) * sizeof(WCHAR));
}

// The subject fetched into `display` and made display and comparison texts.
#define FETCH_SUBJECT(run, item, display, comparison)                                 \
    do {                                                                              \
        BSTR fetched = NULL;                                                          \
        HRESULT result = (item)->get_Subject(&fetched);                               \
        SubjectTexts((run), (display), FetchText((run), result, fetched, (display)), (comparison)); \
    } while (0)

static void ExamineAppointment(MatchWalk* walk, IDispatch* item) {
    MatchRequest* run = walk->request;
    IAppointment* appointment = NULL;
    if (FAILED(item->QueryInterface(IID_IAppointment, (void**)&appointment)) || !appointment) return;
    MatchedItem hit;
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH_SUBJECT(run, appointment, hit.text, comparison);
    if (Matches(run, comparison)) {
        long oid = 0;
        appointment->get_Oid(&oid);
        DATE start = 0;
        appointment->get_Start(&start);
        hit.kind = RESULT_APPOINTMENT;
        hit.oid = (ULONG)oid;
        hit.start = start;
        walk->hit(walk->context, &hit);
    }
    appointment->Release();
}

static void ExamineTask(MatchWalk* walk, IDispatch* item) {
    MatchRequest* run = walk->request;
    ITask* task = NULL;
    if (FAILED(item->QueryInterface(IID_ITask, (void**)&task)) || !task) return;
    MatchedItem hit;
    WCHAR comparison[SEARCH_TEXT_SIZE];
    FETCH_SUBJECT(run, task, hit.text, comparison);
    if (Matches(run, comparison)) {
        long oid = 0;
        task->get_Oid(&oid);
        hit.kind = RESULT_TASK;
        hit.oid = (ULONG)oid;
        hit.start = 0;
        walk->hit(walk->context, &hit);
    }
    task->Release();
}

typedef void (*ExamineItem)(MatchWalk* walk, IDispatch* item);

// Visits every item of one folder; a store that fails part way ends the walk.
static void WalkFolder(MatchWalk* walk, int folderNumber, ExamineItem examine) {
    IPOutlookApp* application = walk->request->application;
    IFolder* folder = NULL;
    if (FAILED(application->GetDefaultFolder(folderNumber, &folder)) || !folder) return;
    IPOutlookItemCollection* items = NULL;
    if (FAILED(folder->get_Items(&items)) || !items) {
        folder->Release();
        return;
    }
    BSTR restriction = SysAllocString(EVERY_ITEM);
    IDispatch* item = NULL;
    HRESULT result = items->Find(restriction, &item);
    while (SUCCEEDED(result) && item) {
        // Called before the kind is checked, so an item that turns out not to match or not to have
        // the expected interface still counts as visited.
        walk->visit(walk->context);
        examine(walk, item);
        item->Release();
        // Cleared so that a FindNext that sets nothing leaves NULL, not the pointer just released;
        // both the loop test and the release after the loop rely on it.
        item = NULL;
        // Continues the search that Find began on this same collection, so the collection must
        // stay alive until the loop ends.
        result = items->FindNext(&item);
    }
    if (item) item->Release();
    SysFreeString(restriction);
    items->Release();
    folder->Release();
}

// Runs to the end before returning, so callers may keep the request and context on their stack. A
// folder that cannot be opened is passed over and the next one is still walked.
void WalkMatches(MatchRequest* request, BOOL contacts, BOOL calendar, BOOL tasks, MatchVisit visit, MatchHit hit,
                 void* context) {
    MatchWalk walk;
    walk.request = request;
    walk.visit = visit;
    walk.hit = hit;
    walk.context = context;
    if (contacts) WalkFolder(&walk, olFolderContacts, ExamineContact);
    if (calendar) WalkFolder(&walk, olFolderCalendar, ExamineAppointment);
    if (tasks) WalkFolder(&walk, olFolderTasks, ExamineTask);
}
