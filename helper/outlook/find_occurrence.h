// The appointment an Outlook command works on: the item itself, or for a
// recurring one the occurrence on the command's date or the whole series.
#pragma once

#include "outlook_session.h"

// The question's texts in the product family's language library.
#define OCCURRENCE_QUESTION_TEXT_ID 40161
#define OCCURRENCE_QUESTION_CAPTION_ID 40162
// A text id that means: take the occurrence without asking.
#define NO_OCCURRENCE_QUESTION (-1)

// Fetches the appointment `oid` into the session. A recurring one asks the
// user (unless `textId` is NO_OCCURRENCE_QUESTION, which answers Yes): Yes
// gives the occurrence on `date`, or "Problem finding occurrence" and
// nothing; No the series; Cancel nothing. What it returns belongs to the
// session. An oid of another kind of item gives nothing.
IAppointment* FindOccurrence(OutlookSession* session, HWND window, LONG oid, DOUBLE date, int textId, int captionId);
