// What the shell draws of its own (the Today screen, the Start menu): a
// picture of the device's GDI on a bitmap, copied onto the screen.
#pragma once

#include <memory>
#include <string_view>

#include <windows.h>

#include "gdi/surface.h"
#include "resources/icon_image.h"

namespace ppc::shell {

class Drawing {
public:
    Drawing(int width, int height);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void Fill(const RECT& area, COLORREF colour);
    // A line of Tahoma in `area`, `format` as DrawText takes it.
    void Text(const RECT& area, std::u16string_view text, COLORREF colour, int height, bool bold, UINT format);
    void Icon(int x, int y, const resources::IconPixels& icon);
    // Copies the picture onto `screen` with its top left at (x, y).
    void CopyTo(gdi::Surface& screen, int x, int y) const;

private:
    int width_, height_;
    HDC context_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

}  // namespace ppc::shell
