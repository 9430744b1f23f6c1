/*
 * Carries one operation's link to the store from a zeroed heap block through COM creation and
 * logon to release. Opening may fail halfway, yet the block still has to go to
 * CloseOutlookSession, which skips null fields and frees it. The pointer is dead after that call.
 */
#include "outlook_session.h"

OutlookSession* NewOutlookSession() { return (OutlookSession*)LocalAlloc(LPTR, sizeof(OutlookSession)); }

static HRESULT CreateApplication(OutlookSession* session) {
    HRESULT result = CoCreateInstance(CLSID_Application, NULL, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                      (void**)&session->application);
    if (FAILED(result)) session->application = NULL;
    return result;
}

bool OpenOutlookSession(OutlookSession* session, HWND window) {
    session->application = NULL;
    session->item = NULL;
    session->recurrencePattern = NULL;
    session->occurrence = NULL;
    if (FAILED(CreateApplication(session)) || !session->application) {
        // COM may not be started on this thread as it should be: once more.
        CoUninitialize();
        // S_FALSE, COM already started on this thread, also passes FAILED, so only a real error
        // ends the retry.
        if (FAILED(CoInitializeEx(NULL, 0))) return false;
        if (FAILED(CreateApplication(session)) || !session->application) return false;
    }
    if (FAILED(session->application->Logon((long)(LONG_PTR)window))) {
        // Cleared here so that closing the session neither logs off nor releases the application a
        // second time.
        session->application->Release();
        session->application = NULL;
        return false;
    }
    return true;
}

void CloseOutlookSession(OutlookSession* session) {
    // Objects obtained through the application are released before its logoff.
    if (session->occurrence) session->occurrence->Release();
    session->occurrence = NULL;
    if (session->recurrencePattern) session->recurrencePattern->Release();
    session->recurrencePattern = NULL;
    if (session->item) session->item->Release();
    session->item = NULL;
    if (session->application) {
        session->application->Logoff();
        session->application->Release();
        session->application = NULL;
    }
    LocalFree(session);
}
