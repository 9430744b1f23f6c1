#include "libraries/loaded_libraries.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kernel/case_mapping.h"
#include "kernel/device_search.h"
#include "kernel/diagnostics.h"
#include "kernel/host_binary.h"
#include "kernel/unicode_text.h"
#include "libraries/core_module.h"
#include "libraries/library_file_check.h"
#include "libraries/library_table.h"
#include "resources/module.h"
#include "resources/module_registry.h"

namespace ppc::libraries {
namespace {

// A library with more exports than this is taken for a damaged table.
constexpr uint32_t kMostExports = 65535;

struct Export {
    std::optional<std::string> name;
    uint32_t ordinal = 0;
    FARPROC address = nullptr;
};

struct HostHandleCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

struct Library {
    HMODULE module = nullptr;
    std::u16string name;  // as first asked for
    dev_t device = 0;
    ino_t inode = 0;
    int count = 0;
    bool permanent = false;  // the core module
    std::unique_ptr<void, HostHandleCloser> host;
    std::vector<Export> exports;
};

std::vector<Export> CopyExports(const LibraryExport* exports, uint32_t count) {
    std::vector<Export> copied;
    for (uint32_t index = 0; index < count; ++index) {
        const LibraryExport& entry = exports[index];
        Export copy;
        if (entry.name != nullptr) copy.name = entry.name;
        copy.ordinal = entry.ordinal;
        copy.address = reinterpret_cast<FARPROC>(entry.address);
        copied.push_back(std::move(copy));
    }
    return copied;
}

struct LibraryList {
    // Recursive: a library's own start-up and clean-up may load and free others.
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<Library>> libraries;

    LibraryList() {
        // There from the start, as on the device, so that GetModuleHandle finds it.
        auto core = std::make_unique<Library>();
        core->module = resources::RegisterModule({}, kCoreModuleName);
        core->name = kCoreModuleName;
        core->permanent = true;
        std::span<const LibraryExport> exports = CoreExports();
        core->exports = CopyExports(exports.data(), uint32_t(exports.size()));
        libraries.push_back(std::move(core));
    }

    Library* Find(HMODULE module) {
        for (const auto& library : libraries) {
            if (library->module == module) return library.get();
        }
        return nullptr;
    }
};

LibraryList& List() {
    // Never destroyed: libraries stay loaded while the process exits, as
    // their code may still run from other objects' clean-up.
    static LibraryList& list = *new LibraryList;
    return list;
}
// Made before main, so that GetModuleHandle(L"coredll.dll") finds the core
// module in a program that never loads a library.
[[maybe_unused]] LibraryList& listAtStart = List();

// The name with ".dll" when its file name has no extension.
std::u16string WithExtension(std::u16string_view name) {
    std::u16string full(name);
    if (kernel::DeviceFileName(name).find(u'.') == std::u16string_view::npos) full += u".dll";
    return full;
}

bool NamesCoreModule(std::u16string_view name) {
    if (!kernel::SameTextIgnoringCase(kernel::DeviceFileName(name), kCoreModuleName)) return false;
    std::u16string_view folder = name.substr(0, name.size() - kernel::DeviceFileName(name).size());
    return folder.empty() || kernel::SameTextIgnoringCase(folder, u"\\Windows\\") ||
           kernel::SameTextIgnoringCase(folder, u"/Windows/");
}

// The platform's error for what the host's loader said.
DWORD ErrorOfHostLoader(const std::string& message) {
    if (message.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    if (message.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

Loaded Fail(DWORD error, std::u16string_view path, std::string_view problem) {
    kernel::Warn("cannot load the library \"" + kernel::ToUtf8(path) + "\": " + std::string(problem));
    return Loaded{nullptr, error};
}

// Loads the host shared object behind `file` and takes its table.
Loaded LoadFile(LibraryList& list, kernel::OpenedBinary& file, std::u16string_view path, std::u16string_view name) {
    // Decided from its bytes: loading runs its constructors, and a file that
    // is no library of the device runs nothing.
    if (std::string problem = LibraryFileProblem(file.file.get()); !problem.empty()) {
        return Fail(ERROR_BAD_EXE_FORMAT, path, problem);
    }
    // Through the descriptor: what loads is the file that was examined.
    const std::string hostName = "/proc/self/fd/" + std::to_string(file.file.get());
    dlerror();
    std::unique_ptr<void, HostHandleCloser> host(dlopen(hostName.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!host) {
        const char* message = dlerror();
        std::string problem = message != nullptr ? message : "the host's loader refused it";
        // The message starts with the descriptor's name, which says nothing.
        if (problem.starts_with(hostName + ": ")) problem.erase(0, hostName.size() + 2);
        return Fail(ErrorOfHostLoader(problem), path, problem);
    }
    // Through the library's own handle: never a symbol of the program or of
    // another library.
    auto* table = static_cast<const LibraryTable*>(dlsym(host.get(), kLibraryTableSymbol));
    if (table == nullptr) return Fail(ERROR_BAD_EXE_FORMAT, path, "it is not a library of the device");
    if (table->magic != kLibraryMagic || table->version != kLibraryVersion) {
        return Fail(ERROR_BAD_EXE_FORMAT, path, "its table is of an unknown version");
    }
    if (table->exportCount > kMostExports || (table->exportCount > 0 && table->exports == nullptr) ||
        (table->resources != nullptr && table->resourceSize == nullptr)) {
        return Fail(ERROR_BAD_EXE_FORMAT, path, "its table is damaged");
    }
    auto library = std::make_unique<Library>();
    library->exports = CopyExports(table->exports, table->exportCount);
    std::span<const uint8_t> resources;
    if (table->resources != nullptr) resources = std::span<const uint8_t>(table->resources, *table->resourceSize);
    library->module = resources::RegisterModule(resources, std::u16string(kernel::DeviceFileName(path)));
    library->name = name;
    library->device = file.device;
    library->inode = file.inode;
    library->count = 1;
    library->host = std::move(host);
    HMODULE module = library->module;
    list.libraries.push_back(std::move(library));
    return Loaded{module, ERROR_SUCCESS};
}

}  // namespace

Loaded LoadDeviceLibrary(std::u16string_view name) {
    if (name.empty()) return Loaded{nullptr, ERROR_INVALID_PARAMETER};
    LibraryList& list = List();
    std::lock_guard guard(list.lock);
    const std::u16string wanted = WithExtension(name);
    if (NamesCoreModule(wanted)) {
        Library* core = list.libraries.front().get();
        ++core->count;
        return Loaded{core->module, ERROR_SUCCESS};
    }
    for (const std::u16string& path : kernel::DeviceSearchPaths(wanted, kernel::ProgramDeviceFolder())) {
        kernel::OpenedBinary file = kernel::OpenHostBinary(path, kernel::HostBinaryKind::Library);
        switch (file.outcome) {
            case kernel::OpenedBinary::Outcome::Missing:
                continue;
            case kernel::OpenedBinary::Outcome::Refused:
                return Fail(ERROR_ACCESS_DENIED, path, file.problem);
            case kernel::OpenedBinary::Outcome::BadFormat:
                return Fail(ERROR_BAD_EXE_FORMAT, path, file.problem);
            case kernel::OpenedBinary::Outcome::Opened:
                break;
        }
        for (const auto& library : list.libraries) {
            if (!library->permanent && library->device == file.device && library->inode == file.inode) {
                ++library->count;
                return Loaded{library->module, ERROR_SUCCESS};
            }
        }
        return LoadFile(list, file, path, name);
    }
    return Loaded{nullptr, ERROR_MOD_NOT_FOUND};
}

Freed FreeDeviceLibrary(HMODULE module) {
    LibraryList& list = List();
    std::lock_guard guard(list.lock);
    Library* library = list.Find(module);
    if (library == nullptr) return Freed{};
    Freed freed{true, library->name};
    if (library->permanent || --library->count > 0) return freed;
    // Its resources go first: nothing may reach its bytes once it is unmapped.
    resources::UnregisterModule(library->module);
    std::unique_ptr<Library> gone;
    for (auto entry = list.libraries.begin(); entry != list.libraries.end(); ++entry) {
        if (entry->get() == library) {
            gone = std::move(*entry);
            list.libraries.erase(entry);
            break;
        }
    }
    gone.reset();  // unloads it, running its clean-up
    return freed;
}

Found FindExport(HMODULE module, LPCWSTR name) {
    LibraryList& list = List();
    std::lock_guard guard(list.lock);
    const Library* library = list.Find(module);
    if (library == nullptr) {
        // The program's own module has no exports; anything else is no module.
        bool isModule = module == nullptr || resources::ModuleFor(module) != nullptr;
        return Found{nullptr, isModule ? DWORD(ERROR_PROC_NOT_FOUND) : DWORD(ERROR_INVALID_HANDLE)};
    }
    // A null name is ordinal 0, which no export has.
    if (IS_INTRESOURCE(name)) {
        const uint32_t ordinal = LOWORD(name);
        for (const Export& entry : library->exports) {
            if (ordinal != 0 && entry.ordinal == ordinal) return Found{entry.address, ERROR_SUCCESS};
        }
        return Found{nullptr, ERROR_PROC_NOT_FOUND};
    }
    // Export names are ASCII, compared exactly: a name with anything else
    // matches none.
    std::string narrow;
    for (const WCHAR* unit = name; *unit != 0; ++unit) {
        if (*unit >= 0x80) return Found{nullptr, ERROR_PROC_NOT_FOUND};
        narrow += char(*unit);
    }
    for (const Export& entry : library->exports) {
        if (entry.name && *entry.name == narrow) return Found{entry.address, ERROR_SUCCESS};
    }
    return Found{nullptr, ERROR_PROC_NOT_FOUND};
}

}  // namespace ppc::libraries
