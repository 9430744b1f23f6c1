// LoadLibrary, FreeLibrary and GetProcAddress, with their trace lines.
#include "kernel/trace.h"
#include "libraries/loaded_libraries.h"
#include "windows.h"

// Passes each call to the library list and turns its result into the platform's convention, a
// handle, flag or address, setting the last error only on failure.
HMODULE LoadLibrary(LPCWSTR name) {
    // A null name becomes an empty one, which LoadDeviceLibrary refuses with
    // ERROR_INVALID_PARAMETER.
    std::u16string_view wanted = name != nullptr ? std::u16string_view(name) : std::u16string_view();
    ppc::libraries::Loaded loaded = ppc::libraries::LoadDeviceLibrary(wanted);
    ppc::kernel::Trace("loadlibrary " + ppc::kernel::TraceQuote(wanted) + (loaded.module != nullptr ? " ok" : " fail"));
    if (loaded.module == nullptr) SetLastError(loaded.error);
    return loaded.module;
}

BOOL FreeLibrary(HMODULE module) {
    ppc::libraries::Freed freed = ppc::libraries::FreeDeviceLibrary(module);
    if (!freed.freed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Traced for every successful call, even when other references keep the library loaded.
    ppc::kernel::Trace("freelibrary " + ppc::kernel::TraceQuote(freed.name));
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCWSTR name) {
    ppc::libraries::Found found = ppc::libraries::FindExport(module, name);
    if (found.address == nullptr) SetLastError(found.error);
    return found.address;
}
