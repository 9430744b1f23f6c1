// The host folder holding the device's file system.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "kernel/device_root.h"
#include "kernel/diagnostics.h"

namespace ppc::kernel {
namespace {

std::filesystem::path DefaultRoot() {
    if (const char* root = std::getenv("PPC_ROOT"); root != nullptr && *root != '\0') {
        return root;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::filesystem::path(data) / "ppc-device";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "share" / "ppc-device";
}

// A missing root is fatal rather than an error code: every file, the registry
// and the PIM store live under it, so carrying on would either scatter the
// user's data somewhere unexpected or silently drop what the program saves.
void CreateOrExit(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (!error && !std::filesystem::is_directory(root, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        std::fprintf(stderr, "%s: cannot create the device folder \"%s\": %s\n", ProgramName().c_str(),
                     root.c_str(), error.message().c_str());
        std::exit(1);
    }
}

struct RootState {
    std::mutex mutex;
    std::filesystem::path root;
    bool ready = false;
};

RootState& State() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static RootState& state = *new RootState;
    return state;
}

}  // namespace

const std::filesystem::path& DeviceRoot() {
    RootState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.ready) {
        std::filesystem::path root = DefaultRoot();
        CreateOrExit(root);
        state.root = std::filesystem::absolute(root);
        state.ready = true;
    }
    return state.root;
}

void SetDeviceRoot(const std::filesystem::path& root) {
    RootState& state = State();
    std::lock_guard lock(state.mutex);
    CreateOrExit(root);
    state.root = std::filesystem::absolute(root);
    state.ready = true;
}

}  // namespace ppc::kernel
