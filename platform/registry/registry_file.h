// The registry file "\registry.reg" in the device root, shared by every
// process of the device session: reads under a shared lock, each change a
// read-modify-write under an exclusive one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "registry/registry_tree.h"

namespace ppc::registry {

std::filesystem::path RegistryFilePath();

// The registry as the file holds it now; empty if there is no file.
RegistryTree ReadRegistry();

// Applies `change` to the current content. When it returns ERROR_SUCCESS
// (0) and sets `changed`, the file is replaced atomically. Returns the
// change's result, or an error when the file could not be read or written
// (then nothing is lost: the file keeps its previous content).
using RegistryChange = std::function<int32_t(RegistryTree& tree, bool& changed)>;
int32_t UpdateRegistry(const RegistryChange& change);

}  // namespace ppc::registry
