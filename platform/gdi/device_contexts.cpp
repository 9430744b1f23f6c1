// Device contexts: memory contexts for programs, surface contexts for the
// window layer, and what the device reports about itself.
#include <string>

#include "ce/kernel.h"
#include "gdi/object_table.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int DotsPerInch = 96;

}  // namespace

// The given context is only checked, and null is accepted; nothing is copied from it. The `true`
// marks a memory context, the one kind DeleteDC will remove.
HDC CreateCompatibleDC(HDC context) {
    auto lock = LockDrawing();
    if (context && !Require<Context>(context)) return nullptr;
    return static_cast<HDC>(AddObject(NewContext(true)));
}

BOOL DeleteDC(HDC context) {
    auto lock = LockDrawing();
    auto found = Require<Context>(context);
    if (!found) return FALSE;
    if (!found->memory) {
        // Window contexts belong to the window layer, which releases them.
        ppc::kernel::Warn("DeleteDC on a window's context; release it with ReleaseDC or EndPaint instead");
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveObject(context);
    return TRUE;
}

// The answers describe the device's screen whichever valid context is asked, memory contexts
// included. Zero stands for both a bad handle and an index not handled here.
int GetDeviceCaps(HDC context, int index) {
    auto lock = LockDrawing();
    if (!Require<Context>(context)) return 0;
    switch (index) {
        case HORZRES: return ScreenWidth;
        case VERTRES: return ScreenHeight;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case LOGPIXELSX:
        case LOGPIXELSY: return DotsPerInch;
        default:
            ppc::kernel::NotImplemented("GetDeviceCaps", "index " + std::to_string(index));
            return 0;
    }
}

namespace ppc::gdi {

// The context shares ownership of the surface. It is made with `memory` false, so DeleteDC refuses
// it and DestroySurfaceContext is its way out.
HDC CreateSurfaceContext(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip) {
    if (!surface) return nullptr;
    auto lock = LockDrawing();
    auto context = NewContext(false);
    context->windowSurface = std::move(surface);
    context->origin = origin;
    context->clip = std::move(clip);
    return static_cast<HDC>(AddObject(std::move(context)));
}

// Handles that are unknown or name a memory context are ignored without an error.
void DestroySurfaceContext(HDC context) {
    auto lock = LockDrawing();
    auto found = FindObject<Context>(context);
    if (found && !found->memory) RemoveObject(context);
}

// The returned pointer keeps the surface alive after the lock is released, even if the context is
// then destroyed.
std::shared_ptr<Surface> ContextSurface(HDC context) {
    auto lock = LockDrawing();
    auto found = FindObject<Context>(context);
    return found ? found->surface() : nullptr;
}

}  // namespace ppc::gdi
