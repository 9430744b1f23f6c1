// Where a bare file name ("PITools.dll", "Notes.exe") is looked for on the
// device: the running program's own folder, then \Windows. A name with a
// folder in it is a path from the device's root and is taken as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::kernel {

// The device folder the running program was started from ("\Program
// Files\Vesperon"), or nothing when it runs from outside the device folder.
std::optional<std::u16string> ProgramDeviceFolder();

// The device paths to try for `name`, in order, for a program in `programFolder`.
std::vector<std::u16string> DeviceSearchPaths(std::u16string_view name,
                                              const std::optional<std::u16string>& programFolder);

// The last component of a device path ("Notes.exe" of "\Windows\Notes.exe").
std::u16string_view DeviceFileName(std::u16string_view path);

}  // namespace ppc::kernel
