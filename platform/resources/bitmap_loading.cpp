// LoadBitmap: a bitmap resource becomes a bitmap object of the drawing layer.
#include "ce/kernel.h"
#include "ce/resources.h"
#include "gdi/surface.h"
#include "kernel/diagnostics.h"
#include "resources/dib.h"
#include "resources/module.h"
#include "resources/resource_name.h"

HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) {
    using namespace ppc;
    if (instance == nullptr) {
        // The system's own pictures (OBM_...); the device has none.
        kernel::NotImplemented("LoadBitmap", "NULL, " + resources::Describe(name));
        return nullptr;
    }
    std::optional<std::span<const uint8_t>> data = resources::Find(instance, RT_BITMAP, name);
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::string problem;
    std::optional<resources::DecodedImage> image = resources::DecodeDib(*data, problem);
    if (!image) {
        kernel::Warn("bitmap " + resources::Describe(name) + ": " + problem);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return gdi::CreateBitmapFromPixels(image->width, image->height, image->pixels);
}
