// A contact, appointment or task as a COM object. One class serves the three
// kinds (their interfaces share most operations); QueryInterface answers only
// for the item's own kind and for the item interface.
#pragma once

#include <atomic>
#include <memory>

#include <pimstore.h>

#include "pimstore/item_record.h"
#include "pimstore/item_texts.h"
#include "pimstore/session.h"
#include "pimstore/store.h"

namespace ppc::pimstore {

class PimItem final : public IContact, public IAppointment, public ITask, public IItem {
public:
    PimItem(std::shared_ptr<Session> session, ItemRecord record);
    // The occurrence of `series` (which it keeps alive) that originally
    // falls on `day`; `record` holds its values.
    PimItem(PimItem& series, int64_t day, ItemRecord record);

    // The interface of the item's own kind, as IDispatch, with one reference.
    static IDispatch* Make(std::shared_ptr<Session> session, ItemRecord record);
    // The walk's next item, read straight into a new object (its texts left
    // in their block): S_OK and the item, S_FALSE at the end, or a failure.
    static HRESULT MakeNext(const std::shared_ptr<Session>& session, ItemWalk& walk, IDispatch** item);
    IDispatch* Dispatch();

    // The whole record, texts included: a walked item reads what its walk
    // left out first.
    ItemRecord& Record();
    const std::shared_ptr<Session>& SessionOf() const { return session_; }
    // Saves the record; traces "poom save KIND OID".
    HRESULT SaveRecord();
    // The record as the viewer shows it: a contact found by a walk, which
    // leaves them out, with its kept properties read.
    ItemRecord Shown();

    // Dates whose last put the store refused (outside those it keeps): until
    // each is put again with a date it keeps, the item is neither saved nor
    // shown, so that a caller who does not look at the put's result saves
    // nothing rather than an item without the date it gave.
    enum RefusedDate : unsigned {
        RefusedStart = 1,
        RefusedEnd = 2,
        RefusedDue = 4,
        RefusedPatternStart = 8,
        RefusedPatternEnd = 16,
    };
    void MarkRefused(unsigned dates, bool refused) {
        refusedDates_ = refused ? refusedDates_ | dates : refusedDates_ & ~dates;
    }

    // A walk makes and releases one item after another: their memory is
    // kept for the next, and the last walked item released on a thread
    // waits there, emptied, to be the walk's next item.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

#define TEXT_PROPERTY(name, field) \
    HRESULT get_##name(BSTR* value) override { return GetText(TextField::field, value); } \
    HRESULT put_##name(BSTR value) override { return PutText(TextField::field, value); }
    TEXT_PROPERTY(FirstName, FirstName)
    TEXT_PROPERTY(LastName, LastName)
    TEXT_PROPERTY(CompanyName, CompanyName)
    TEXT_PROPERTY(JobTitle, JobTitle)
    TEXT_PROPERTY(FileAs, FileAs)
    TEXT_PROPERTY(MobileTelephoneNumber, MobileTelephoneNumber)
    TEXT_PROPERTY(HomeTelephoneNumber, HomeTelephoneNumber)
    TEXT_PROPERTY(Home2TelephoneNumber, Home2TelephoneNumber)
    TEXT_PROPERTY(BusinessTelephoneNumber, BusinessTelephoneNumber)
    TEXT_PROPERTY(Email1Address, Email1Address)
    TEXT_PROPERTY(Email2Address, Email2Address)
    TEXT_PROPERTY(Email3Address, Email3Address)
    TEXT_PROPERTY(Categories, Categories)
    TEXT_PROPERTY(Subject, Subject)
    TEXT_PROPERTY(Location, Location)
    TEXT_PROPERTY(Body, Body)
#undef TEXT_PROPERTY

    // An appointment's start and end are never unset; a task's dates may be
    // (POOM_NO_DATE).
    HRESULT get_Start(DATE* value) override { return GetDate(record_.start, value); }
    HRESULT put_Start(DATE value) override { return PutDate(record_.start, RefusedStart, value, false); }
    HRESULT get_End(DATE* value) override { return GetDate(record_.end, value); }
    HRESULT put_End(DATE value) override { return PutDate(record_.end, RefusedEnd, value, false); }
    HRESULT get_StartDate(DATE* value) override { return GetDate(record_.start, value); }
    HRESULT put_StartDate(DATE value) override { return PutDate(record_.start, RefusedStart, value, true); }
    HRESULT get_DueDate(DATE* value) override { return GetDate(record_.due, value); }
    HRESULT put_DueDate(DATE value) override { return PutDate(record_.due, RefusedDue, value, true); }
    HRESULT get_Complete(VARIANT_BOOL* complete) override;
    HRESULT put_Complete(VARIANT_BOOL complete) override;
    HRESULT get_ReminderSet(VARIANT_BOOL* set) override;
    HRESULT put_ReminderSet(VARIANT_BOOL set) override;
    HRESULT get_ReminderMinutesBeforeStart(long* minutes) override;
    HRESULT put_ReminderMinutesBeforeStart(long minutes) override;

    HRESULT get_IsRecurring(VARIANT_BOOL* recurring) override;
    HRESULT GetRecurrencePattern(IRecurrencePattern** pattern) override;
    HRESULT ClearRecurrencePattern() override;

    HRESULT get_Oid(long* oid) override;
    HRESULT Display() override;
    HRESULT Edit(HWND parent) override;
    HRESULT Save() override;
    HRESULT Delete() override;

private:
    friend struct SpareItem;
    // An empty item for a walk to read into.
    explicit PimItem(std::shared_ptr<Session> session);
    ~PimItem();
    // The thread's waiting walked item, made ready to be read into for
    // `session`, or a new one.
    static PimItem* ForNextStep(const std::shared_ptr<Session>& session);
    // Keeps a released walked item for the thread's next step, its session
    // and walk let go; false when one waits already.
    bool WaitForNextStep();
    HRESULT GetText(TextField field, BSTR* value);
    HRESULT PutText(TextField field, BSTR value);
    HRESULT GetDate(const std::optional<double>& date, DATE* value);
    HRESULT PutDate(std::optional<double>& date, RefusedDate which, DATE value, bool noDateAllowed);
    HWND ParentWindow(HWND given) const;
    void TraceItem(std::string_view event) const;
    HRESULT SaveOccurrence();
    HRESULT DeleteOccurrence();
    // Makes sure the record holds `columns`: a walked item asked for a
    // column its walk left out reads its row whole (once; a failed read
    // leaves it as it was, and it then refuses every change and save).
    // Inline, as every getter asks and what it asks for is mostly read.
    HRESULT Read(ColumnSet columns) {
        if (!demand_) {
            return S_OK;  // read whole
        }
        demand_->Ask(columns);
        return (read_ & columns) == columns ? S_OK : ReadWhole();
    }
    // Reads the row whole, or gives the failure of the read that did not.
    HRESULT ReadWhole();

    std::atomic<ULONG> references_{1};
    std::shared_ptr<Session> session_;
    // A walked item's texts stay in rowTexts_ (record_'s are empty) until
    // something needs the whole record; the getters read either.
    ItemRecord record_;
    ItemTexts rowTexts_;
    // The columns record_ and rowTexts_ hold; with the walk's demand (none
    // for an item read whole) told what the item is asked for.
    ColumnSet read_ = EveryColumn;
    std::shared_ptr<WalkDemand> demand_;
    HRESULT readFailure_ = S_OK;
    // An occurrence's original day and its series (one reference held);
    // nothing and none for an item of its own.
    std::optional<int64_t> occurrenceDay_;
    PimItem* series_ = nullptr;
    unsigned refusedDates_ = 0;
    // Made by a walk: what it holds is all read again at the next step.
    bool walked_ = false;
};

// A recurrence pattern object over an appointment (which it keeps alive).
IRecurrencePattern* MakeRecurrencePattern(PimItem& appointment);

}  // namespace ppc::pimstore
