#include "kernel/zone_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/descriptor.h"

namespace ppc::kernel {
namespace {

constexpr size_t MostNameLength = 255;
// The tz database's links lead straight to their zone; a few more allow
// for a link to a link.
constexpr int MostLinks = 8;
// Zones kept by the process: far more than a calendar names.
constexpr size_t MostKeptZones = 256;

std::vector<std::string> PartsOf(std::string_view name) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (true) {
        const size_t slash = name.find('/', begin);
        parts.emplace_back(name.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin));
        if (slash == std::string_view::npos) return parts;
        begin = slash + 1;
    }
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

// Where the link `parts[index]` leads, as a name beneath the folder, with
// the parts after it; nothing when it leads out of the folder.
std::optional<std::string> LinkedName(const std::filesystem::path& folder, const std::vector<std::string>& parts,
                                      size_t index, std::string_view target) {
    std::vector<std::string> resolved(parts.begin(), parts.begin() + ptrdiff_t(index));
    if (!target.empty() && target.front() == '/') {
        // An absolute link is followed only into the folder itself.
        const std::string prefix = folder.string() + "/";
        if (target.substr(0, prefix.size()) != prefix) return std::nullopt;
        target.remove_prefix(prefix.size());
        resolved.clear();
    }
    for (const std::string& part : PartsOf(target)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (resolved.empty()) return std::nullopt;
            resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
    }
    resolved.insert(resolved.end(), parts.begin() + ptrdiff_t(index) + 1, parts.end());
    return Joined(resolved);
}

// The zone file's bytes: each part of the name opened from the folder
// before it without following a link, so that nothing outside the folder
// is opened; a link is followed only as its name beneath the folder says.
std::optional<std::string> ReadZoneFile(const std::filesystem::path& folder, std::string name) {
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) return std::nullopt;
    for (int link = 0; link <= MostLinks; ++link) {
        if (!IsZoneName(name)) return std::nullopt;
        const std::vector<std::string> parts = PartsOf(name);
        Descriptor current;
        int at = root.get();
        std::optional<std::string> linked;
        for (size_t index = 0; index < parts.size() && !linked; ++index) {
            const bool last = index + 1 == parts.size();
            const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK | O_NOCTTY : O_DIRECTORY);
            Descriptor next(::openat(at, parts[index].c_str(), flags));
            if (next.valid()) {
                if (last) return ReadZoneBytes(next.get());
                current = std::move(next);
                at = current.get();
                continue;
            }
            if (errno != ELOOP && errno != ENOTDIR) return std::nullopt;
            char target[MostNameLength + 1];
            const ssize_t length = ::readlinkat(at, parts[index].c_str(), target, sizeof target);
            if (length <= 0 || size_t(length) >= sizeof target) return std::nullopt;
            linked = LinkedName(folder, parts, index, std::string_view(target, size_t(length)));
            if (!linked) return std::nullopt;
        }
        if (!linked) return std::nullopt;
        name = std::move(*linked);
    }
    return std::nullopt;
}

}  // namespace

bool IsZoneName(std::string_view name) {
    if (name.empty() || name.size() > MostNameLength || name.front() == '/') return false;
    for (char character : name) {
        const bool allowed = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
                             (character >= '0' && character <= '9') || character == '/' || character == '_' ||
                             character == '+' || character == '-' || character == '.';
        if (!allowed) return false;
    }
    for (const std::string& part : PartsOf(name)) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

std::shared_ptr<const ZoneRules> ZoneNamedIn(const std::filesystem::path& folder, std::string_view name) {
    if (!IsZoneName(name)) return nullptr;
    const auto bytes = ReadZoneFile(folder, std::string(name));
    if (!bytes) return nullptr;
    auto rules = ZoneRules::Read(*bytes);
    return rules ? std::make_shared<const ZoneRules>(std::move(*rules)) : nullptr;
}

std::shared_ptr<const ZoneRules> ZoneNamed(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ZoneRules>, std::less<>> kept;
    if (!IsZoneName(name)) return nullptr;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = kept.find(name); found != kept.end()) return found->second;
    }
    auto rules = ZoneNamedIn(HostZoneFolder, name);
    const std::lock_guard lock(mutex);
    if (kept.size() >= MostKeptZones) kept.clear();
    kept.emplace(std::string(name), rules);  // an unknown name too: it is not looked for again
    return rules;
}

// A regular file's bytes, when it holds no more than a zone file may.
std::optional<std::string> ReadZoneBytes(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || uint64_t(status.st_size) > MostZoneFileBytes) {
        return std::nullopt;
    }
    std::string bytes(MostZoneFileBytes + 1, '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t read = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return std::nullopt;
        if (read == 0) break;
        filled += size_t(read);
    }
    if (filled > MostZoneFileBytes) return std::nullopt;  // it grew meanwhile
    bytes.resize(filled);
    return bytes;
}

}  // namespace ppc::kernel
