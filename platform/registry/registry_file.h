// The registry file "\registry.reg" in the device root, shared by every
// process of the device session. The parsed file is kept in memory and
// shared by every read until the file changes; each change is a
// read-modify-write under an exclusive lock, replacing the file whole.
// Whether the file changed is seen from its identity, looked at once per
// message turn of the program (every read when no turn counter is installed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "registry/registry_tree.h"

namespace ppc::registry {

// A larger file is refused whole, never half read.
inline constexpr uint64_t kLargestRegistryFile = uint64_t(64) << 20;

// The registry as the file holds it now; empty if there is no file, or if
// the file may not be used (a link, too large: said once on standard error).
std::shared_ptr<const RegistryTree> ReadRegistry();

// Applies `change` to the current content. When it returns ERROR_SUCCESS
// (0) and sets `changed`, the file is replaced atomically. Returns the
// change's result, or an error when the file could not be read or written;
// then the file keeps its previous content and the reason is said once on
// standard error and in the trace.
// How many times this process has parsed the file: what reads and writes
// cost, for the tests and benchmarks that keep it bounded.
uint64_t RegistryParseCount();

// Where the message loop above tells its turns: a read trusts the file's
// identity as it was last looked at while the counter still gives the same
// number. Writes look at the file under the lock all the same.
using MessageTurnCounter = uint64_t (*)();
void InstallMessageTurnCounter(MessageTurnCounter counter);

using RegistryChange = std::function<int32_t(RegistryTree& tree, bool& changed)>;
// True when the file as it is now already holds what the change would make:
// then nothing is written and no lock is taken.
using RegistryAlreadyMade = std::function<bool(const RegistryTree& tree)>;
int32_t UpdateRegistry(const RegistryChange& change, const RegistryAlreadyMade& alreadyMade = {});

}  // namespace ppc::registry
