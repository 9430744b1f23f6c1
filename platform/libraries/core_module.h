// The device's core library, coredll.dll: the layer itself, seen as a module
// that programs load and look exports up in. It is always there.
#pragma once

#include <span>

#include "libraries/library_table.h"

namespace ppc::libraries {

std::span<const LibraryExport> CoreExports();
inline constexpr char16_t kCoreModuleName[] = u"coredll.dll";

}  // namespace ppc::libraries
