#include "display/sdl_library.h"

#include <dlfcn.h>

namespace ppc::display {
namespace {

// SDL2's library name on Linux, stable across its releases.
constexpr const char* LibraryName = "libSDL2-2.0.so.0";

struct Loaded {
    SdlCalls calls;
    std::string failure;  // empty when every call was found
};

Loaded Load() {
    Loaded loaded;
    // Kept for the life of the process: windows may close as it exits.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        loaded.failure = std::string("SDL2 cannot be loaded (") + (reason ? reason : LibraryName) + ")";
        return loaded;
    }
#define PPC_SDL_FIND(name)                                                                      \
    loaded.calls.name = reinterpret_cast<decltype(loaded.calls.name)>(dlsym(library, #name));  \
    if (!loaded.calls.name && loaded.failure.empty()) loaded.failure = std::string(LibraryName) + " lacks " #name;
    PPC_SDL_CALLS(PPC_SDL_FIND)
#undef PPC_SDL_FIND
    return loaded;
}

const Loaded& TheLibrary() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const SdlCalls* LoadSdl(std::string* error) {
    const Loaded& loaded = TheLibrary();
    if (loaded.failure.empty()) return &loaded.calls;
    if (error) *error = loaded.failure;
    return nullptr;
}

const SdlCalls& Sdl() { return TheLibrary().calls; }

}  // namespace ppc::display
