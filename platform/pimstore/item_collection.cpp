// A folder's items: Find prepares one statement for the restriction and
// FindNext steps it, so a walk reads each row once, in ascending oid order,
// and of each row the columns its items are asked for.
#include "kernel/diagnostics.h"
#include "pimstore/folder.h"
#include "pimstore/pim_item.h"
#include "pimstore/unknown_object.h"

namespace ppc::pimstore {
namespace {

class ItemCollection final : public UnknownObject<IPOutlookItemCollection, IID_IPOutlookItemCollection> {
public:
    ItemCollection(std::shared_ptr<Session> session, ItemKind kind) : session_(std::move(session)), kind_(kind) {}

    HRESULT get_Count(int* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        if (!session_->store) return E_UNEXPECTED;
        int64_t counted = 0;
        const HRESULT result = session_->store->Count(kind_, counted);
        if (FAILED(result)) return result;
        *count = int(counted);
        return S_OK;
    }

    HRESULT Find(BSTR restriction, IDispatch** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        walk_.reset();
        if (!session_->store) return E_UNEXPECTED;
        const RestrictionResult parsed = ParseRestriction(kind_, restriction != nullptr ? restriction : u"");
        if (!parsed.valid) {
            kernel::Warn("Find: " + parsed.error);
            return E_POOM_RESTRICTION;
        }
        // Only the oid at first: the walk learns from its items which
        // properties the caller asks for, and reads those from then on.
        walk_ = session_->store->Walk(kind_, HoldsForEveryItem(parsed.condition) ? SqlCondition{} : parsed.condition,
                                      ColumnSet{});
        return Step(item);
    }

    HRESULT FindNext(IDispatch** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        if (!walk_) return E_UNEXPECTED;  // no Find before
        return Step(item);
    }

private:
    HRESULT Step(IDispatch** item) {
        const HRESULT result = PimItem::MakeNext(session_, *walk_, item);
        return result == S_FALSE ? S_OK : result;  // the end: success with no item
    }

    std::shared_ptr<Session> session_;
    ItemKind kind_;
    // Declared after the session: the walk's statement goes first.
    std::unique_ptr<ItemWalk> walk_;
};

}  // namespace

IPOutlookItemCollection* MakeItemCollection(std::shared_ptr<Session> session, ItemKind kind) {
    return new ItemCollection(std::move(session), kind);
}

}  // namespace ppc::pimstore
