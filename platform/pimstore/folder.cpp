/*
 * Ties one kind of item to the shared session and hands both on to the collections it makes; it
 * reads nothing from the store itself.
 */
#include "pimstore/folder.h"

#include "pimstore/unknown_object.h"

namespace ppc::pimstore {
namespace {

class Folder final : public UnknownObject<IFolder, IID_IFolder> {
public:
    Folder(std::shared_ptr<Session> session, ItemKind kind) : session_(std::move(session)), kind_(kind) {}

    // Works on a closed store as well, since the collection checks for that. Each call makes a new
    // collection, with a Find walk of its own.
    HRESULT get_Items(IPOutlookItemCollection** items) override {
        if (items == nullptr) return E_POINTER;
        *items = MakeItemCollection(session_, kind_);
        return S_OK;
    }
    HRESULT get_DefaultItemType(int* kind) override {
        if (kind == nullptr) return E_POINTER;
        *kind = int(kind_);
        return S_OK;
    }

private:
    std::shared_ptr<Session> session_;
    ItemKind kind_;
};

}  // namespace

IFolder* MakeFolder(std::shared_ptr<Session> session, ItemKind kind) { return new Folder(std::move(session), kind); }

}  // namespace ppc::pimstore
