#include "resources/module_registry.h"

#include <mutex>

#include "kernel/case_mapping.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include "resources/resource_caches.h"
#include "resources/resource_name.h"

// ppc_embed_resources defines these in the program; weak, so that the layer
// also links into programs and tests that have no resources of their own.
extern "C" {
extern const unsigned char ppc_program_resources[] __attribute__((weak));
extern const unsigned long ppc_program_resources_size __attribute__((weak));
}

namespace ppc::resources {
namespace {

// Handles are numbers, not addresses, so that the handle of an unregistered
// module never comes back as another module's.
constexpr uintptr_t kHandleStep = 0x10000;

struct Registered {
    HINSTANCE handle;
    std::shared_ptr<const Module> module;
};

struct Registry {
    std::mutex lock;
    std::vector<Registered> modules;
    // Rises by kHandleStep for each module, so the first gets 0x10000 and the second 0x20000; zero
    // stays free to mean "no module".
    uintptr_t lastHandle = 0;
    HINSTANCE program = nullptr;
    // Kept apart from `program` because the chosen handle may itself be null.
    bool programChosen = false;
};

Registry& TheRegistry() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Registry& registry = *new Registry;
    return registry;
}

// The bytes are not copied: the module and its entries point into `resFile`, which must outlive
// the registration. Parse problems only cause warnings; entries read before the problem stay, and
// a handle comes back either way.
HINSTANCE Add(Registry& registry, std::span<const uint8_t> resFile, std::u16string_view name) {
    auto module = std::make_shared<Module>();
    module->name = name;
    module->bytes = resFile;
    // The parser reports empty input as a problem, so a module without resources skips it.
    if (!resFile.empty()) {
        ResFile parsed = ParseResFile(resFile);
        for (const std::string& problem : parsed.problems) {
            kernel::Warn("resources of " + kernel::ToUtf8(name) + ": " + problem);
        }
        // Entry addresses serve as resource handles, so this vector must not change once the
        // module is handed out.
        module->entries = std::move(parsed.entries);
    }
    registry.lastHandle += kHandleStep;
    HINSTANCE handle = reinterpret_cast<HINSTANCE>(registry.lastHandle);
    registry.modules.push_back({handle, std::move(module)});
    return handle;
}

// The embedded resources become the program's module the first time anyone
// asks for it, unless the program's start-up chose another. A program
// without resources still has its instance.
HINSTANCE ProgramLocked(Registry& registry) {
    if (!registry.programChosen) {
        registry.programChosen = true;
        const unsigned char* embedded = ppc_program_resources;
        const unsigned long* embeddedSize = &ppc_program_resources_size;
        std::span<const uint8_t> bytes;
        // An undefined weak symbol has a null address, so both addresses are tested before the
        // size is read.
        if (embedded != nullptr && embeddedSize != nullptr) bytes = std::span<const uint8_t>(embedded, *embeddedSize);
        registry.program = Add(registry, bytes, kernel::ToUtf16(kernel::ProgramName()));
    }
    return registry.program;
}

std::shared_ptr<const Module> LookupLocked(Registry& registry, HINSTANCE instance) {
    for (const Registered& registered : registry.modules) {
        if (registered.handle == instance) return registered.module;
    }
    return nullptr;
}

}  // namespace

HINSTANCE RegisterModule(std::span<const uint8_t> resFile, std::u16string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return Add(registry, resFile, name);
}

bool UnregisterModule(HINSTANCE instance) {
    // Outlives the locked block, so the bytes are still known when the caches are told, after the
    // lock is released.
    std::shared_ptr<const Module> gone;
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        if (instance == registry.program) return false;
        for (auto entry = registry.modules.begin(); entry != registry.modules.end(); ++entry) {
            if (entry->handle == instance) {
                gone = std::move(entry->module);
                registry.modules.erase(entry);
                break;
            }
        }
    }
    if (!gone) return false;
    ForgetMenusIn(gone->bytes);
    ForgetAcceleratorsIn(gone->bytes);
    ForgetIconsIn(gone->bytes);
    return true;
}

HINSTANCE ProgramInstance() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return ProgramLocked(registry);
}

void SetProgramInstance(HINSTANCE instance) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Stops ProgramLocked from registering the embedded resources. If it already has, that module
    // stays listed and only the default changes.
    registry.programChosen = true;
    registry.program = instance;
}

std::shared_ptr<const Module> ModuleFor(HINSTANCE instance) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Calling ProgramInstance here would lock the mutex a second time, and it is not recursive.
    if (instance == nullptr) instance = ProgramLocked(registry);
    return LookupLocked(registry, instance);
}

HINSTANCE ModuleNamed(std::u16string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    ProgramLocked(registry);
    for (const Registered& registered : registry.modules) {
        if (kernel::SameTextIgnoringCase(registered.module->name, name)) return registered.handle;
    }
    return nullptr;
}

// The first match in file order wins. Language is not compared, so entries that differ only in
// language resolve to the earliest.
const ResourceEntry* FindEntry(const Module& module, LPCWSTR type, LPCWSTR name) {
    for (const ResourceEntry& entry : module.entries) {
        if (NameMatches(entry.type, type) && NameMatches(entry.name, name)) return &entry;
    }
    return nullptr;
}

// Compares addresses without reading through `resource`, so a handle from another module gives
// null.
const ResourceEntry* EntryFor(const Module& module, HRSRC resource) {
    for (const ResourceEntry& entry : module.entries) {
        if (reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry)) == resource) return &entry;
    }
    return nullptr;
}

std::optional<std::span<const uint8_t>> ResourceBytesFrom(const void* pointer) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    ProgramLocked(registry);
    auto address = reinterpret_cast<uintptr_t>(pointer);
    for (const Registered& registered : registry.modules) {
        for (const ResourceEntry& entry : registered.module->entries) {
            auto begin = reinterpret_cast<uintptr_t>(entry.data.data());
            // A pointer 40 bytes into 100 bytes of data yields the last 60. Empty data matches no
            // address.
            if (address >= begin && address < begin + entry.data.size()) {
                return entry.data.subspan(address - begin);
            }
        }
    }
    return std::nullopt;
}

// The result points into the registered bytes, not into the Module, so it does not depend on the
// shared pointer released here.
std::optional<std::span<const uint8_t>> Find(HINSTANCE instance, LPCWSTR type, LPCWSTR name) {
    std::shared_ptr<const Module> module = ModuleFor(instance);
    if (module == nullptr) return std::nullopt;
    const ResourceEntry* entry = FindEntry(*module, type, name);
    if (entry == nullptr) return std::nullopt;
    return entry->data;
}

}  // namespace ppc::resources
