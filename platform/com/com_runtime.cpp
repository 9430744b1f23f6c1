// CoInitializeEx, CoUninitialize and CoCreateInstance. COM is started per
// thread; objects are created only on threads that started it, as on the
// device.
#include <cstdio>

#include "com/class_registry.h"
#include "kernel/diagnostics.h"

namespace {

thread_local int initializations = 0;

std::string GuidText(REFGUID guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.Data1),
                  unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags) {
    if (reserved != nullptr || (flags & ~DWORD(COINIT_APARTMENTTHREADED)) != 0) {
        return E_INVALIDARG;
    }
    // Every call after the first on a thread succeeds with S_FALSE and must
    // be balanced by its own CoUninitialize.
    return initializations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initializations > 0) {
        --initializations;
    }
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (initializations == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        ppc::kernel::NotImplemented("CoCreateInstance", GuidText(classId) + " context " + std::to_string(context));
        return REGDB_E_CLASSNOTREG;
    }
    ppc::com::ClassFactory factory = ppc::com::FindClassFactory(classId);
    if (!factory) {
        return REGDB_E_CLASSNOTREG;
    }
    return factory(iid, object);
}
