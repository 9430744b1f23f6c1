// The in-process class registry behind CoCreateInstance: a server registers
// its class id with a function that makes an object and answers for one
// interface of it.
#pragma once

#include <functional>

#include <objbase.h>

namespace ppc::com {

using ClassFactory = std::function<HRESULT(REFIID iid, void** object)>;

// Registers (or replaces) the factory of a class.
void RegisterClassFactory(REFCLSID classId, ClassFactory factory);
// Removes a class; later CoCreateInstance calls for it fail with REGDB_E_CLASSNOTREG.
void UnregisterClassFactory(REFCLSID classId);
// The factory of a class, or an empty function.
ClassFactory FindClassFactory(REFCLSID classId);

}  // namespace ppc::com
