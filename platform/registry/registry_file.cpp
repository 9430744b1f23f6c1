#include "registry/registry_file.h"

#include <sys/stat.h>

#include <mutex>
#include <set>
#include <string>

#include "ce/kernel.h"
#include "kernel/device.h"
#include "registry/atomic_file.h"
#include "registry/file_lock.h"
#include "registry/registry_encoding.h"
#include "registry/registry_text.h"

namespace ppc::registry {
namespace {

std::filesystem::path LockFilePath() { return kernel::DeviceRoot() / "registry.lock"; }

// Each damaged file content is reported once per process, not on every read.
void WarnUnreadable(const std::filesystem::path& file, const std::string& bytes, const ParsedRegistry& parsed) {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static std::mutex& mutex = *new std::mutex;
    // Never destroyed: programs' static objects may still call in while the process exits.
    static std::set<size_t>& reported = *new std::set<size_t>;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(std::hash<std::string>{}(bytes)).second) {
            return;
        }
    }
    for (const UnreadableLine& line : parsed.unreadable) {
        kernel::Warn(file.string() + ":" + std::to_string(line.number) + ": unreadable line skipped: " + line.reason);
    }
}

struct Loaded {
    bool ok = false;
    std::string bytes;
    ParsedRegistry parsed;
};

Loaded Load(const std::filesystem::path& file) {
    Loaded loaded;
    if (const std::string failure = ReadWholeFile(file, loaded.bytes); !failure.empty()) {
        kernel::Warn(failure);
        return loaded;
    }
    loaded.parsed = ParseRegistryText(DecodeRegistryBytes(loaded.bytes));
    WarnUnreadable(file, loaded.bytes, loaded.parsed);
    loaded.ok = true;
    return loaded;
}

// Keeps the damaged original under a name not yet taken, before the rewrite
// drops its unreadable lines.
bool CopyAside(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path aside = file.string() + ".unreadable";
    for (int number = 2; std::filesystem::exists(aside); ++number) {
        aside = file.string() + ".unreadable." + std::to_string(number);
    }
    if (const std::string failure = ReplaceFile(aside, bytes); !failure.empty()) {
        kernel::Warn(failure);
        return false;
    }
    kernel::Warn("the unreadable lines of \"" + file.string() + "\" are kept in \"" + aside.string() + "\"");
    return true;
}

}  // namespace

std::filesystem::path RegistryFilePath() {
    // Finding the name without regard to case lists the root folder; once the
    // file exists its name stays, so it is looked up once per root.
    static std::mutex& mutex = *new std::mutex;
    static std::filesystem::path& root = *new std::filesystem::path;
    static std::filesystem::path& found = *new std::filesystem::path;
    std::lock_guard guard(mutex);
    if (!found.empty() && root == kernel::DeviceRoot() && std::filesystem::exists(found)) return found;
    std::filesystem::path file = kernel::MapDevicePath(u"\\registry.reg").value_or(kernel::DeviceRoot() / "registry.reg");
    root = kernel::DeviceRoot();
    found = std::filesystem::exists(file) ? file : std::filesystem::path();
    return file;
}

namespace {

// The file is only ever replaced whole (a rename), so a file with the same
// inode, size and time as the one read last still holds what was parsed.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return FileIdentity{};
    return FileIdentity{true, status.st_dev, status.st_ino, status.st_size,
                        int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

struct ReadCache {
    std::mutex mutex;
    bool valid = false;
    std::filesystem::path file;
    FileIdentity identity;
    RegistryTree tree;
};

ReadCache& Cache() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static ReadCache& cache = *new ReadCache;
    return cache;
}

}  // namespace

RegistryTree ReadRegistry() {
    // Programs read the registry often (a date format per appointment shown),
    // so an unchanged file is not read and parsed again.
    const std::filesystem::path file = RegistryFilePath();
    ReadCache& cache = Cache();
    {
        std::lock_guard guard(cache.mutex);
        if (cache.valid && cache.file == file && cache.identity.exists && cache.identity == IdentityOf(file))
            return cache.tree;
    }
    const FileLock lock(LockFilePath(), FileLock::Mode::Shared);
    const FileIdentity identity = IdentityOf(file);
    Loaded loaded = Load(file);
    std::lock_guard guard(cache.mutex);
    cache.valid = loaded.ok;
    cache.file = file;
    cache.identity = identity;
    cache.tree = loaded.parsed.tree;
    return std::move(loaded.parsed.tree);
}

int32_t UpdateRegistry(const RegistryChange& change) {
    const FileLock lock(LockFilePath(), FileLock::Mode::Exclusive);
    if (!lock.locked()) {
        return ERROR_ACCESS_DENIED;
    }
    const std::filesystem::path file = RegistryFilePath();
    Loaded loaded = Load(file);
    if (!loaded.ok) {
        // Writing now would replace content we could not read.
        return ERROR_ACCESS_DENIED;
    }
    bool changed = false;
    const int32_t result = change(loaded.parsed.tree, changed);
    if (result != ERROR_SUCCESS || !changed) {
        return result;
    }
    if (!loaded.parsed.unreadable.empty() && !CopyAside(file, loaded.bytes)) {
        return ERROR_ACCESS_DENIED;
    }
    const std::string failure = ReplaceFile(file, EncodeRegistryText(FormatRegistryText(loaded.parsed.tree)));
    if (!failure.empty()) {
        kernel::Warn(failure);
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}  // namespace ppc::registry
