// The handle table: handle values, invalid and deleted handles, stock
// objects, selection, and what a new context holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ce/kernel.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

TEST(HandleTest, HandlesAreNonNullMultiplesOfFour) {
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(context, 2, 2);
    HBRUSH brush = CreateSolidBrush(Red);
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    LOGFONT description{};
    description.lfHeight = -11;
    HFONT font = CreateFontIndirect(&description);
    // The stock brush is checked along with the created objects but is left out of the deletions
    // below.
    const void* handles[] = {context, bitmap, brush, pen, font, GetStockObject(WHITE_BRUSH)};
    for (const void* handle : handles) {
        ASSERT_NE(handle, nullptr);
        // A multiple of four has its two lowest bits clear.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(handle) % 4, 0u);
    }
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(context));
}

// A handle used just before it is deleted is invalid after, also where the
// table keeps the deleted font for the next one made alike and where the
// font was made again from one deleted.
TEST(HandleTest, AFontUsedAndDeletedIsInvalidAfter) {
    MemoryCanvas canvas(1, 1);
    LOGFONT description{};
    description.lfHeight = -11;
    // The first round has no earlier font of this test to follow; the second and third make the
    // same description right after a deletion, which is where a kept font could be handed out
    // again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        HFONT font = CreateFontIndirect(&description);
        HGDIOBJ previous = SelectObject(canvas.context(), font);
        ASSERT_NE(previous, nullptr);
        // The font has to leave the context first, since an object still selected is not deleted.
        SelectObject(canvas.context(), previous);
        ASSERT_TRUE(DeleteObject(font));
        // Clearing the error first ensures that the code read afterwards was set by the failing
        // call and not left from an earlier one.
        SetLastError(0);
        EXPECT_EQ(SelectObject(canvas.context(), font), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        LOGFONT kept{};
        EXPECT_EQ(GetObject(font, sizeof kept, &kept), 0);
    }
}

// A brush made after one is deleted fills with its own colour, the deleted
// handle stays invalid, and a brush still selected is neither deleted nor
// changed by the brushes made after.
TEST(HandleTest, ABrushMadeAfterADeletionIsItsOwn) {
    // The canvas has one pixel for each brush that fills it: red at 0, blue at 1 and black at 2.
    MemoryCanvas canvas(3, 1);
    MemoryCanvas other(1, 1);
    const RECT first{0, 0, 1, 1}, second{1, 0, 2, 1};
    HBRUSH red = CreateSolidBrush(Red);
    ASSERT_EQ(FillRect(canvas.context(), &first, red), 1);
    ASSERT_TRUE(DeleteObject(red));
    HBRUSH blue = CreateSolidBrush(Blue);
    // If the new brush got the old value, the deleted handle would name a live brush and the fill
    // below would succeed.
    ASSERT_NE(blue, red);
    ASSERT_EQ(FillRect(canvas.context(), &second, blue), 1);
    SetLastError(0);
    // The refused fill aims at the pixel already blue, so the check of that pixel below also shows
    // that the failing call drew nothing.
    EXPECT_EQ(FillRect(canvas.context(), &second, red), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(canvas.surface().At(0, 0), Red);
    EXPECT_EQ(canvas.surface().At(1, 0), Blue);

    HGDIOBJ previous = SelectObject(other.context(), blue);
    EXPECT_FALSE(DeleteObject(blue)) << "still selected";
    // Making and deleting green leaves a freshly deleted brush behind, so that black is made in
    // the situation where reuse could disturb the selected blue one.
    HBRUSH green = CreateSolidBrush(Green);
    ASSERT_TRUE(DeleteObject(green));
    HBRUSH black = CreateSolidBrush(Black);
    // Without a pen the rectangle has no outline, so the pixel at 0, 0 shows the brush and not the
    // pen's colour.
    SelectObject(other.context(), GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(other.context(), 0, 0, 2, 2));
    EXPECT_EQ(other.surface().At(0, 0), Blue) << "the selected brush kept its colour";
    const RECT third{2, 0, 3, 1};
    ASSERT_EQ(FillRect(canvas.context(), &third, black), 1);
    EXPECT_EQ(canvas.surface().At(2, 0), Black);
    // Blue can be deleted only once the context has its earlier brush back.
    SelectObject(other.context(), previous);
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(black));
}

// One call under test. The function returns true when the call reported failure in its own way, be
// it false, null, zero or CLR_INVALID. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct InvalidCall {
    const char* name;
    std::function<bool(HDC context, HGDIOBJ object)> fails;
};

class InvalidHandleTest : public ::testing::TestWithParam<InvalidCall> {};

// Each call is tried with a handle never made, a deleted one, and one of
// the wrong kind; each must fail cleanly with ERROR_INVALID_HANDLE.
TEST_P(InvalidHandleTest, FailsWithInvalidHandle) {
    // The deleted handles are made before the live ones, so the test also relies on the later
    // objects not bringing the deleted values back to life.
    HDC deletedContext = CreateCompatibleDC(nullptr);
    DeleteDC(deletedContext);
    HBRUSH deletedBrush = CreateSolidBrush(Red);
    DeleteObject(deletedBrush);
    HDC live = CreateCompatibleDC(nullptr);
    HGDIOBJ liveObject = CreateSolidBrush(Red);

    // An attempt carries both a context and an object, because some calls take the bad handle as
    // their context and others as their object; a call ignores the one it does not need.
    struct Attempt {
        const char* what;
        HDC context;
        HGDIOBJ object;
    };
    // The wrong kind is made by swapping two live handles: the brush is passed as a context and
    // the context as an object. Null is tried as well and must give the same error.
    const Attempt attempts[] = {
        {"never made", reinterpret_cast<HDC>(uintptr_t(0x7FFFFFF0)), reinterpret_cast<HGDIOBJ>(uintptr_t(0x7FFFFFF0))},
        {"deleted", deletedContext, deletedBrush},
        {"null", nullptr, nullptr},
        {"wrong kind", static_cast<HDC>(liveObject), live},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        SetLastError(0);
        EXPECT_TRUE(GetParam().fails(attempt.context, attempt.object));
        // Some of the calls clean up a context or canvas of their own before they return, so this
        // also requires that a successful cleanup leaves the error code as the failure set it.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
    DeleteObject(liveObject);
    DeleteDC(live);
}

// In each entry only one handle is bad and the other arguments are usable, so a failure can be put
// down to that handle. Entries that test the object bring their own live context or canvas where
// the call needs one.
INSTANTIATE_TEST_SUITE_P(
    Calls, InvalidHandleTest,
    ::testing::Values(
        InvalidCall{"DeleteDC", [](HDC c, HGDIOBJ) { return !DeleteDC(c); }},
        InvalidCall{"SelectObject", [](HDC c, HGDIOBJ) { return SelectObject(c, GetStockObject(BLACK_PEN)) == nullptr; }},
        InvalidCall{"SelectObjectOfInvalid",
                    [](HDC, HGDIOBJ o) {
                        // The context is made and deleted within the call, so that the object is
                        // the only thing to refuse.
                        HDC live = CreateCompatibleDC(nullptr);
                        bool failed = SelectObject(live, o) == nullptr;
                        DeleteDC(live);
                        return failed;
                    }},
        InvalidCall{"DeleteObject", [](HDC, HGDIOBJ o) { return !DeleteObject(o); }},
        InvalidCall{"GetObject",
                    [](HDC, HGDIOBJ o) {
                        BITMAP bitmap;
                        return GetObject(o, sizeof bitmap, &bitmap) == 0;
                    }},
        InvalidCall{"FillRect",
                    [](HDC c, HGDIOBJ) {
                        // A stock brush keeps the brush valid, which leaves the context as the
                        // only cause of failure.
                        RECT r{0, 0, 1, 1};
                        return FillRect(c, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) == 0;
                    }},
        InvalidCall{"FillRectWithInvalidBrush",
                    [](HDC, HGDIOBJ o) {
                        MemoryCanvas canvas(1, 1);
                        RECT r{0, 0, 1, 1};
                        return FillRect(canvas.context(), &r, static_cast<HBRUSH>(o)) == 0;
                    }},
        InvalidCall{"Rectangle", [](HDC c, HGDIOBJ) { return !Rectangle(c, 0, 0, 2, 2); }},
        InvalidCall{"LineTo", [](HDC c, HGDIOBJ) { return !LineTo(c, 2, 2); }},
        InvalidCall{"SetPixel", [](HDC c, HGDIOBJ) { return SetPixel(c, 0, 0, Red) == CLR_INVALID; }},
        InvalidCall{"BitBlt", [](HDC c, HGDIOBJ) { return !BitBlt(c, 0, 0, 1, 1, c, 0, 0, SRCCOPY); }},
        InvalidCall{"SetTextColor", [](HDC c, HGDIOBJ) { return SetTextColor(c, Red) == CLR_INVALID; }},
        InvalidCall{"DrawText",
                    [](HDC c, HGDIOBJ) {
                        // The length of -1 means that the text ends at its terminating null.
                        RECT r{0, 0, 50, 50};
                        return DrawText(c, u"x", -1, &r, 0) == 0;
                    }},
        InvalidCall{"GetTextMetrics",
                    [](HDC c, HGDIOBJ) {
                        TEXTMETRIC metrics;
                        return !GetTextMetrics(c, &metrics);
                    }},
        InvalidCall{"GetDeviceCaps", [](HDC c, HGDIOBJ) { return GetDeviceCaps(c, HORZRES) == 0; }},
        InvalidCall{"DrawIcon", [](HDC, HGDIOBJ o) {
                        MemoryCanvas canvas(1, 1);
                        return !DrawIcon(canvas.context(), 0, 0, static_cast<HICON>(o));
                    }}),
    [](const ::testing::TestParamInfo<InvalidCall>& info) { return info.param.name; });

// Deleting a stock object reports success but has no effect: the same index gives the same handle
// afterwards, and that handle can still be selected.
TEST(StockObjectTest, SurviveDeletion) {
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(index);
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr);
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetStockObject(index), stock);
        // A new context is used for each object, and it is deleted with the stock object still
        // selected, so nothing has to be put back.
        HDC context = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(context, stock);
        EXPECT_NE(previous, nullptr) << "still a usable object";
        DeleteDC(context);
    }
}

TEST(ContextTest, NewMemoryContextHoldsTheDefaults) {
    HDC context = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetTextColor(context), Black);
    EXPECT_EQ(GetBkMode(context), OPAQUE);
    // Setters and SelectObject return what they replace, so the defaults are read here by
    // replacing them: a white background, white brush, black pen and system font.
    EXPECT_EQ(SetBkColor(context, Red), White);
    EXPECT_EQ(SelectObject(context, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(context, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(context, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));

    HBITMAP bitmap = CreateCompatibleBitmap(context, 3, 2);
    // Selecting a bitmap yields the one the context was created with, which is then described as 1
    // x 1.
    HGDIOBJ first = SelectObject(context, bitmap);
    BITMAP description{};
    ASSERT_EQ(GetObject(first, sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
    // This step also frees the 3 x 2 bitmap from the context, without which the deletion below
    // would be refused.
    EXPECT_EQ(SelectObject(context, first), bitmap) << "SelectObject returns the previous object of that kind";
    DeleteObject(bitmap);
    DeleteDC(context);
}

TEST(ContextTest, CompatibleBitmapsAreAlways24Bit) {
    HDC context = CreateCompatibleDC(nullptr);  // still holding its 1 x 1 bitmap
    // On desktop Windows a new memory context holds a monochrome bitmap, and a bitmap made
    // compatible with it is monochrome too. Here the result is 24 bits whatever the context holds.
    HBITMAP bitmap = CreateCompatibleBitmap(context, 5, 3);
    BITMAP description{};
    ASSERT_EQ(GetObject(bitmap, sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.bmWidth, 5);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(description.bmBitsPixel, 24);
    EXPECT_EQ(description.bmPlanes, 1);
    // Five pixels of three bytes take 15 bytes, and the row is padded to 16.
    EXPECT_EQ(description.bmWidthBytes, 16);
    DeleteObject(bitmap);
    DeleteDC(context);
}

TEST(ContextTest, DeviceCapabilities) {
    HDC context = CreateCompatibleDC(nullptr);
    // The figures are those of the 240 x 320 screen, not of the 1 x 1 bitmap that the memory
    // context holds.
    EXPECT_EQ(GetDeviceCaps(context, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(context, VERTRES), 320);
    EXPECT_EQ(GetDeviceCaps(context, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(context, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSY), 96);
    DeleteDC(context);
}

TEST(SelectionTest, ABitmapIsInOneContextAtATime) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
    HGDIOBJ original = SelectObject(first, bitmap);
    ASSERT_NE(original, nullptr);
    // The refused selection must leave the first context's hold on the bitmap in place, which the
    // failed deletion below confirms.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
    // Putting the original back ends the first context's hold, so the second one may now take the
    // bitmap.
    SelectObject(first, original);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // The bitmap is still selected in the second context at this point; nothing is put back, so
    // the deletion of the context alone has to release it.
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap)) << "deleting the context released it";
    DeleteDC(first);
}

TEST(SelectionTest, AnObjectSelectedInAnyContextIsNotDeleted) {
    // The rule is the same for all four kinds, so they share one body and differ only in how the
    // object is made. The context is passed for the bitmap's sake; the others ignore it.
    const struct {
        const char* kind;
        std::function<HGDIOBJ(HDC)> make;
    } kinds[] = {
        {"bitmap", [](HDC context) -> HGDIOBJ { return CreateCompatibleBitmap(context, 2, 2); }},
        {"brush", [](HDC) -> HGDIOBJ { return CreateSolidBrush(Red); }},
        {"pen", [](HDC) -> HGDIOBJ { return CreatePen(PS_SOLID, 1, Red); }},
        {"font", [](HDC) -> HGDIOBJ {
             LOGFONT description{};
             description.lfHeight = -12;
             return CreateFontIndirect(&description);
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // Selected in the second of two contexts: the first looked at does not hold it.
        HDC other = CreateCompatibleDC(nullptr);
        HDC holder = CreateCompatibleDC(nullptr);
        HGDIOBJ object = kind.make(holder);
        HGDIOBJ original = SelectObject(holder, object);
        ASSERT_NE(original, nullptr);
        EXPECT_FALSE(DeleteObject(object)) << "selected";
        SelectObject(holder, original);
        EXPECT_TRUE(DeleteObject(object)) << "selected no more";
        // The second deletion fails because the handle became invalid with the first.
        EXPECT_FALSE(DeleteObject(object)) << "already deleted";

        // A context that goes releases what it held.
        object = kind.make(holder);
        // The original is deliberately not kept or put back, so only the deletion of the context
        // can free the object.
        SelectObject(holder, object);
        DeleteDC(holder);
        EXPECT_TRUE(DeleteObject(object));
        DeleteDC(other);
    }
}

TEST(SelectionTest, WindowContextsTakeNoBitmap) {
    auto surface = std::make_shared<Surface>(2, 2);
    HDC window = CreateSurfaceContext(surface, {0, 0}, {});
    HBITMAP bitmap = CreateCompatibleBitmap(window, 2, 2);
    EXPECT_EQ(SelectObject(window, bitmap), nullptr);
    // The refusal also has to leave the context alive, since it is destroyed in the proper way on
    // the next line.
    EXPECT_FALSE(DeleteDC(window)) << "window contexts are released by the window layer";
    DestroySurfaceContext(window);
    DeleteObject(bitmap);
}

TEST(GetObjectTest, FontGivesBackItsDescription) {
    LOGFONT description{};
    description.lfHeight = -13;
    description.lfWeight = FW_BOLD;
    // The size of the literal includes its terminating null: seven units of two bytes, so 14
    // bytes. The rest of the name stays zero from the initialisation.
    std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    HFONT font = CreateFontIndirect(&description);
    LOGFONT back{};
    // With no buffer, GetObject returns the size that a buffer would need.
    EXPECT_EQ(GetObject(font, 0, nullptr), int(sizeof(LOGFONT)));
    ASSERT_EQ(GetObject(font, sizeof back, &back), int(sizeof back));
    // All bytes are compared, including those of the name after its terminator, so both structures
    // start zeroed.
    EXPECT_EQ(std::memcmp(&back, &description, sizeof back), 0);
    DeleteObject(font);
}

// A list makes and deletes a font per entry, and the table keeps what it
// deleted last for the next object: whatever is made after a deletion (the
// same font again, another font, another kind of object, a font after one
// still selected) has a handle of its own and its own description, and the
// deleted handle stays invalid.
TEST(GetObjectTest, WhatIsMadeAfterADeletionIsItsOwn) {
    // Starting from a zeroed structure makes the byte comparison below meaningful, since unset
    // fields and the tail of the name are then the same on both sides.
    auto describe = [](LONG height, LONG weight) {
        LOGFONT description{};
        description.lfHeight = height;
        description.lfWeight = weight;
        std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
        return description;
    };
    // The check inside is an EXPECT because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    auto described = [](HGDIOBJ font) {
        LOGFONT back{};
        EXPECT_EQ(GetObject(font, sizeof back, &back), int(sizeof back));
        return back;
    };
    const LOGFONT plain = describe(-11, FW_NORMAL), bold = describe(-11, FW_BOLD);
    MemoryCanvas canvas(4, 4);
    std::vector<HGDIOBJ> deleted;
    HFONT font = CreateFontIndirect(&plain);
    for (int round = 0; round < 6; ++round) {
        // Rounds 1 and 4 ask for bold and the others for plain. Starting from a plain font, that
        // gives the same font again in rounds 0 and 3 and a different one in rounds 1, 2, 4 and 5.
        const LOGFONT& wanted = round % 3 == 1 ? bold : plain;
        if (round == 3) {
            // Still selected: not deleted, and so not taken for the next font.
            HGDIOBJ previous = SelectObject(canvas.context(), font);
            EXPECT_FALSE(DeleteObject(font));
            SelectObject(canvas.context(), previous);
        }
        ASSERT_TRUE(DeleteObject(font));
        deleted.push_back(font);
        // The brush is made right after a font was deleted and is itself deleted before the next
        // font, so the table meets a change of kind in both directions.
        if (round == 4) {
            HBRUSH brush = CreateSolidBrush(Red);
            ASSERT_NE(brush, nullptr);
            EXPECT_TRUE(DeleteObject(brush));
            deleted.push_back(brush);
        }
        font = CreateFontIndirect(&wanted);
        ASSERT_NE(font, nullptr);
        const LOGFONT back = described(font);
        EXPECT_EQ(std::memcmp(&back, &wanted, sizeof back), 0) << "round " << round;
        // The list keeps growing, so a handle deleted in round 0 is still tested in round 5. By
        // then it holds six fonts and the brush, and a handle value that came back after several
        // rounds would be caught too.
        for (HGDIOBJ gone : deleted) {
            EXPECT_NE(gone, font);
            LOGFONT nothing{};
            EXPECT_EQ(GetObject(gone, sizeof nothing, &nothing), 0) << "round " << round;
        }
    }
    EXPECT_TRUE(DeleteObject(font));
}

TEST(IconTest, DrawsWithoutTransparentPixelsAndIsDestroyedOnce) {
    // Pixels run row by row from the top: red and green, then blue and black. Green is the
    // transparent one, so the legend below needs no letter for it.
    const uint32_t pixels[] = {Red, Green, Blue, Black};
    const bool transparent[] = {false, true, false, false};
    HICON icon = CreateIconFromPixels(2, 2, pixels, transparent);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconSize(icon).cx, 2);
    MemoryCanvas canvas(5, 4);
    // Drawn in its own size at 1, 1, the icon puts red at 1, 1, blue at 1, 2 and black at 2, 2,
    // while 2, 1 keeps the white canvas.
    ASSERT_TRUE(DrawIcon(canvas.context(), 1, 1, icon));
    // Stretched to 2 x 4 at 3, 0, each icon row covers two canvas rows: red in rows 0 and 1, blue
    // and black in rows 2 and 3. The transparent pixel is stretched as well and leaves 4, 0 and 4,
    // 1 white.
    ASSERT_TRUE(DrawIconEx(canvas.context(), 3, 0, icon, 2, 4, 0, nullptr, DI_NORMAL));
    const std::map<char, COLORREF> legend{{'.', White}, {'#', Black}, {'r', Red}, {'b', Blue}};
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({"...r.", ".r.r.", ".b#b#", "...b#"}, legend)));
    EXPECT_TRUE(DestroyIcon(icon));
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A 2 x 2 icon needs four pixels and the span offers three, so no icon is made.
    EXPECT_EQ(CreateIconFromPixels(2, 2, std::span(pixels, 3), transparent), nullptr) << "too few pixels";
}

}  // namespace
}  // namespace ppc::gdi::testing
