#include "libraries/core_module.h"

#include "windows.h"

namespace ppc::libraries {
namespace {

template <typename Function>
void (*Address(Function* function))() {
    return reinterpret_cast<void (*)()>(function);
}

// Programs reach these by number, as the platform's core library numbers them.
const LibraryExport kExports[] = {
    {"GetForegroundWindow", 1397, Address(&GetForegroundWindow)},
};

}  // namespace

std::span<const LibraryExport> CoreExports() { return kExports; }

}  // namespace ppc::libraries
