// Small surfaces for exact pixel checks: a memory context to draw on,
// expected images written as text, and image files of both on a mismatch.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ce/gdi.h"
#include "gdi/font_faces.h"
#include "gdi/surface.h"

namespace ppc::gdi {

// How a failed check shows a glyph: its place, size and advance, and its ink
// row by row.
void PrintTo(const Glyph& glyph, std::ostream* out);

}  // namespace ppc::gdi

namespace ppc::gdi::testing {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Black = 0x000000;
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Green = 0x00FF00;
constexpr COLORREF Blue = 0xFF0000;

// A memory context holding a fresh bitmap of one colour.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF fill = White);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC context() const { return context_; }
    HBITMAP bitmap() const { return bitmap_; }
    const Surface& surface() const { return *surface_; }

private:
    HDC context_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::shared_ptr<Surface> surface_;
};

// An image from rows of characters, each character's colour from `legend`.
Surface Picture(const std::vector<std::string>& rows, const std::map<char, COLORREF>& legend);

// Exact comparison; on a difference, writes both images as PPM files in the
// test's temporary folder and names them in the message.
::testing::AssertionResult SameImage(const Surface& actual, const Surface& expected);

// Writes a PPM named after the running test and `label`; returns its path.
std::string DumpImage(const Surface& surface, const std::string& label);

}  // namespace ppc::gdi::testing
