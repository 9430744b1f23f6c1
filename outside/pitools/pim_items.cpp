/*
 * Shows and creates Pocket Outlook items through COM, with a fresh session for each call. Each
 * public function first declares a StoreSession, which starts COM and logs on, then gets its item
 * from it and either hands the item to Show or fills, saves and displays it. Items are declared
 * after the session, so they are released before it logs off and ends COM. The public functions
 * return nothing, so a caller is not told when a step fails.
 */
#include "pim_items.h"

#include <objbase.h>
#include <pimstore.h>

#include <memory>

#include "com/automation_date.h"

namespace pitools {
namespace {

// unique_ptr does not call its deleter for a null pointer, so no check is needed here.
struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using Held = std::unique_ptr<Interface, Releaser>;

// A logged-on store for one call, with COM started for it (and ended after).
class StoreSession {
public:
    explicit StoreSession(HWND parent) {
        // S_FALSE, for COM already started on this thread, counts as success and needs its own
        // CoUninitialize; a failed start must not be balanced by one.
        comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, 0));
        IPOutlookApp* application = nullptr;
        if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                    reinterpret_cast<void**>(&application))))
            return;
        application_.reset(application);
        // A refused logon drops the application at once, so the destructor skips Logoff and Item
        // and NewItem give none.
        if (FAILED(application_->Logon(long(reinterpret_cast<LONG_PTR>(parent))))) application_.reset();
    }
    ~StoreSession() {
        if (application_) application_->Logoff();
        // Released by hand, because the member's own destructor would run only after
        // CoUninitialize.
        application_.reset();
        if (comStarted_) CoUninitialize();
    }
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    // The item as `Interface`; none when missing or of another kind.
    template <typename Interface>
    Held<Interface> Item(LONG oid, REFIID iid) {
        IDispatch* found = nullptr;
        if (!application_ || FAILED(application_->GetItemFromOid(oid, &found)) || !found) return nullptr;
        Held<IDispatch> item(found);
        Interface* wanted = nullptr;
        // The wanted interface carries its own reference, so `item` can release the first one on
        // return.
        if (FAILED(item->QueryInterface(iid, reinterpret_cast<void**>(&wanted)))) return nullptr;
        return Held<Interface>(wanted);
    }
    template <typename Interface>
    Held<Interface> NewItem(int kind, REFIID iid) {
        IDispatch* created = nullptr;
        if (!application_ || FAILED(application_->CreateItem(kind, &created)) || !created) return nullptr;
        Held<IDispatch> item(created);
        Interface* wanted = nullptr;
        if (FAILED(item->QueryInterface(iid, reinterpret_cast<void**>(&wanted)))) return nullptr;
        return Held<Interface>(wanted);
    }

private:
    bool comStarted_ = false;
    Held<IPOutlookApp> application_;
};

// Borrows `item` and leaves the caller's reference alone. Only the editor is given the parent
// window.
void Show(IUnknown* item, Shown how, HWND parent) {
    IItem* shown = nullptr;
    if (FAILED(item->QueryInterface(IID_IItem, reinterpret_cast<void**>(&shown)))) return;
    Held<IItem> held(shown);
    if (how == Shown::Editor)
        held->Edit(parent);
    else
        held->Display();
}

void SetSubject(IAppointment* appointment, const WCHAR* subject) {
    BSTR text = SysAllocString(subject);
    appointment->put_Subject(text);
    SysFreeString(text);
}

void SetSubject(ITask* task, const WCHAR* subject) {
    BSTR text = SysAllocString(subject);
    task->put_Subject(text);
    SysFreeString(text);
}

constexpr LONG kDefaultMinutes = 60;
constexpr double kMinutesPerDay = 1440.0;

}  // namespace

void ShowAppointment(LONG oid, DOUBLE date, Shown how, HWND parent) {
    StoreSession store(parent);
    Held<IAppointment> appointment = store.Item<IAppointment>(oid, IID_IAppointment);
    if (!appointment) return;
    VARIANT_BOOL recurring = 0;
    // A failed step in here, not only a date without an occurrence, falls through to showing the
    // appointment itself.
    if (SUCCEEDED(appointment->get_IsRecurring(&recurring)) && recurring) {
        IRecurrencePattern* pattern = nullptr;
        if (SUCCEEDED(appointment->GetRecurrencePattern(&pattern)) && pattern) {
            Held<IRecurrencePattern> heldPattern(pattern);
            IAppointment* occurrence = nullptr;
            if (SUCCEEDED(heldPattern->GetOccurrence(date, &occurrence)) && occurrence) {
                Held<IAppointment> heldOccurrence(occurrence);
                Show(heldOccurrence.get(), how, parent);
                return;
            }
        }
    }
    Show(appointment.get(), how, parent);
}

void ShowTask(LONG oid, Shown how) {
    StoreSession store(nullptr);
    if (Held<ITask> task = store.Item<ITask>(oid, IID_ITask)) Show(task.get(), how, nullptr);
}

void ShowContact(LONG oid, Shown how) {
    StoreSession store(nullptr);
    if (Held<IContact> contact = store.Item<IContact>(oid, IID_IContact)) Show(contact.get(), how, nullptr);
}

// A date the store refuses (outside the dates it keeps) makes nothing: the
// item is neither saved nor shown.
void CreateAppointment(DOUBLE start, LONG minutes) {
    StoreSession store(nullptr);
    Held<IAppointment> appointment = store.NewItem<IAppointment>(olAppointmentItem, IID_IAppointment);
    if (!appointment) return;
    SetSubject(appointment.get(), u"New appointment");
    // In days: 90 minutes give 90 / 1440 = 0.0625, and zero or less gives 60 / 1440, about 0.0417.
    const double length = (minutes > 0 ? minutes : kDefaultMinutes) / kMinutesPerDay;
    // Plain addition would go wrong for negative automation dates, whose fraction still counts
    // forward from midnight: -1.25 is 06:00, and adding 0.25 would give -1.0, midnight, instead of
    // -1.5, noon.
    const double end = ppc::com::DateOfElapsedDays(ppc::com::ElapsedDays(start) + length);
    // The chain stops at the first failure, so Save runs only once both dates are accepted.
    if (FAILED(appointment->put_Start(start)) || FAILED(appointment->put_End(end)) || FAILED(appointment->Save())) {
        return;
    }
    appointment->Display();
}

void CreateTask(DOUBLE date) {
    StoreSession store(nullptr);
    Held<ITask> task = store.NewItem<ITask>(olTaskItem, IID_ITask);
    if (!task) return;
    SetSubject(task.get(), u"New task");
    // As with appointments, a refused date returns before Save and the new item is just released.
    if (FAILED(task->put_DueDate(date)) || FAILED(task->Save())) return;
    task->Display();
}

}  // namespace pitools
