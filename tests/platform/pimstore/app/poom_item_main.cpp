// A small program of the device that opens one item of the store as the
// programs do: "display OID" shows it in the viewer, "edit OID" opens its
// editor through the item interface; "display-post OID" and "edit-post OID"
// also post the command 105 to the open item dialog shortly after it opens,
// as another program would. "display-occurrence OID DAY" and
// "edit-occurrence OID DAY" do the same for the occurrence of a series on
// DAY (a whole day value); "display-found OID" shows the contact as a
// search of the contacts finds it. The exit code tells the result:
// 0 S_OK, 1 S_FALSE, 2 a failure.
#include <windows.h>

#include <pimstore.h>

namespace {

constexpr UINT_PTR PostTimer = 1;
constexpr WPARAM ItemDialogCommand = 105;

// Finds the item dialog (class "Dialog", parented to this window) in front
// and posts it the command, as a helper watching for it does.
LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == PostTimer) {
        KillTimer(window, PostTimer);
        HWND dialog = GetForegroundWindow();
        WCHAR className[64] = {};
        GetClassName(dialog, className, 64);
        if (dialog != nullptr && GetParent(dialog) == window && _wcsicmp(className, u"Dialog") == 0) {
            PostMessage(dialog, WM_COMMAND, ItemDialogCommand, 0);
        }
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

unsigned long ReadNumber(const WCHAR*& text) {
    unsigned long number = 0;
    while (*text >= u'0' && *text <= u'9') number = number * 10 + unsigned(*text++ - u'0');
    while (*text == u' ') ++text;
    return number;
}

// The occurrence of the series on the day, through its pattern, or none.
// The contact as Find over the contacts' folder gives it.
IDispatch* FoundContact(IPOutlookApp* application, unsigned long oid) {
    IFolder* folder = nullptr;
    IPOutlookItemCollection* items = nullptr;
    IDispatch* item = nullptr;
    if (SUCCEEDED(application->GetDefaultFolder(olFolderContacts, &folder)) && SUCCEEDED(folder->get_Items(&items))) {
        WCHAR restriction[40] = u"[Oid] = ";
        WCHAR digits[12];
        int length = 0;
        do digits[length++] = WCHAR(u'0' + oid % 10);
        while ((oid /= 10) != 0);
        int at = 8;
        while (length > 0) restriction[at++] = digits[--length];
        restriction[at] = 0;
        BSTR text = SysAllocString(restriction);
        items->Find(text, &item);
        SysFreeString(text);
    }
    if (items != nullptr) items->Release();
    if (folder != nullptr) folder->Release();
    return item;
}

IDispatch* OccurrenceOf(IDispatch* item, unsigned long day) {
    IAppointment* series = nullptr;
    IRecurrencePattern* pattern = nullptr;
    IAppointment* occurrence = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IAppointment, reinterpret_cast<void**>(&series))) &&
        SUCCEEDED(series->GetRecurrencePattern(&pattern))) {
        pattern->GetOccurrence(DATE(day), &occurrence);
    }
    if (pattern != nullptr) pattern->Release();
    if (series != nullptr) series->Release();
    return occurrence;
}

bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
    while (*prefix != 0) {
        if (*text++ != *prefix++) return false;
    }
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = MainProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"POOMITEM";
    RegisterClass(&windowClass);
    HWND window = CreateWindow(u"POOMITEM", u"POOM item", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);

    const bool edit = StartsWith(commandLine, u"edit");
    const bool post = StartsWith(commandLine, edit ? u"edit-post " : u"display-post ");
    const bool occurrence = StartsWith(commandLine, edit ? u"edit-occurrence " : u"display-occurrence ");
    const bool found = StartsWith(commandLine, u"display-found ");
    const WCHAR* number = commandLine;
    while (*number != 0 && *number != u' ') ++number;
    while (*number == u' ') ++number;
    const unsigned long oid = ReadNumber(number);
    const unsigned long day = ReadNumber(number);
    if (post) SetTimer(window, PostTimer, 300, nullptr);
    HRESULT result = E_FAIL;
    IPOutlookApp* application = nullptr;
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) &&
        SUCCEEDED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                   reinterpret_cast<void**>(&application))) &&
        SUCCEEDED(application->Logon(reinterpret_cast<long>(window)))) {
        IDispatch* item = nullptr;
        if (found) {
            item = FoundContact(application, oid);
        } else if (SUCCEEDED(application->GetItemFromOid(long(oid), &item)) && item != nullptr && occurrence) {
            IDispatch* series = item;
            item = OccurrenceOf(series, day);
            series->Release();
        }
        if (item != nullptr) {
            // The item interface has Display and Edit whatever the item's kind.
            IItem* generic = nullptr;
            if (SUCCEEDED(item->QueryInterface(IID_IItem, reinterpret_cast<void**>(&generic)))) {
                result = edit ? generic->Edit(window) : generic->Display();
                generic->Release();
            }
            item->Release();
        }
        application->Logoff();
    }
    if (application != nullptr) application->Release();
    CoUninitialize();
    DestroyWindow(window);
    return result == S_OK ? 0 : result == S_FALSE ? 1 : 2;
}
