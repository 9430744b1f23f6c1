// Speed of the drawing paths that repaint the programs' windows: copying a
// back buffer and measuring then drawing wrapped text.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ce/gdi.h"

namespace {

// A memory context holding a bitmap of its own.
struct MemoryContext {
    MemoryContext(int width, int height) {
        context = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(context, width, height);
        // The bitmap the context came with is kept, so that the destructor can put it back.
        previous = SelectObject(context, bitmap);
    }
    ~MemoryContext() {
        // A bitmap cannot be deleted while it is selected into a context, so the first one goes
        // back in before the two deletions.
        SelectObject(context, previous);
        DeleteObject(bitmap);
        DeleteDC(context);
    }
    HDC context;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

void BitBltBetweenMemoryContexts(benchmark::State& state) {
    MemoryContext source(240, 320);
    MemoryContext destination(240, 320);
    RECT all{0, 0, 240, 320};
    FillRect(source.context, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    for (auto _ : state) {
        // The copied area ends at x 5 + 230 = 235 and y 30 + 162 = 192, inside both 240 by 320
        // bitmaps, so no part of it is clipped.
        BOOL copied = BitBlt(destination.context, 5, 30, 230, 162, source.context, 5, 30, SRCCOPY);
        benchmark::DoNotOptimize(copied);
    }
    // An item is a pixel here: 37,260 for each copy.
    state.SetItemsProcessed(state.iterations() * 230 * 162);
}
BENCHMARK(BitBltBetweenMemoryContexts);

void WrappedDrawTextWithMeasuring(benchmark::State& state) {
    MemoryContext canvas(240, 320);
    LOGFONT description{};
    // A negative height asks for characters 11 pixels high; a positive one would mean the whole
    // line cell.
    description.lfHeight = -11;
    std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previousFont = SelectObject(canvas.context, font);
    SetBkMode(canvas.context, TRANSPARENT);
    // 255 characters, as a long note or description in a list.
    const char16_t text[] =
        u"Meeting with the design team about the spring catalogue: bring the printed proofs, the colour "
        u"samples from the supplier and last year's sales figures. Ask about delivery dates for the new "
        u"shelves and confirm the budget before the end of the month, please.";
    static_assert(std::size(text) - 1 == 255);
    for (auto _ : state) {
        // Rebuilt on each pass because measuring writes to it. The width of 220 decides where
        // lines wrap; the height starts at zero.
        RECT box{10, 10, 230, 10};
        // DT_CALCRECT measures without drawing. The other flags must match those of the drawing
        // call, or the height would belong to a different layout.
        int height = DrawText(canvas.context, text, -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        box.bottom = box.top + height;
        benchmark::DoNotOptimize(DrawText(canvas.context, text, -1, &box, DT_WORDBREAK | DT_NOPREFIX));
    }
    // The font must be out of the context before it can be deleted.
    SelectObject(canvas.context, previousFont);
    DeleteObject(font);
}
BENCHMARK(WrappedDrawTextWithMeasuring);

}  // namespace

BENCHMARK_MAIN();
