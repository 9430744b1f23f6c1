// Reference counting and QueryInterface for objects with one interface.
#pragma once

#include <atomic>

#include <objbase.h>

namespace ppc::pimstore {

// Gives an object with one COM interface its identity and lifetime: QueryInterface and AddRef hand
// out counted pointers, and the Release that brings the count to zero deletes the object.
template <typename Interface, const IID& InterfaceId>
class UnknownObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, InterfaceId)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // Kept in a local, because the counter is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~UnknownObject() = default;

private:
    // Starts at one: whoever creates the object already holds a reference.
    std::atomic<ULONG> references_{1};
};

}  // namespace ppc::pimstore
