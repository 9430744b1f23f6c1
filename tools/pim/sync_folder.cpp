// Item files read and written through the folder's descriptor.
#include "sync_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "store_access.h"

namespace ppc::pim::sync {

namespace {

constexpr const char* TemporaryPrefix = ".pim-sync-write-";

FileIdentity IdentityOf(const struct stat& status) {
    return {uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
            int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

ItemFolder::ItemFolder(const std::filesystem::path& path, bool create) : path_(path) {
    if (create) ::mkdir(path.c_str(), 0755);
    // The folder the user names may be a link (a vdir kept elsewhere); what
    // is inside it is opened through the descriptor, never through a link.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) throw StoreError("cannot open the folder " + path.string() + ": " + Reason());
}

ItemFolder::ItemFolder(const ItemFolder& parent, const std::string& name, bool create) : path_(parent.path_ / name) {
    if (create) ::mkdirat(parent.descriptor_, name.c_str(), 0755);
    descriptor_ = ::openat(parent.descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor_ < 0) throw StoreError("cannot open the folder " + path_.string() + ": " + Reason());
}

ItemFolder::~ItemFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<FolderEntry> ItemFolder::Files() const {
    const int copy = ::dup(descriptor_);
    if (copy < 0) throw StoreError("cannot read the folder " + path_.string() + ": " + Reason());
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        ::close(copy);
        throw StoreError("cannot read the folder " + path_.string() + ": " + Reason());
    }
    ::rewinddir(directory);
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        struct stat status;
        if (::fstatat(descriptor_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode)) continue;
        entries.push_back({entry->d_name, IdentityOf(status)});
    }
    ::closedir(directory);
    return entries;
}

std::optional<std::string> ItemFolder::Read(const std::string& name, FileIdentity* identity) const {
    const int file = ::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    struct stat status;
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
    const bool failed = got < 0;
    ::close(file);
    if (failed) throw StoreError("cannot read " + (path_ / name).string() + ": " + Reason());
    if (identity != nullptr) *identity = IdentityOf(status);
    return bytes;
}

bool ItemFolder::Exists(const std::string& name) const {
    struct stat status;
    return ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

FileIdentity ItemFolder::Write(const std::string& name, const std::string& text, bool durable) const {
    static std::mt19937_64 random{std::random_device{}()};
    const std::string temporary = TemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(random());
    mode_t mode = 0644;
    struct stat old;
    if (::fstatat(descriptor_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    }
    const int file = ::openat(descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file < 0) throw StoreError("cannot write in " + path_.string() + ": " + Reason());
    auto fail = [&](const std::string& what) {
        const std::string reason = Reason();
        ::close(file);
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        throw StoreError("cannot " + what + " " + (path_ / name).string() + ": " + reason);
    };
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        done += size_t(wrote);
    }
    // umask may have narrowed the mode the file was made with.
    if (::fchmod(file, mode) != 0 || (durable && ::fsync(file) != 0)) fail("write");
    struct stat status;
    if (::fstat(file, &status) != 0) fail("write");
    ::close(file);
    if (::renameat(descriptor_, temporary.c_str(), descriptor_, name.c_str()) != 0) {
        const std::string reason = Reason();
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        throw StoreError("cannot write " + (path_ / name).string() + ": " + reason);
    }
    return IdentityOf(status);
}

void ItemFolder::Flush() const {
    // Every write of the file system at once: one wait, however many files.
    if (::syncfs(descriptor_) != 0) throw StoreError("cannot write in " + path_.string() + ": " + Reason());
}

void ItemFolder::Remove(const std::string& name) const {
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0 && errno != ENOENT) {
        throw StoreError("cannot remove " + (path_ / name).string() + ": " + Reason());
    }
}

bool ItemFolder::TryLock() const { return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }

void ItemFolder::RemoveLeftovers() const {
    const int copy = ::dup(descriptor_);
    if (copy < 0) return;
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        ::close(copy);
        return;
    }
    ::rewinddir(directory);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strncmp(entry->d_name, TemporaryPrefix, std::strlen(TemporaryPrefix)) == 0) leftovers.push_back(entry->d_name);
    }
    ::closedir(directory);
    for (const std::string& name : leftovers) ::unlinkat(descriptor_, name.c_str(), 0);
}

}  // namespace ppc::pim::sync
