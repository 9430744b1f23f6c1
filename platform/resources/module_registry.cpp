#include "resources/module_registry.h"

#include <memory>
#include <mutex>

#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include "resources/resource_name.h"

// ppc_embed_resources defines these in the program; weak, so that the layer
// also links into programs and tests that have no resources of their own.
extern "C" {
extern const unsigned char ppc_program_resources[] __attribute__((weak));
extern const unsigned long ppc_program_resources_size __attribute__((weak));
}

namespace ppc::resources {
namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<Module>> modules;
    HINSTANCE program = nullptr;
    bool programChosen = false;
};

Registry& TheRegistry() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Registry& registry = *new Registry;
    return registry;
}

HINSTANCE HandleOf(const Module* module) {
    return reinterpret_cast<HINSTANCE>(const_cast<Module*>(module));
}

HINSTANCE Add(Registry& registry, std::span<const uint8_t> resFile, std::u16string_view name) {
    auto module = std::make_unique<Module>();
    module->name = name;
    module->bytes = resFile;
    ResFile parsed = ParseResFile(resFile);
    for (const std::string& problem : parsed.problems) {
        kernel::Warn("resources of " + kernel::ToUtf8(name) + ": " + problem);
    }
    module->entries = std::move(parsed.entries);
    registry.modules.push_back(std::move(module));
    return HandleOf(registry.modules.back().get());
}

// The embedded resources become the program's module the first time anyone
// asks for it, unless the program's start-up chose another.
HINSTANCE ProgramLocked(Registry& registry) {
    if (!registry.programChosen) {
        registry.programChosen = true;
        const unsigned char* embedded = ppc_program_resources;
        const unsigned long* embeddedSize = &ppc_program_resources_size;
        std::u16string name = kernel::ToUtf16(kernel::ProgramName());
        if (embedded != nullptr && embeddedSize != nullptr) {
            registry.program = Add(registry, std::span<const uint8_t>(embedded, *embeddedSize), name);
        } else {
            // A program without resources still has its instance.
            auto module = std::make_unique<Module>();
            module->name = name;
            registry.modules.push_back(std::move(module));
            registry.program = HandleOf(registry.modules.back().get());
        }
    }
    return registry.program;
}

const Module* LookupLocked(Registry& registry, HINSTANCE instance) {
    for (const auto& module : registry.modules) {
        if (HandleOf(module.get()) == instance) return module.get();
    }
    return nullptr;
}

}  // namespace

HINSTANCE RegisterModule(std::span<const uint8_t> resFile, std::u16string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return Add(registry, resFile, name);
}

HINSTANCE ProgramInstance() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return ProgramLocked(registry);
}

void SetProgramInstance(HINSTANCE instance) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.programChosen = true;
    registry.program = instance;
}

const Module* ModuleFor(HINSTANCE instance) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (instance == nullptr) instance = ProgramLocked(registry);
    return LookupLocked(registry, instance);
}

const Module* ModuleNamed(std::u16string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    ProgramLocked(registry);
    for (const auto& module : registry.modules) {
        if (SameTextIgnoringCase(module->name, name)) return module.get();
    }
    return nullptr;
}

const ResourceEntry* FindEntry(const Module& module, LPCWSTR type, LPCWSTR name) {
    for (const ResourceEntry& entry : module.entries) {
        if (NameMatches(entry.type, type) && NameMatches(entry.name, name)) return &entry;
    }
    return nullptr;
}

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
    for (const auto& module : registry.modules) {
        for (const ResourceEntry& entry : module->entries) {
            auto begin = reinterpret_cast<uintptr_t>(entry.data.data());
            if (address >= begin && address < begin + entry.data.size()) {
                return entry.data.subspan(address - begin);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::span<const uint8_t>> Find(HINSTANCE instance, LPCWSTR type, LPCWSTR name) {
    const Module* module = ModuleFor(instance);
    if (module == nullptr) return std::nullopt;
    const ResourceEntry* entry = FindEntry(*module, type, name);
    if (entry == nullptr) return std::nullopt;
    return entry->data;
}

}  // namespace ppc::resources
