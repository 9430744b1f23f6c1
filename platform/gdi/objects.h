// The drawing objects that handles stand for.
#pragma once

#include <memory>
#include <vector>

#include "ce/gdi.h"
#include "gdi/surface.h"

namespace ppc::gdi {

struct Bitmap {
    std::shared_ptr<Surface> surface;
};

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

class LinkedFace;

struct Font {
    LOGFONT description{};
    // The face found for the description, under the font findings of
    // `faceGeneration`: looked at again only when they changed (a list
    // measures and draws each entry with the same font object).
    std::shared_ptr<LinkedFace> face;
    uint64_t faceGeneration = 0;
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<bool> transparent;
};

// An object selected into a context: the handle the program knows and the
// object itself, kept alive while selected.
template <class Object>
struct Selected {
    HGDIOBJ handle = nullptr;
    std::shared_ptr<Object> object;
};

struct Context {
    // Memory contexts draw on their selected bitmap; window contexts on a
    // surface owned by the window.
    bool memory = false;
    std::shared_ptr<Surface> windowSurface;
    POINT origin{};
    std::vector<RECT> clip;  // surface coordinates; empty = the whole surface

    Selected<Bitmap> bitmap;
    Selected<Brush> brush;
    Selected<Pen> pen;
    Selected<Font> font;

    COLORREF textColour = 0x000000;
    COLORREF backgroundColour = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    POINT position{};

    const std::shared_ptr<Surface>& surface() const { return memory ? bitmap.object->surface : windowSurface; }
};

}  // namespace ppc::gdi
