/*
 * Gives the tests their two modules, registering vesperon's just once, when it is first asked for.
 */
#include "test_modules.h"

#include "ce/resources.h"
#include "resources/module.h"

namespace ppc::resources::testing {

HINSTANCE TestModule() {
    return GetModuleHandle(nullptr);
}

HINSTANCE VesperonModule() {
    static HINSTANCE module = RegisterModule(VesperonResFile(), u"vesperon");
    return module;
}

}  // namespace ppc::resources::testing
