#include "pimstore/pim_item.h"

#include <cmath>

#include "com/automation_date.h"
#include "kernel/device.h"
#include "pimstore/item_dialogs.h"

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

void TraceItem(std::string_view event, const ItemRecord& record) {
    kernel::Trace("poom " + std::string(event) + " " + std::string(KindName(record.kind)) + " " +
                  std::to_string(record.oid));
}

}  // namespace

PimItem::PimItem(std::shared_ptr<Session> session, ItemRecord record, bool occurrence)
    : session_(std::move(session)), record_(std::move(record)), occurrence_(occurrence) {}

PimItem::PimItem(std::shared_ptr<Session> session) : session_(std::move(session)), occurrence_(false) {}

IDispatch* PimItem::Make(std::shared_ptr<Session> session, ItemRecord record, bool occurrence) {
    return (new PimItem(std::move(session), std::move(record), occurrence))->Dispatch();
}

HRESULT PimItem::MakeNext(const std::shared_ptr<Session>& session, ItemWalk& walk, IDispatch** item) {
    *item = nullptr;
    // Reading into the new object's own record saves moving a whole record
    // (fifteen strings) per item.
    auto* object = new PimItem(session);
    const HRESULT result = walk.Next(object->record_, object->rowTexts_);
    if (result != S_OK) {
        object->Release();
        return result;
    }
    *item = object->Dispatch();
    return S_OK;
}

ItemRecord& PimItem::Record() {
    if (rowTexts_.Holds()) {
        rowTexts_.MoveInto(record_);
    }
    return record_;
}

IDispatch* PimItem::Dispatch() {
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
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT PimItem::GetText(TextField field, BSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    const std::u16string_view text = rowTexts_.Holds() ? rowTexts_.Text(field) : record_.Text(field);
    *value = SysAllocStringLen(text.data(), UINT(text.size()));
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PimItem::PutText(TextField field, BSTR value) {
    // Texts end at their first zero: the store keeps no embedded zeros.
    Record().Text(field) = value != nullptr ? std::u16string(value) : std::u16string();
    return S_OK;
}

HRESULT PimItem::GetDate(const std::optional<double>& date, DATE* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = date.value_or(POOM_NO_DATE);
    return S_OK;
}

HRESULT PimItem::PutDate(std::optional<double>& date, DATE value) {
    if (value == POOM_NO_DATE) {
        date.reset();
        return S_OK;
    }
    if (!com::CivilTimeOfDate(value)) {
        return E_INVALIDARG;
    }
    date = value;
    return S_OK;
}

HRESULT PimItem::get_Complete(VARIANT_BOOL* complete) {
    if (complete == nullptr) {
        return E_POINTER;
    }
    *complete = record_.complete ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::put_Complete(VARIANT_BOOL complete) {
    record_.complete = complete != VARIANT_FALSE;
    return S_OK;
}

HRESULT PimItem::get_IsRecurring(VARIANT_BOOL* recurring) {
    if (recurring == nullptr) {
        return E_POINTER;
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
    *pattern = MakeRecurrencePattern(*this);
    return S_OK;
}

HRESULT PimItem::ClearRecurrencePattern() {
    record_.recurrence.reset();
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
    if (occurrence_) {
        // FIXME: changed occurrences (exceptions of a series) are not kept;
        // saving one would otherwise rewrite the whole series.
        kernel::NotImplemented("IAppointment::Save", "an occurrence of " + std::to_string(record_.oid));
        return E_NOTIMPL;
    }
    if (!session_->store) {
        return E_UNEXPECTED;  // logged off
    }
    const HRESULT result = session_->store->Save(Record());
    if (SUCCEEDED(result)) {
        TraceItem("save", record_);
    }
    return result;
}

HRESULT PimItem::Save() { return SaveRecord(); }

HRESULT PimItem::Delete() {
    if (occurrence_ || record_.oid == 0) {
        return E_UNEXPECTED;
    }
    if (!session_->store) {
        return E_UNEXPECTED;
    }
    return session_->store->Delete(record_.oid);
}

HRESULT PimItem::Display() {
    TraceItem("display", record_);
    AddRef();  // the dialogs may outlive the caller's reference
    HRESULT result = S_OK;
    const HWND parent = ParentWindow(nullptr);
    if (record_.oid == 0 && !occurrence_) {
        result = Edit(parent);
    } else if (RunItemViewer(Record(), parent) == ViewerOutcome::EditRequested) {
        result = Edit(parent);
    }
    Release();
    return SUCCEEDED(result) ? S_OK : result;
}

HRESULT PimItem::Edit(HWND parent) {
    TraceItem("edit", record_);
    ItemRecord edited = Record();
    if (!RunItemEditor(edited, ParentWindow(parent))) {
        return S_FALSE;
    }
    const ItemRecord before = record_;
    record_ = edited;
    const HRESULT result = SaveRecord();
    if (FAILED(result)) {
        record_ = before;
    }
    return result;
}

}  // namespace ppc::pimstore
