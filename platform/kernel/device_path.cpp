// Device paths ("\Windows\Notes.exe") resolved under the device root through descriptors.
#include "kernel/device_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "kernel/case_mapping.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"

namespace ppc::kernel {
namespace {

// The components of the path, or nothing when one could lead out of the root.
std::optional<std::vector<std::u16string_view>> Components(std::u16string_view path) {
    std::vector<std::u16string_view> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        const std::u16string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == u".") {
            continue;
        }
        // ".." could climb out; ':' marks a drive ("C:") or a stream, and NUL
        // would cut the host name short.
        if (component == u".." || component.find_first_of(std::u16string_view(u":\0", 2)) != component.npos) {
            return std::nullopt;
        }
        components.push_back(component);
    }
    return components;
}

// The name in the folder that matches the component, preferring an exact
// match, else the component as given. The folder is listed through its own
// descriptor, so the names are those of the folder that was opened.
std::string MatchName(int folder, std::u16string_view component) {
    std::string exact = ToUtf8(component);
    struct stat status {};
    if (::fstatat(folder, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return exact;
    }
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return exact;
    }
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return exact;
    }
    std::string found = std::move(exact);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && SameTextIgnoringCase(ToUtf16(name), component)) {
            found = name;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

// The folder `name` in `folder`, never through a link. O_PATH: a folder
// that may be passed through but not listed is passed through, as a walk by
// name would.
Descriptor OpenFolderIn(int folder, const std::string& name, MissingFolders missing) {
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor opened(::openat(folder, name.c_str(), kFlags));
    if (!opened.valid() && errno == ENOENT && missing == MissingFolders::Create) {
        if (::mkdirat(folder, name.c_str(), 0777) == 0 || errno == EEXIST) {
            opened = Descriptor(::openat(folder, name.c_str(), kFlags));
        }
    }
    if (!opened.valid() && errno == ENOTDIR) {
        // The host says "not a folder" of a link too: say which.
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            errno = ELOOP;
        } else {
            errno = ENOTDIR;
        }
    }
    return opened;
}

}  // namespace

Descriptor DeviceEntry::Open(int flags, mode_t mode) const {
    return Descriptor(::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

bool DeviceEntry::Status(struct stat& status) const {
    return ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string DeviceEntry::NameThroughFolder() const {
    return "/proc/self/fd/" + std::to_string(folder.get()) + "/" + name;
}

DeviceEntry ResolveDevicePath(std::u16string_view devicePath, MissingFolders missing) {
    DeviceEntry entry;
    const auto components = Components(devicePath);
    if (!components) {
        entry.error = EINVAL;
        return entry;
    }
    // The root is where the user put the device, a link of theirs included.
    entry.shown = DeviceRoot();
    Descriptor folder(::open(entry.shown.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        entry.error = errno;
        return entry;
    }
    if (components->empty()) {
        entry.folder = std::move(folder);
        entry.name = ".";
        return entry;
    }
    for (size_t index = 0; index + 1 < components->size(); ++index) {
        const std::string name = MatchName(folder.get(), (*components)[index]);
        Descriptor next = OpenFolderIn(folder.get(), name, missing);
        if (!next.valid()) {
            entry.error = errno;
            return entry;
        }
        folder = std::move(next);
        entry.shown /= name;
    }
    entry.name = MatchName(folder.get(), components->back());
    entry.shown /= entry.name;
    entry.folder = std::move(folder);
    return entry;
}

std::string ResolveFailureText(int error) {
    switch (error) {
        case EINVAL:
            return "leaves the device folder";
        case ELOOP:
            return "is reached through a symbolic link, which is never followed";
        default:
            return std::strerror(error);
    }
}

bool LinkLeadsOutOfDevice(const DeviceEntry& entry) {
    char target[4096];
    const ssize_t length = ::readlinkat(entry.folder.get(), entry.name.c_str(), target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target) return true;
    const std::filesystem::path text(std::string(target, size_t(length)));
    const std::filesystem::path root = DeviceRoot().lexically_normal();
    const std::filesystem::path led =
        (text.is_absolute() ? text : entry.shown.parent_path() / text).lexically_normal();
    const std::filesystem::path relative = led.lexically_relative(root);
    return relative.empty() || *relative.begin() == "..";
}

}  // namespace ppc::kernel
