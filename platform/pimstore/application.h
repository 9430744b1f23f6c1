// The store's application object (class CLSID_Application).
#pragma once

#include <pimstore.h>

namespace ppc::pimstore {

// A new application object, not yet logged on, answering for `iid`.
HRESULT CreateApplication(REFIID iid, void** object);

// Registers the application class with the device's COM.
void RegisterApplicationClass();

}  // namespace ppc::pimstore
