// Whether the store's items match a query, decided as the search program
// decides it: the walk over the chosen folders and the test of each item.
// The search run draws the hits; the pim tool prints them.
#pragma once

#include <windows.h>
#include <pimstore.h>

#include "../panel/contact_field_options.h"
#include "../results/result_entry.h"

// Texts of a run hold 255 characters and their terminator.
#define SEARCH_TEXT_SIZE 256

// What one walk compares.
struct MatchRequest {
    IPOutlookApp* application;  // logged on; frees the store's texts
    WCHAR query[SEARCH_TEXT_SIZE];
    BOOL queryUppercased;  // the query is upper-cased in place at the first test
    BOOL beginsWith;
    WCHAR noSubject[SEARCH_TEXT_SIZE];  // what an empty subject reads as
    const ContactFieldOptions* options;
};

// One hit: a contact's "first last", or a subject ("No Subject" when empty),
// and an appointment's start.
struct MatchedItem {
    ResultKind kind;
    ULONG oid;
    WCHAR text[SEARCH_TEXT_SIZE];
    DATE start;
};

typedef void (*MatchVisit)(void* context);
typedef void (*MatchHit)(void* context, const MatchedItem* hit);

// Walks contacts, calendar and tasks in that order, those chosen; `visit`
// is called for each item before its test, `hit` for each match.
void WalkMatches(MatchRequest* request, BOOL contacts, BOOL calendar, BOOL tasks, MatchVisit visit, MatchHit hit,
                 void* context);
