/*
 * Keeps one item's values in a record and moves them between COM callers, the store and the
 * dialogs. A getter that needs stored columns asks Read for them first, so an item from a walk
 * that left columns out fetches its row only when it is asked for more; changes and saves need the
 * whole row. Save and the editor both end in SaveRecord, which takes a separate path for one
 * occurrence of a series and then brings the series object's own pattern up to date. A refused
 * date blocks saving and both dialogs. Walked items are recycled through one waiting slot per
 * thread.
 */
#include "pimstore/pim_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "com/automation_date.h"
#include "kernel/diagnostics.h"
#include "kernel/kept_blocks.h"
#include "kernel/trace.h"
#include "pimstore/item_dialogs.h"
#include "pimstore/store_dates.h"

namespace ppc::pimstore {
namespace {

const IID& KindInterface(ItemKind kind) {
    switch (kind) {
    case ItemKind::Appointment:
        return IID_IAppointment;
    case ItemKind::Task:
        return IID_ITask;
    case ItemKind::Contact:
        break;
    }
    return IID_IContact;
}

}  // namespace

PimItem::PimItem(std::shared_ptr<Session> session, ItemRecord record)
    : session_(std::move(session)), record_(std::move(record)) {}

PimItem::PimItem(PimItem& series, int64_t day, ItemRecord record)
    : session_(series.session_), record_(std::move(record)), occurrenceDay_(day), series_(&series) {
    // series_ is a plain pointer, so this reference is what keeps the series alive until the
    // destructor gives it back. Saving or deleting the occurrence writes into the series' record.
    series_->AddRef();
}

PimItem::PimItem(std::shared_ptr<Session> session) : session_(std::move(session)) {}

PimItem::~PimItem() {
    if (series_ != nullptr) series_->Release();
}

using KeptItems = kernel::KeptBlocks<sizeof(PimItem)>;

// The kept blocks have exactly one size, so any other size goes to the global heap. operator
// delete makes the same test, so that each block goes back to where it came from.
void* PimItem::operator new(size_t size) { return size == sizeof(PimItem) ? KeptItems::Take() : ::operator new(size); }

void PimItem::operator delete(void* block, size_t size) {
    if (size == sizeof(PimItem)) {
        KeptItems::Give(block);
    } else {
        ::operator delete(block);
    }
}

// The thread's released walked item. Trivially destructible, so that an
// item released while the thread's objects are being destroyed still finds
// it; the thread's end deletes the one that waits.
struct SpareItem {
    PimItem* waiting;
    bool closed;
    struct Release {
        ~Release();
    };
};

namespace {

thread_local SpareItem spare{};
thread_local SpareItem::Release spareRelease;

}  // namespace

SpareItem::Release::~Release() {
    // Closed before the waiting item is deleted, so that an item released later on this thread is
    // deleted by its Release rather than left in a slot that nothing empties again.
    spare.closed = true;
    delete std::exchange(spare.waiting, nullptr);
}

PimItem* PimItem::ForNextStep(const std::shared_ptr<Session>& session) {
    // Taking the item out of the slot leaves room for another to wait, so two walks on one thread
    // never read into the same object.
    PimItem* item = std::exchange(spare.waiting, nullptr);
    if (item == nullptr) {
        return new PimItem(session);
    }
    // The walk's step reads the whole record and its texts again.
    item->references_ = 1;
    item->session_ = session;
    // With demand_ empty, Read answers without looking further. MakeNext sets the columns really
    // read once the step has succeeded. walked_ needs no reset, as only walked items come to wait
    // here.
    item->read_ = EveryColumn;
    item->readFailure_ = S_OK;
    item->refusedDates_ = 0;
    return item;
}

bool PimItem::WaitForNextStep() {
    // A false answer makes Release delete the item. An occurrence must not wait, because its
    // reference on the series would be held for as long as it did.
    if (spare.closed || spare.waiting != nullptr || occurrenceDay_ || series_ != nullptr) {
        return false;
    }
    // Naming the release makes the thread destroy it when it ends.
    (void)&spareRelease;
    session_.reset();  // the store is not kept open by an item nobody holds
    demand_.reset();
    spare.waiting = this;
    return true;
}

IDispatch* PimItem::Make(std::shared_ptr<Session> session, ItemRecord record) {
    // The reference count starts at 1 and Dispatch adds nothing, so the caller takes over that
    // first reference.
    return (new PimItem(std::move(session), std::move(record)))->Dispatch();
}

// "poom EVENT KIND OID", and for an occurrence "occurrence YYYY-MM-DD" after it.
void PimItem::TraceItem(std::string_view event) const {
    std::string line = "poom " + std::string(event) + " " + std::string(KindName(record_.kind)) + " " +
                       std::to_string(record_.oid);
    if (occurrenceDay_) {
        const com::CivilDate day = com::DateOfDayNumber(*occurrenceDay_);
        char text[24];
        std::snprintf(text, sizeof text, " occurrence %04d-%02d-%02d", day.year, day.month, day.day);
        line += text;
    }
    kernel::Trace(line);
}

HRESULT PimItem::MakeNext(const std::shared_ptr<Session>& session, ItemWalk& walk, IDispatch** item) {
    *item = nullptr;
    // Reading into the new object's own record saves moving a whole record
    // (fifteen strings) per item.
    PimItem* object = ForNextStep(session);
    // Set before the step, so that the Release after the walk's end or a failed read can put the
    // object back to wait instead of freeing it.
    object->walked_ = true;
    const HRESULT result = walk.Next(object->record_, object->rowTexts_);
    if (result != S_OK) {
        object->Release();
        return result;
    }
    object->read_ = walk.Selected();
    // An item whose walk read every column gets no demand, and each later Read then returns at
    // once.
    if (object->read_ != EveryColumn) {
        object->demand_ = walk.Demand();
    }
    *item = object->Dispatch();
    return S_OK;
}

HRESULT PimItem::ReadWhole() {
    // A failure is remembered and given again without another try at the store. Only Read calls
    // this, after checking that demand_ is there.
    if (FAILED(readFailure_)) {
        return readFailure_;
    }
    readFailure_ = demand_->FetchWhole(record_.oid, record_, rowTexts_);
    if (SUCCEEDED(readFailure_)) {
        read_ = EveryColumn;
    }
    return readFailure_;
}

ItemRecord& PimItem::Record() {
    Read(EveryColumn);  // a failure leaves read_ short, which refuses a save
    // The text getters prefer rowTexts_ while it holds anything, so whoever changes or copies
    // record_'s texts has to come through here first.
    if (rowTexts_.Holds()) {
        rowTexts_.MoveInto(record_);
    }
    return record_;
}

ItemRecord PimItem::Shown() {
    ItemRecord shown = Record();
    ItemRecord stored;
    // The properties are added to the copy alone, and record_ stays as it was. An item with oid 0
    // was never saved and has no row to read. If the read fails, the contact is shown without them
    // and no error is given.
    if (shown.kind == ItemKind::Contact && !shown.keptProperties && shown.oid != 0 &&
        session_->store->Read(shown.oid, stored) == S_OK) {
        shown.keptProperties = std::move(stored.keptProperties);
    }
    return shown;
}

IDispatch* PimItem::Dispatch() {
    // Each interface brings its own IDispatch base, so the cast has to name one of them. The kind
    // decides which, and it must not change during the object's life, or callers would see the
    // object's identity change.
    switch (record_.kind) {
    case ItemKind::Appointment:
        return static_cast<IAppointment*>(this);
    case ItemKind::Task:
        return static_cast<ITask*>(this);
    case ItemKind::Contact:
        break;
    }
    return static_cast<IContact*>(this);
}

HRESULT PimItem::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IUnknown and IDispatch get the same pointer as the kind's own interface, since COM tells
    // objects apart by comparing their IUnknown pointers. IItem is a separate base with a pointer
    // of its own.
    if (IsEqualIID(iid, IID_IItem)) {
        *object = static_cast<IItem*>(this);
    } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
               IsEqualIID(iid, KindInterface(record_.kind))) {
        *object = Dispatch();
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG PimItem::AddRef() { return ++references_; }

ULONG PimItem::Release() {
    // The count is kept in a local because the object may be deleted, or already waiting for
    // another walk, by the time it is returned.
    const ULONG left = --references_;
    if (left == 0 && !(walked_ && WaitForNextStep())) {
        delete this;
    }
    return left;
}

HRESULT PimItem::GetText(TextField field, BSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT read = Read(TextColumn(field)); FAILED(read)) {
        *value = nullptr;
        return read;
    }
    // The length is passed explicitly, so an empty text still gives an allocated, empty BSTR, and
    // a null result means that memory ran out.
    const std::u16string_view text = rowTexts_.Holds() ? rowTexts_.Text(field) : record_.Text(field);
    *value = SysAllocStringLen(text.data(), UINT(text.size()));
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PimItem::PutText(TextField field, BSTR value) {
    if (occurrenceDay_ && field == TextField::Categories) {
        // One occurrence cannot have categories of its own: the change
        // would be kept nowhere, so it fails rather than seem to succeed.
        return E_INVALIDARG;
    }
    // The row is read whole before the change, because a later ReadWhole takes record_ as its
    // target and could overwrite it. The text is then set through Record(), which first moves the
    // walked texts into record_; set there directly, it would be hidden behind rowTexts_.
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    // Texts end at their first zero: the store keeps no embedded zeros.
    Record().Text(field) = value != nullptr ? std::u16string(value) : std::u16string();
    return S_OK;
}

HRESULT PimItem::GetDate(const std::optional<double>& date, DATE* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    // `date` refers to a field of record_, so this read can still fill it before it is looked at
    // below. On failure the caller's value is left untouched.
    if (const HRESULT read = Read(TimeColumns); FAILED(read)) {
        return read;
    }
    *value = date.value_or(POOM_NO_DATE);
    return S_OK;
}

HRESULT PimItem::PutDate(std::optional<double>& date, RefusedDate which, DATE value, bool noDateAllowed) {
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    // Where no date is not allowed, POOM_NO_DATE goes on to the IsStoreDate test like any other
    // value.
    if (value == POOM_NO_DATE && noDateAllowed) {
        date.reset();
    } else if (IsStoreDate(value)) {
        date = value;
    } else {
        // The record keeps its former date, and only the mark tells that the put failed. With
        // start and due both refused the marks are 1 | 4 = 5; a good due date then clears the 4,
        // and the remaining 1 still blocks the save.
        MarkRefused(which, true);
        return E_INVALIDARG;
    }
    MarkRefused(which, false);
    return S_OK;
}

HRESULT PimItem::get_Complete(VARIANT_BOOL* complete) {
    if (complete == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT read = Read(TimeColumns); FAILED(read)) {
        return read;
    }
    *complete = record_.complete ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::put_Complete(VARIANT_BOOL complete) {
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    // Any nonzero value counts as true, not just VARIANT_TRUE, which is -1.
    record_.complete = complete != VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::get_ReminderSet(VARIANT_BOOL* set) {
    if (set == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT read = Read(ReminderColumns); FAILED(read)) {
        return read;
    }
    *set = record_.reminderSet ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::put_ReminderSet(VARIANT_BOOL set) {
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    record_.reminderSet = set != VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::get_ReminderMinutesBeforeStart(long* minutes) {
    if (minutes == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT read = Read(ReminderColumns); FAILED(read)) {
        return read;
    }
    *minutes = record_.reminderMinutes;
    return S_OK;
}

HRESULT PimItem::put_ReminderMinutesBeforeStart(long minutes) {
    // Checked before the read, so that a value out of range neither touches the record nor costs a
    // trip to the store.
    if (minutes < 0 || minutes > MostReminderMinutes) {
        return E_INVALIDARG;
    }
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    record_.reminderMinutes = int32_t(minutes);
    return S_OK;
}

HRESULT PimItem::get_IsRecurring(VARIANT_BOOL* recurring) {
    if (recurring == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT read = Read(RecurrenceColumns); FAILED(read)) {
        return read;
    }
    *recurring = record_.recurrence ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::GetRecurrencePattern(IRecurrencePattern** pattern) {
    if (pattern == nullptr) {
        return E_POINTER;
    }
    *pattern = nullptr;
    if (record_.kind != ItemKind::Appointment) {
        return E_NOINTERFACE;
    }
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    *pattern = MakeRecurrencePattern(*this);
    return S_OK;
}

HRESULT PimItem::ClearRecurrencePattern() {
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    record_.recurrence.reset();
    // The refused dates belonged to the pattern that is now gone. Left marked, they would block
    // every save, with no pattern left to correct them on.
    MarkRefused(RefusedPatternStart | RefusedPatternEnd, false);
    return S_OK;
}

HRESULT PimItem::get_Oid(long* oid) {
    if (oid == nullptr) {
        return E_POINTER;
    }
    *oid = long(record_.oid);  // zero-extended: a host long holds every oid
    return S_OK;
}

HWND PimItem::ParentWindow(HWND given) const {
    if (given != nullptr) {
        return given;
    }
    if (session_->parent != nullptr) {
        return session_->parent;
    }
    return GetActiveWindow();
}

HRESULT PimItem::SaveRecord() {
    if (!session_->store) {
        return E_UNEXPECTED;  // logged off
    }
    // Comes before the occurrence branch, so that a refused date stops the save of a single
    // occurrence as well.
    if (refusedDates_ != 0) {
        return E_POOM_DATERANGE;
    }
    // A record that holds only some columns would write the others empty.
    if (const HRESULT read = Read(EveryColumn); FAILED(read)) {
        return read;
    }
    if (occurrenceDay_) {
        return SaveOccurrence();
    }
    const HRESULT result = session_->store->Save(Record());
    if (SUCCEEDED(result)) {
        TraceItem("save");
    }
    return result;
}

HRESULT PimItem::SaveOccurrence() {
    if (record_.oid == 0) {
        return E_POOM_NOOCCURRENCE;  // the series was never saved: no occurrence of it is stored
    }
    std::optional<OccurrenceException> kept;
    const HRESULT result = session_->store->SaveOccurrence(record_.oid, *occurrenceDay_, Record(), &kept);
    if (FAILED(result)) {
        return result;
    }
    TraceItem("save");
    // The series object shows the change too, for as long as it lives.
    if (auto& pattern = series_->Record().recurrence) {
        auto& exceptions = pattern->exceptions;
        // The day's former exception goes first, so that a day never has two. The new one is put
        // before the first later day, which keeps the list in day order: with exceptions on days
        // 10 and 20, one for day 15 lands between them. If the store hands back none, the day
        // simply follows the pattern again.
        std::erase_if(exceptions, [&](const OccurrenceException& exception) {
            return exception.originalDay == *occurrenceDay_;
        });
        if (kept) {
            const auto at = std::find_if(exceptions.begin(), exceptions.end(), [&](const OccurrenceException& exception) {
                return exception.originalDay > *occurrenceDay_;
            });
            exceptions.insert(at, *kept);
        }
    }
    return S_OK;
}

HRESULT PimItem::DeleteOccurrence() {
    if (record_.oid == 0) {
        return E_POOM_NOOCCURRENCE;
    }
    const HRESULT result = session_->store->DeleteOccurrence(record_.oid, *occurrenceDay_);
    if (FAILED(result)) {
        return result;
    }
    TraceItem("delete");
    // The series object knows the day is gone, so its pattern gives no
    // occurrence there any more.
    if (auto& pattern = series_->Record().recurrence) {
        auto& deleted = pattern->deletedDays;
        // The list has to stay sorted and free of duplicates, as OccurrenceOn searches it by
        // halves. Adding 15 to 10 and 20 gives 10, 15, 20. The day's exception is dropped too,
        // since nothing is left for it to change.
        if (!std::binary_search(deleted.begin(), deleted.end(), *occurrenceDay_)) {
            deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), *occurrenceDay_), *occurrenceDay_);
        }
        std::erase_if(pattern->exceptions, [&](const OccurrenceException& exception) {
            return exception.originalDay == *occurrenceDay_;
        });
    }
    return S_OK;
}

HRESULT PimItem::Save() { return SaveRecord(); }

HRESULT PimItem::Delete() {
    if (!session_->store) {
        return E_UNEXPECTED;
    }
    // Tested before the oid, because an occurrence carries its series' oid, and going on would
    // delete the whole series.
    if (occurrenceDay_) {
        return DeleteOccurrence();
    }
    if (record_.oid == 0) {
        return E_UNEXPECTED;
    }
    const HRESULT result = session_->store->Delete(record_.oid);
    if (SUCCEEDED(result)) {
        TraceItem("delete");
    }
    return result;
}

HRESULT PimItem::Display() {
    if (refusedDates_ != 0) {
        return E_POOM_DATERANGE;  // it would show dates other than those given
    }
    TraceItem("display");
    AddRef();  // the dialogs may outlive the caller's reference
    HRESULT result = S_OK;
    const HWND parent = ParentWindow(nullptr);
    // A new item has nothing stored to view and opens straight in the editor. An occurrence opens
    // in the viewer even when its oid is 0.
    if (record_.oid == 0 && !occurrenceDay_) {
        result = Edit(parent);
    } else if (RunItemViewer(Shown(), parent) == ViewerOutcome::EditRequested) {
        result = Edit(parent);
    }
    Release();
    // Edit's S_FALSE, an editor closed without saving, becomes S_OK here, so the caller of Display
    // cannot tell the two apart.
    return SUCCEEDED(result) ? S_OK : result;
}

HRESULT PimItem::Edit(HWND parent) {
    if (refusedDates_ != 0) {
        return E_POOM_DATERANGE;
    }
    TraceItem("edit");
    AddRef();
    ItemRecord edited = Record();
    // Saved from inside the editor, so that a failed save keeps it open
    // with the user's changes, and says why.
    const bool saved = RunItemEditor(edited, ParentWindow(parent), occurrenceDay_.has_value(),
                                     [this](const ItemRecord& changed) {
                                         // SaveRecord saves what is in record_, so the changes
                                         // have to be put there first. If the save fails the
                                         // former values come back, and the object does not keep
                                         // edits that were never stored.
                                         ItemRecord before = record_;
                                         record_ = changed;
                                         const HRESULT result = SaveRecord();
                                         if (FAILED(result)) record_ = std::move(before);
                                         return result;
                                     });
    Release();
    return saved ? S_OK : S_FALSE;
}

}  // namespace ppc::pimstore
