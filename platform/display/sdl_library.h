// SDL2, loaded when the first window opens: a headless program never maps it,
// nor the display and sound libraries it brings. Only the display's own
// sources include this.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace ppc::display {

// The calls the window makes, each a member named as SDL names it.
#define PPC_SDL_CALLS(CALL) \
    CALL(SDL_CreateRGBSurfaceWithFormat) \
    CALL(SDL_CreateRenderer) \
    CALL(SDL_CreateTexture) \
    CALL(SDL_CreateWindow) \
    CALL(SDL_DestroyRenderer) \
    CALL(SDL_DestroyTexture) \
    CALL(SDL_DestroyWindow) \
    CALL(SDL_FreeSurface) \
    CALL(SDL_GetDisplayUsableBounds) \
    CALL(SDL_GetError) \
    CALL(SDL_GetKeyFromName) \
    CALL(SDL_GetRendererOutputSize) \
    CALL(SDL_GetScancodeFromKey) \
    CALL(SDL_GetWindowID) \
    CALL(SDL_GetWindowMinimumSize) \
    CALL(SDL_GetWindowSize) \
    CALL(SDL_GetWindowTitle) \
    CALL(SDL_GetWindowWMInfo) \
    CALL(SDL_InitSubSystem) \
    CALL(SDL_PollEvent) \
    CALL(SDL_PushEvent) \
    CALL(SDL_QuitSubSystem) \
    CALL(SDL_RaiseWindow) \
    CALL(SDL_RenderClear) \
    CALL(SDL_RenderCopy) \
    CALL(SDL_RenderPresent) \
    CALL(SDL_RenderReadPixels) \
    CALL(SDL_RenderSetIntegerScale) \
    CALL(SDL_RenderSetLogicalSize) \
    CALL(SDL_SetHint) \
    CALL(SDL_SetRenderDrawColor) \
    CALL(SDL_SetTextureScaleMode) \
    CALL(SDL_SetWindowIcon) \
    CALL(SDL_SetWindowMinimumSize) \
    CALL(SDL_SetWindowTitle) \
    CALL(SDL_ShowWindow) \
    CALL(SDL_StartTextInput) \
    CALL(SDL_StopTextInput) \
    CALL(SDL_UpdateTexture) \
    CALL(SDL_WaitEventTimeout) \
    CALL(SDL_strlcpy)

struct SdlCalls {
#define PPC_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    PPC_SDL_CALLS(PPC_SDL_MEMBER)
#undef PPC_SDL_MEMBER
};

// Loads SDL2 at the first call and finds its calls; null, with the reason in
// `error`, when the library or one of its calls is missing (said again on
// every call).
const SdlCalls* LoadSdl(std::string* error);

// The calls, once LoadSdl has found them.
const SdlCalls& Sdl();

}  // namespace ppc::display
