/*
 * Gives tests exact images to compare and readable output when they differ. A test draws through a
 * memory context and compares its surface with a picture built from rows of text. The comparison
 * returns quietly when all pixels match; otherwise it writes both images out and puts their paths
 * in the failure message. Writing an image needs a running test, because the file is named after
 * it.
 */
#include "pictures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ppc::gdi {

void PrintTo(const Glyph& glyph, std::ostream* out) {
    *out << (glyph.present ? "" : "missing ") << glyph.width << "x" << glyph.rows << " at (" << glyph.left << ", "
         << glyph.top << "), advance " << glyph.advance;
    for (int row = 0; row < glyph.rows; ++row) {
        *out << "\n  ";
        // Ink is stored row after row, so with width 5 the cell at row 2, column 3 is ink 2 * 5 +
        // 3 = 13.
        for (int column = 0; column < glyph.width; ++column)
            *out << (glyph.ink.at(size_t(row) * size_t(glyph.width) + size_t(column)) ? '#' : '.');
    }
}

}  // namespace ppc::gdi

namespace ppc::gdi::testing {

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), fill);
    bitmap_ = CreateBitmapFromPixels(width, height, pixels);
    context_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(context_, bitmap_);
    surface_ = BitmapSurface(bitmap_);
}

MemoryCanvas::~MemoryCanvas() {
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    SelectObject(context_, previous_);
    DeleteDC(context_);
    DeleteObject(bitmap_);
}

Surface Picture(const std::vector<std::string>& rows, const std::map<char, COLORREF>& legend) {
    // The first row sets the width, so later rows must be at least as long; a character missing
    // from the legend throws.
    Surface picture(rows.empty() ? 0 : int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.Set(x, y, legend.at(rows[size_t(y)][size_t(x)]));
    return picture;
}

std::string DumpImage(const Surface& surface, const std::string& label) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name() + "_" + label + ".ppm";
    // Parameterised tests have slashes in their names, which would read as folders: "Sizes/Draw"
    // becomes "Sizes_Draw".
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << surface.width << " " << surface.height << "\n255\n";
    for (uint32_t colour : surface.pixels) {
        // A COLORREF keeps red in its low byte and PPM wants red first, so 0x0000FF is written as
        // FF 00 00.
        char rgb[3] = {char(colour & 0xFF), char((colour >> 8) & 0xFF), char((colour >> 16) & 0xFF)};
        out.write(rgb, 3);
    }
    return path.string();
}

::testing::AssertionResult SameImage(const Surface& actual, const Surface& expected) {
    std::ostringstream difference;
    // Sizes are settled first, since the loop below reads both images at the same coordinates.
    if (actual.width != expected.width || actual.height != expected.height) {
        difference << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
                   << expected.height;
    } else {
        int differing = 0;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                if (actual.At(x, y) != expected.At(x, y) && differing++ < 5)
                    difference << " (" << x << "," << y << ") is " << std::hex << actual.At(x, y) << " not "
                               << expected.At(x, y) << std::dec << ";";
        if (differing == 0) return ::testing::AssertionSuccess();
        difference << " " << differing << " pixels differ";
    }
    return ::testing::AssertionFailure() << difference.str() << "\n  actual:   " << DumpImage(actual, "actual")
                                         << "\n  expected: " << DumpImage(expected, "expected");
}

}  // namespace ppc::gdi::testing
