/*
 * Turns a bare file name into the device paths to try, and finds the running program's own folder
 * by comparing its executable's location with the device root.
 */
#include "kernel/device_search.h"

#include <system_error>

#include "kernel/device_root.h"
#include "kernel/unicode_text.h"

namespace ppc::kernel {

std::optional<std::u16string> ProgramDeviceFolder() {
    std::error_code error;
    // Both paths are made canonical because the comparison below is purely textual; a symbolic
    // link in either would make it fail.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return std::nullopt;
    const std::filesystem::path root = std::filesystem::canonical(DeviceRoot(), error);
    if (error) return std::nullopt;
    const std::filesystem::path relative = program.parent_path().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::u16string folder;
    for (const std::filesystem::path& component : relative) {
        // A program directly in the root yields ".", hence an empty folder, and DeviceSearchPaths
        // then builds "\Notes.exe".
        if (component == ".") continue;
        folder += u'\\';
        folder += ToUtf16(component.string());
    }
    return folder;
}

// The result is a view into `path` and is empty when the path ends in a separator.
std::u16string_view DeviceFileName(std::u16string_view path) {
    const size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::vector<std::u16string> DeviceSearchPaths(std::u16string_view name,
                                              const std::optional<std::u16string>& programFolder) {
    if (name.find_first_of(u"\\/") != std::u16string_view::npos) return {std::u16string(name)};
    std::vector<std::u16string> paths;
    if (programFolder) paths.push_back(*programFolder + u'\\' + std::u16string(name));
    std::u16string inWindows = u"\\Windows\\" + std::u16string(name);
    // A program running from \Windows would otherwise have the same path tried twice.
    if (paths.empty() || paths.front() != inWindows) paths.push_back(std::move(inWindows));
    return paths;
}

}  // namespace ppc::kernel
