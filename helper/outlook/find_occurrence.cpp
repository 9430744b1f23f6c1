/*
 * Resolves an item id to the appointment a command should act on, keeping each interface it
 * obtains in the session. The item is fetched and narrowed to IAppointment, and if it recurs, the
 * answer to the question picks the occurrence or the series.
 */
#include "find_occurrence.h"

#include "occurrence_question.h"

IAppointment* FindOccurrence(OutlookSession* session, HWND window, LONG oid, DOUBLE date, int textId, int captionId) {
    IDispatch* found = NULL;
    if (FAILED(session->application->GetItemFromOid(oid, &found)) || !found) return NULL;
    // Only an appointment has occurrences, and only its operations apply.
    HRESULT result = found->QueryInterface(IID_IAppointment, (void**)&session->item);
    // The session's pointer from QueryInterface holds its own reference, so this one is given back
    // whether or not that succeeded.
    found->Release();
    if (FAILED(result) || !session->item) {
        session->item = NULL;
        return NULL;
    }
    VARIANT_BOOL recurring = VARIANT_FALSE;
    // An item that cannot tell is treated as a single one and returned without a question.
    if (FAILED(session->item->get_IsRecurring(&recurring))) recurring = VARIANT_FALSE;
    if (!recurring) return session->item;

    int answer = IDYES;
    if (textId != NO_OCCURRENCE_QUESTION) answer = AskOccurrenceQuestion(window, textId, captionId);
    if (answer == IDYES) {
        // The order matters: the pattern must exist before it can be asked for the occurrence, and
        // each is stored in the session as soon as it is obtained.
        if (SUCCEEDED(session->item->GetRecurrencePattern(&session->recurrencePattern)) && session->recurrencePattern &&
            SUCCEEDED(session->recurrencePattern->GetOccurrence(date, &session->occurrence)) && session->occurrence)
            return session->occurrence;
        MessageBox(window, TEXT("Problem finding occurrence"), TEXT("Error"), MB_OK);
        return NULL;
    }
    if (answer == IDNO) return session->item;
    return NULL;
}
