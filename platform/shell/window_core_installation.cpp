// Every program and test that links the whole window system gets the controls
// and the shell installed into the window core before anything runs.
#include "controls/controls.h"
#include "shell/shell.h"

namespace {
struct InstallUpperLayers {
    InstallUpperLayers() {
        ppc::controls::InstallIntoWindowCore();
        ppc::shell::InstallIntoWindowCore();
    }
} installUpperLayers;
}  // namespace
