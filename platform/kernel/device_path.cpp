// Device paths ("\Windows\Notes.exe") to host paths under the device root.
#include <deque>
#include <system_error>
#include <vector>

#include "kernel/case_mapping.h"
#include "kernel/device_path.h"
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

// The host entry of the folder whose name matches, preferring an exact match.
std::filesystem::path MatchEntry(const std::filesystem::path& folder, std::u16string_view component) {
    const std::string exact = ToUtf8(component);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder / exact, error))) {
        return exact;
    }
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (SameTextIgnoringCase(ToUtf16(name), component)) {
            return name;
        }
    }
    return exact;
}

bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto pathPart = path.begin();
    for (const auto& rootPart : root) {
        if (rootPart.empty()) {
            continue;  // the trailing separator of "dir/"
        }
        if (pathPart == path.end() || *pathPart != rootPart) {
            return false;
        }
        ++pathPart;
    }
    return true;
}

// Where the path really leads, following symbolic links the way the host
// will, including links whose target does not exist (yet): creating a file
// through such a link would create it at the target.
std::optional<std::filesystem::path> RealLocation(const std::filesystem::path& realRoot,
                                                  const std::filesystem::path& relative) {
    constexpr int kMaximumLinks = 40;  // as the host gives up (ELOOP)
    std::deque<std::filesystem::path> pending(relative.begin(), relative.end());
    std::filesystem::path current = realRoot;
    int links = 0;
    while (!pending.empty()) {
        const std::filesystem::path component = pending.front();
        pending.pop_front();
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            current = current.parent_path();
            continue;
        }
        std::filesystem::path next = current / component;
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(next, error))) {
            current = std::move(next);
            continue;
        }
        if (++links > kMaximumLinks) {
            return std::nullopt;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(next, error);
        if (error) {
            return std::nullopt;
        }
        if (target.is_absolute()) {
            current = target.root_path();
        }
        const std::filesystem::path targetRelative = target.relative_path();
        pending.insert(pending.begin(), targetRelative.begin(), targetRelative.end());
    }
    return current;
}

}  // namespace

std::optional<std::filesystem::path> MapDevicePath(std::u16string_view devicePath) {
    const auto components = Components(devicePath);
    if (!components) {
        return std::nullopt;
    }
    const std::filesystem::path& root = DeviceRoot();
    std::filesystem::path host = root;
    for (const std::u16string_view component : *components) {
        host /= MatchEntry(host, component);
    }
    // A symbolic link inside the root may point anywhere: judge where the
    // path really leads.
    std::error_code error;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    const auto real = RealLocation(realRoot, host.lexically_relative(root));
    if (!real || !IsWithin(*real, realRoot)) {
        return std::nullopt;
    }
    return host;
}

}  // namespace ppc::kernel
