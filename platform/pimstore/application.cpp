/*
 * Gives a program its way into the device's store as a COM object: it logs on, then asks for
 * folders and items. Logon puts the opened store into a session that is shared with the folders
 * and items made here, so Logoff empties it for them too. Without a successful Logon, calls that
 * need the store answer E_UNEXPECTED. The COM registry gets a factory function, and each object
 * that function makes starts with a session of its own.
 */
#include "pimstore/application.h"

#include <chrono>

#include "com/automation_date.h"
#include "com/class_registry.h"
#include "kernel/clock.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "pimstore/folder.h"
#include "pimstore/pim_item.h"
#include "pimstore/unknown_object.h"

namespace ppc::pimstore {
namespace {

class Application final : public UnknownObject<IPOutlookApp, IID_IPOutlookApp> {
public:
    HRESULT Logon(long window) override {
        // A repeated Logon succeeds without opening the store again, and the parent window stays
        // the one given first.
        if (session_->store) {
            return S_OK;
        }
        OpenedStore device = Store::OpenDevice();
        if (!device.store) {
            kernel::Warn(device.error);
            return E_FAIL;
        }
        session_->store = std::move(device.store);
        session_->parent = reinterpret_cast<HWND>(window);
        kernel::Trace("poom logon");
        return S_OK;
    }

    HRESULT Logoff() override {
        if (session_->store) {
            // Only the store goes, not the session: objects handed out earlier still hold the
            // session and find it without a store.
            session_->store.reset();
            kernel::Trace("poom logoff");
        }
        return S_OK;
    }

    HRESULT get_Version(BSTR* version) override {
        if (version == nullptr) return E_POINTER;
        *version = SysAllocString(u"2.0");
        return S_OK;
    }

    // The result is nulled before the checks that follow, so a caller that ignores the error code
    // finds null and not a stale pointer.
    HRESULT GetDefaultFolder(int folder, IFolder** result) override {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (!session_->store) return E_UNEXPECTED;
        ItemKind kind;
        switch (folder) {
        case olFolderCalendar:
            kind = ItemKind::Appointment;
            break;
        case olFolderContacts:
            kind = ItemKind::Contact;
            break;
        case olFolderTasks:
            kind = ItemKind::Task;
            break;
        default:
            return E_INVALIDARG;
        }
        *result = MakeFolder(session_, kind);
        return S_OK;
    }

    HRESULT CreateItem(int kindNumber, IDispatch** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        if (!session_->store) return E_UNEXPECTED;
        const auto kind = KindOfNumber(kindNumber);
        if (!kind) return E_INVALIDARG;
        ItemRecord record;
        record.kind = *kind;
        if (*kind == ItemKind::Appointment) {
            // A new appointment starts at the next whole hour and lasts one.
            const kernel::LocalDateTime now = kernel::LocalNow();
            // The minutes are left out, so at 14:25 this is 14:00 plus 1/24 of a day: 15:00, with
            // the end at 16:00. At 23:10 the sum carries into midnight of the next day by itself.
            const double start = com::AutomationDate(now.year, now.month, now.day, now.hour) + 1.0 / 24;
            record.start = start;
            record.end = start + 1.0 / 24;
        }
        *item = PimItem::Make(session_, std::move(record));
        return S_OK;
    }

    HRESULT GetItemFromOid(long oid, IDispatch** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        if (!session_->store) return E_UNEXPECTED;
        ItemRecord record;
        // Only the low 32 bits count, so a sign-extended 32-bit oid finds its item too.
        const HRESULT result = session_->store->Read(uint32_t(oid), record);
        if (FAILED(result)) return result;
        *item = PimItem::Make(session_, std::move(record));
        return S_OK;
    }

    // The body needs the leading "::", as without it the method would call itself.
    HRESULT SysFreeString(BSTR text) override {
        ::SysFreeString(text);
        return S_OK;
    }

private:
    // Releasing the last reference logs off, even if a folder or item still shares the session.
    ~Application() override { Logoff(); }

    std::shared_ptr<Session> session_ = std::make_shared<Session>();
};

}  // namespace

HRESULT CreateApplication(REFIID iid, void** object) {
    auto* application = new Application();
    const HRESULT result = application->QueryInterface(iid, object);
    // QueryInterface took the caller's reference, so the one from creation is dropped; if the iid
    // was refused, that was the last and the object ends here.
    application->Release();
    return result;
}

void RegisterApplicationClass() { com::RegisterClassFactory(CLSID_Application, CreateApplication); }

}  // namespace ppc::pimstore
