// Linked into every program as an object file, so that the application
// class is registered before WinMain runs.
#include "pimstore/application.h"

namespace {

const bool registered = [] {
    ppc::pimstore::RegisterApplicationClass();
    return true;
}();

}  // namespace
