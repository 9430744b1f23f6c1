/*
 * Opens a PIM item from its identifier alone. The three public calls differ only in the folder;
 * the shared helper logs on to the Outlook store, takes the folder's items, finds the one with
 * that identifier, displays it and then releases what it took. COM must already be initialised on
 * the calling thread.
 */
#include "open_item.h"

#include <objbase.h>
#include <pimstore.h>

// "[Oid] = 4294967295" is the longest restriction: 18 characters.
#define RESTRICTION_SIZE 32

// Finds the item with this identifier in one folder and shows it in the
// platform's viewer. 1 when the store was reached, 0 when it was not.
static int OpenItemByOid(ULONG oid, int folderNumber) {
    IPOutlookApp* application = NULL;
    if (FAILED(CoCreateInstance(CLSID_Application, NULL, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, (void**)&application)) ||
        !application)
        return 0;
    if (FAILED(application->Logon(0))) {
        // Logoff belongs to a successful Logon, so this path only releases.
        application->Release();
        return 0;
    }
    IFolder* folder = NULL;
    IPOutlookItemCollection* items = NULL;
    if (SUCCEEDED(application->GetDefaultFolder(folderNumber, &folder)) && folder &&
        SUCCEEDED(folder->get_Items(&items)) && items) {
        WCHAR text[RESTRICTION_SIZE];
        // %lu keeps identifiers above 2147483647 from turning into negative numbers.
        _snwprintf(text, RESTRICTION_SIZE - 1, TEXT("[Oid] = %lu"), (unsigned long)oid);
        text[RESTRICTION_SIZE - 1] = 0;
        BSTR restriction = SysAllocString(text);
        IDispatch* item = NULL;
        // A search without a match may succeed and give a null item, so both are tested; the
        // result is still 1.
        if (SUCCEEDED(items->Find(restriction, &item)) && item) {
            IItem* shown = NULL;
            if (SUCCEEDED(item->QueryInterface(IID_IItem, (void**)&shown)) && shown) {
                shown->Display();
                shown->Release();
            }
            item->Release();
        }
        SysFreeString(restriction);
    }
    if (folder) folder->Release();
    if (items) items->Release();
    application->Logoff();
    application->Release();
    return 1;
}

int OpenContactByOid(ULONG oid) { return OpenItemByOid(oid, olFolderContacts); }
int OpenAppointmentByOid(ULONG oid) { return OpenItemByOid(oid, olFolderCalendar); }
int OpenTaskByOid(ULONG oid) { return OpenItemByOid(oid, olFolderTasks); }
