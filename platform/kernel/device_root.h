// The host folder that holds the device's file system.
#pragma once

#include <filesystem>

namespace ppc::kernel {

// The host folder that holds the device's file system. PPC_ROOT, or
// $XDG_DATA_HOME/ppc-device (~/.local/share/ppc-device). Created on first use;
// a root that cannot be created is a fatal, clearly reported error.
const std::filesystem::path& DeviceRoot();
// For tests: use another root from now on (creates it).
void SetDeviceRoot(const std::filesystem::path& root);

}  // namespace ppc::kernel
