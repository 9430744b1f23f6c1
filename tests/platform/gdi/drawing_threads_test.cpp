// Threads drawing at once: each call holds the drawing lock, so every thread's
// text comes out as it does drawn alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gdi/font_finder.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

// A font made, selected and deleted for each entry, as the programs' lists
// draw; the height and text vary with the entry so that threads ask for
// faces and glyphs at the same time.
void DrawEntries(HDC context, int first, int count) {
    for (int entry = first; entry < first + count; ++entry) {
        LOGFONT description{};
        description.lfHeight = -10 - entry % 3;
        description.lfWeight = entry % 2 ? FW_BOLD : FW_NORMAL;
        std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
        HFONT font = CreateFontIndirect(&description);
        HGDIOBJ previous = SelectObject(context, font);
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, COLORREF(entry * 0x010203) & 0xFFFFFF);
        const std::u16string text = u"Entry " + std::u16string(1, char16_t(u'A' + entry % 26)) + u" \u00E9";
        RECT box{0, (entry % 6) * 12, 120, (entry % 6) * 12 + 12};
        DrawText(context, text.c_str(), -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(context, previous);
        DeleteObject(font);
    }
}

TEST(DrawingThreads, TextDrawnOnFourThreadsAtOnceIsAsDrawnAlone) {
    RestoreDefaultFontFolders();
    constexpr int Threads = 4, Entries = 1500;
    std::vector<Surface> alone;
    for (int thread = 0; thread < Threads; ++thread) {
        MemoryCanvas canvas(120, 72);
        DrawEntries(canvas.context(), thread * Entries, Entries);
        alone.push_back(canvas.surface());
        EXPECT_NE(std::count(alone.back().pixels.begin(), alone.back().pixels.end(), White),
                  std::ptrdiff_t(alone.back().pixels.size()))
            << "text drawn";
    }
    std::vector<std::unique_ptr<MemoryCanvas>> canvases;
    for (int thread = 0; thread < Threads; ++thread) canvases.push_back(std::make_unique<MemoryCanvas>(120, 72));
    std::vector<std::thread> drawing;
    for (int thread = 0; thread < Threads; ++thread) {
        drawing.emplace_back([&, thread] { DrawEntries(canvases[size_t(thread)]->context(), thread * Entries, Entries); });
    }
    for (std::thread& thread : drawing) thread.join();
    for (int thread = 0; thread < Threads; ++thread) {
        EXPECT_TRUE(SameImage(canvases[size_t(thread)]->surface(), alone[size_t(thread)])) << "thread " << thread;
    }
}

}  // namespace
}  // namespace ppc::gdi::testing
