// Device paths ("\\Windows\\x.txt") mapped into the device's root folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ppc::kernel {

// Maps a device path ("\Windows\x.txt", "\pim.vol") into the root. Matching
// of existing components is case-insensitive. Returns nothing for paths that
// would leave the root ("..", drive letters, host absolute paths).
std::optional<std::filesystem::path> MapDevicePath(std::u16string_view devicePath);

}  // namespace ppc::kernel
