// FindResource, LoadResource, LockResource, SizeofResource, GetModuleHandle.
// Resources stay where the module's bytes are, so loading and locking hand
// out the address of the data itself.
#include "ce/kernel.h"
#include "ce/resources.h"
#include "kernel/case_mapping.h"
#include "resources/module_registry.h"
#include "resources/resource_name.h"

using namespace ppc::resources;

// The handle is the address of the entry inside the module, so it holds only as long as that
// Module exists. Note that FindEntry takes type before name, the reverse of this call.
HRSRC FindResource(HMODULE instance, LPCWSTR name, LPCWSTR type) {
    std::shared_ptr<const Module> module = ModuleFor(instance);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (const ResourceEntry* entry = FindEntry(*module, type, name)) {
        return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
    }
    // The second pass only selects the error: a known type means the name was missing.
    bool typeKnown = false;
    for (const ResourceEntry& entry : module->entries) typeKnown = typeKnown || NameMatches(entry.type, type);
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// The handle is looked up in the given module only, so one found in another module fails with
// ERROR_INVALID_HANDLE.
HGLOBAL LoadResource(HMODULE instance, HRSRC resource) {
    std::shared_ptr<const Module> module = ModuleFor(instance);
    const ResourceEntry* entry = module != nullptr ? EntryFor(*module, resource) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The cast only fits the return type; writing through the result would change the module's own
    // bytes.
    return const_cast<uint8_t*>(entry->data.data());
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE instance, HRSRC resource) {
    std::shared_ptr<const Module> module = ModuleFor(instance);
    const ResourceEntry* entry = module != nullptr ? EntryFor(*module, resource) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return DWORD(entry->data.size());
}

HMODULE GetModuleHandle(LPCWSTR name) {
    if (name == nullptr) return ProgramInstance();
    std::u16string_view wanted(name);
    HMODULE module = ModuleNamed(wanted);
    // "search.exe" names the module "search" too.
    if (module == nullptr && wanted.size() > 4 &&
        ppc::kernel::SameTextIgnoringCase(wanted.substr(wanted.size() - 4), u".exe")) {
        module = ModuleNamed(wanted.substr(0, wanted.size() - 4));
    }
    // "PITools" names the library "PITools.dll".
    if (module == nullptr && wanted.find(u'.') == std::u16string_view::npos) {
        module = ModuleNamed(std::u16string(wanted) + u".dll");
    }
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return module;
}
