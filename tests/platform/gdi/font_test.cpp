// Fonts: the height rule, weights, the system font, monochrome text pixels,
// and what happens when font files are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temporary_folder.h"
#include "ce/kernel.h"
#include "gdi/font_faces.h"
#include "gdi/font_links.h"
#include "gdi/font_finder.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

namespace fs = std::filesystem;

// The face that stands in for Tahoma in the fallback and search path tests. Tests that cannot do
// without it skip themselves when the file is not installed.
const fs::path DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The caller owns the font: it either hands it to a FontContext, which deletes it, or deletes it
// itself after taking it out of its context.
HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL) {
    LOGFONT description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    // The added one copies the terminator too. The face name has to fit in lfFaceName together
    // with it, which means at most 31 characters.
    std::memcpy(description.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t));
    return CreateFontIndirect(&description);
}

// Every test starts from the system's font folders and no PPC_FONT_PATH.
class FontTest : public ::testing::Test {
protected:
    // Resetting on both sides matters: before the test it drops a PPC_FONT_PATH from the
    // environment, and afterwards it clears what the test set, even when an ASSERT ended the test
    // early.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ::unsetenv("PPC_FONT_PATH");
        // This comes after the variable is gone, so that findings made under the old search path
        // are forgotten and the next search starts without it.
        RestoreDefaultFontFolders();
    }
};

// A context using a font, for one measurement.
struct FontContext {
    // Takes over the font and deletes it at the end, so a font from MakeFont can be passed in
    // directly. One pixel of canvas is enough because these contexts are for measuring.
    explicit FontContext(HFONT font) : canvas(1, 1), font(font) { previous = SelectObject(canvas.context(), font); }
    // The context must get its earlier font back first, since a font still selected is not
    // deleted. The canvas member is destroyed only after this body, so its context is still valid
    // here.
    ~FontContext() {
        SelectObject(canvas.context(), previous);
        DeleteObject(font);
    }
    // Returns a copy, which outlives the context. That allows measuring through a temporary
    // FontContext in a single expression. When the call fails, the test is marked as failed and
    // the metrics are all zero.
    TEXTMETRIC Metrics() const {
        TEXTMETRIC metrics{};
        EXPECT_TRUE(GetTextMetrics(canvas.context(), &metrics));
        return metrics;
    }
    int Width(std::u16string_view text) const {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32(canvas.context(), text.data(), int(text.size()), &size));
        return size.cx;
    }
    MemoryCanvas canvas;
    HFONT font;
    HGDIOBJ previous;
};

// Rows of a surface that hold any pixel other than `background`.
std::pair<int, int> InkRows(const Surface& surface, COLORREF background) {
    // Both stay -1 when every pixel has the background colour. Otherwise first is set once, at the
    // topmost row with ink, while last keeps moving down; both rows belong to the ink.
    int first = -1, last = -1;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if (surface.At(x, y) != background) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

// A font description for the parameterised tests, used for the height rule as well as for the text
// pixels.
struct HeightCase {
    const char16_t* face;
    LONG height;
    LONG weight;
};

class FontHeightTest : public FontTest, public ::testing::WithParamInterface<HeightCase> {};

// A positive height is the whole cell, a negative one the character (em)
// height: the cell less its internal leading.
TEST_P(FontHeightTest, PositiveIsTheCellNegativeTheCharacter) {
    const HeightCase& font = GetParam();
    TEXTMETRIC metrics = FontContext(MakeFont(font.face, font.height, font.weight)).Metrics();
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    // A height of 13 must give a cell of exactly 13 pixels. A height of -11 must leave 11 once the
    // internal leading is taken from the cell, so the cell itself is 11 plus that leading.
    if (font.height > 0)
        EXPECT_EQ(metrics.tmHeight, font.height);
    else
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, -font.height);
    // Only two weights are reported: the case with 600 must come back as FW_BOLD, which is 700,
    // and anything lighter as FW_NORMAL.
    EXPECT_EQ(metrics.tmWeight, font.weight >= 600 ? FW_BOLD : FW_NORMAL);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
}

// Both signs of the height appear with normal and bold weights, and 600 sits exactly on the border
// where bold begins.
INSTANTIATE_TEST_SUITE_P(Heights, FontHeightTest,
                         ::testing::Values(HeightCase{u"Tahoma", -11, FW_NORMAL}, HeightCase{u"Tahoma", -12, FW_BOLD},
                                           HeightCase{u"Tahoma", -20, FW_NORMAL}, HeightCase{u"Tahoma", 13, FW_NORMAL},
                                           HeightCase{u"Tahoma", 20, 600}, HeightCase{u"Verdana", -11, FW_NORMAL},
                                           HeightCase{u"Verdana", 16, FW_BOLD}, HeightCase{u"", -9, FW_NORMAL}));

TEST_F(FontTest, NegativeHeightDrawsLargerLettersThanTheSamePositiveHeight) {
    // Draws one "H" and measures its ink. A capital H has neither descender nor accent, so its
    // height follows the size of the letters and not that of the cell.
    auto inkHeight = [](LONG height) {
        MemoryCanvas canvas(40, 40);
        HFONT font = MakeFont(u"Tahoma", height);
        HGDIOBJ previous = SelectObject(canvas.context(), font);
        ExtTextOut(canvas.context(), 2, 2, 0, nullptr, u"H", 1, nullptr);
        SelectObject(canvas.context(), previous);
        DeleteObject(font);
        auto [first, last] = InkRows(canvas.surface(), White);
        // Both rows hold ink, hence the added one: ink from row 5 to row 22 is 18 rows high.
        return last - first + 1;
    };
    // With -24 the characters alone take 24 pixels, while with 24 the leading has to fit into them
    // too, which leaves smaller letters.
    EXPECT_GT(inkHeight(-24), inkHeight(24));
    EXPECT_EQ(inkHeight(-24), inkHeight(-24)) << "rendering is deterministic";
}

// A height of zero asks for the default size. It must behave like -12, a character height, and not
// like a cell of 12 pixels.
TEST_F(FontTest, ZeroHeightIsTwelvePixelCharacters) {
    TEXTMETRIC zero = FontContext(MakeFont(u"Tahoma", 0)).Metrics();
    TEXTMETRIC twelve = FontContext(MakeFont(u"Tahoma", -12)).Metrics();
    EXPECT_EQ(zero.tmHeight, twelve.tmHeight);
    EXPECT_EQ(zero.tmAveCharWidth, twelve.tmAveCharWidth);
}

// Zero is FW_DONTCARE. It has to be reported as FW_NORMAL and also measure like it, so both the
// metrics and a width are compared.
TEST_F(FontTest, WeightZeroIsNormalAndBoldIsWider) {
    FontContext zero(MakeFont(u"Tahoma", -12, 0));
    FontContext normal(MakeFont(u"Tahoma", -12, FW_NORMAL));
    FontContext bold(MakeFont(u"Tahoma", -12, FW_BOLD));
    EXPECT_EQ(zero.Metrics().tmWeight, FW_NORMAL);
    EXPECT_EQ(zero.Width(u"Hello world"), normal.Width(u"Hello world"));
    EXPECT_GT(bold.Width(u"Hello world"), normal.Width(u"Hello world"));
}

TEST_F(FontTest, SystemFontIsNinePointTahoma) {
    // No font is selected into this canvas, so its text calls use the font a new context starts
    // with.
    MemoryCanvas fresh(60, 20);
    // Nine points are 12 pixels at 96 pixels to the inch: 9 * 96 / 72 = 12. The minus sign makes
    // it the character height.
    FontContext tahoma(MakeFont(u"Tahoma", -12));
    TEXTMETRIC system{};
    ASSERT_TRUE(GetTextMetrics(fresh.context(), &system));
    TEXTMETRIC expected = tahoma.Metrics();
    EXPECT_EQ(system.tmHeight, expected.tmHeight);
    EXPECT_EQ(system.tmAscent, expected.tmAscent);
    EXPECT_EQ(system.tmAveCharWidth, expected.tmAveCharWidth);
    EXPECT_EQ(system.tmWeight, FW_NORMAL);

    MemoryCanvas withTahoma(60, 20);
    HFONT font = MakeFont(u"Tahoma", -12);
    HGDIOBJ previous = SelectObject(withTahoma.context(), font);
    ExtTextOut(fresh.context(), 1, 1, 0, nullptr, u"Abgy", 4, nullptr);
    ExtTextOut(withTahoma.context(), 1, 1, 0, nullptr, u"Abgy", 4, nullptr);
    // Equal metrics could still belong to different faces, so the pixels are compared too. Both
    // contexts keep their initial colours and background mode, which leaves the font as the only
    // possible difference.
    EXPECT_TRUE(SameImage(fresh.surface(), withTahoma.surface()));
    SelectObject(withTahoma.context(), previous);
    DeleteObject(font);
}

TEST_F(FontTest, ExtentAddsUpAndIsOneLineHigh) {
    FontContext font(MakeFont(u"Tahoma", -11));
    // The advance of a text is the plain sum of its characters' advances, so splitting it between
    // "e" and "l" must not change the total.
    EXPECT_EQ(font.Width(u"Hello"), font.Width(u"He") + font.Width(u"llo"));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32(font.canvas.context(), u"x", 1, &size));
    EXPECT_EQ(size.cy, font.Metrics().tmHeight);
    // The count decides, not the text behind the pointer: zero characters is a valid request with
    // no width. size still holds the width of "x" from the call before, so the zero must really be
    // written.
    ASSERT_TRUE(GetTextExtentPoint32(font.canvas.context(), u"x", 0, &size));
    EXPECT_EQ(size.cx, 0);
}

class MonochromeTest : public FontTest, public ::testing::WithParamInterface<HeightCase> {};

// Every text pixel is exactly the text colour: no smoothing, no blending.
TEST_P(MonochromeTest, TextPixelsAreExactlyTheTextColour) {
    const HeightCase& face = GetParam();
    // Green and red are far apart, so a smoothed edge would show up as a third colour.
    MemoryCanvas canvas(200, 40, Green);
    HFONT font = MakeFont(face.face, face.height, face.weight);
    HGDIOBJ previous = SelectObject(canvas.context(), font);
    SetTextColor(canvas.context(), Red);
    SetBkMode(canvas.context(), TRANSPARENT);
    const char16_t text[] = u"Quick brown fox, 0123 @&%";
    // std::size counts the array's terminator, which must not be drawn, hence the one less.
    ASSERT_TRUE(ExtTextOut(canvas.context(), 3, 5, 0, nullptr, text, UINT(std::size(text) - 1), nullptr));
    std::set<COLORREF> colours(canvas.surface().pixels.begin(), canvas.surface().pixels.end());
    // Equality asks for more than the absence of other colours: red must be there, so text was
    // drawn, and green must be left around it.
    EXPECT_EQ(colours, (std::set<COLORREF>{Green, Red})) << DumpImage(canvas.surface(), "text");
    SelectObject(canvas.context(), previous);
    DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Faces, MonochromeTest,
                         ::testing::Values(HeightCase{u"Tahoma", -11, FW_NORMAL}, HeightCase{u"Tahoma", -14, FW_BOLD},
                                           HeightCase{u"Verdana", -13, FW_NORMAL}, HeightCase{u"Verdana", 18, FW_BOLD}));

TEST_F(FontTest, OpaqueModeFillsTheTextCellTransparentDoesNot) {
    // The context keeps its initial font and black text, so each pixel can only be the canvas's
    // green, the background's blue or the text's black.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
        MemoryCanvas canvas(60, 24, Green);
        SetBkMode(canvas.context(), mode);
        SetBkColor(canvas.context(), Blue);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32(canvas.context(), u"Hi", 2, &size));
        ASSERT_TRUE(ExtTextOut(canvas.context(), 4, 3, 0, nullptr, u"Hi", 2, nullptr));
        const Surface& surface = canvas.surface();
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x) {
                // The cell is the measured extent placed at the drawing position, with its right
                // and bottom edges left out. This ties the filled area to what measuring reports.
                bool inCell = x >= 4 && x < 4 + size.cx && y >= 3 && y < 3 + size.cy;
                COLORREF pixel = surface.At(x, y);
                if (!inCell) {
                    ASSERT_EQ(pixel, Green) << x << "," << y;
                } else if (mode == OPAQUE) {
                    // Green is not accepted here, so the background has to fill the whole cell,
                    // including the gaps in and between the letters.
                    ASSERT_TRUE(pixel == Blue || pixel == Black) << x << "," << y;
                } else {
                    // The background colour is set in this mode as well, but must not appear
                    // anywhere.
                    ASSERT_TRUE(pixel == Green || pixel == Black) << x << "," << y;
                }
            }
    }
}

TEST_F(FontTest, ExtTextOutOpaqueRectangleAndClipping) {
    MemoryCanvas canvas(40, 20, Green);
    // The background mode concerns the text cell only. ETO_OPAQUE must fill the rectangle with the
    // background colour even though the mode is transparent.
    SetBkMode(canvas.context(), TRANSPARENT);
    SetBkColor(canvas.context(), Blue);
    RECT box{2, 2, 12, 18};
    // The text starts at column 6 and the rectangle ends before column 12, so four wide letters
    // run past its right edge and have to be cut off there.
    ASSERT_TRUE(ExtTextOut(canvas.context(), 6, 3, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWW", 4, nullptr));
    const Surface& surface = canvas.surface();
    bool inkInBox = false;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            bool inBox = x >= 2 && x < 12 && y >= 2 && y < 18;
            COLORREF pixel = surface.At(x, y);
            if (!inBox) {
                ASSERT_EQ(pixel, Green) << x << "," << y;
            } else {
                ASSERT_TRUE(pixel == Blue || pixel == Black) << x << "," << y;
            }
            // Remembers whether any text pixel was seen; without this check, a call that only
            // filled the rectangle would pass too.
            inkInBox = inkInBox || pixel == Black;
        }
    EXPECT_TRUE(inkInBox);
}

TEST_F(FontTest, WithoutAnyFontFileTextCallsFailWithAClearMessage) {
    ppc::testing::TemporaryFolder empty;
    ::setenv("PPC_FONT_PATH", empty.path().c_str(), 1);
    SetDefaultFontFolders({empty.path()});  // the system's folders hidden too

    MemoryCanvas canvas(20, 20);
    RECT box{0, 0, 20, 20};
    ::testing::internal::CaptureStderr();
    // Clearing the error first shows that the code read below was set by DrawText. It is read
    // straight after that call, before another one can replace it.
    SetLastError(0);
    EXPECT_EQ(DrawText(canvas.context(), u"text", -1, &box, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    SIZE size{};
    // Each text call has to notice the missing font and fail by itself, yet together they may
    // print the message only once.
    EXPECT_FALSE(GetTextExtentPoint32(canvas.context(), u"text", 4, &size));
    TEXTMETRIC metrics{};
    EXPECT_FALSE(GetTextMetrics(canvas.context(), &metrics));
    EXPECT_FALSE(ExtTextOut(canvas.context(), 0, 0, 0, nullptr, u"text", 4, nullptr));
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("no font file found"), std::string::npos) << message;
    EXPECT_NE(message.find("tahoma.ttf"), std::string::npos) << message;
    EXPECT_NE(message.find(empty.path().string()), std::string::npos) << message;
    // The first and the last occurrence are the same only if the message appears once. The check
    // above has already made sure that it appears at all.
    EXPECT_EQ(message.find("no font file found"), message.rfind("no font file found")) << "told once: " << message;
    EXPECT_TRUE(SameImage(canvas.surface(), Surface(20, 20, White))) << "nothing drawn";
}

TEST_F(FontTest, MissingTahomaFallsBackToDejaVuWithOneWarning) {
    if (!fs::exists(DejaVuSans)) GTEST_SKIP() << "fonts-dejavu not installed";
    ppc::testing::TemporaryFolder folder;
    fs::copy_file(DejaVuSans, folder.path() / "DejaVuSans.ttf");
    // Only the copied file can be found from here on, so a request for Tahoma has nothing but
    // DejaVu Sans to fall back on.
    SetDefaultFontFolders({folder.path()});

    ::testing::internal::CaptureStderr();
    FontContext tahoma(MakeFont(u"Tahoma", -12));
    int width = tahoma.Width(u"Hello");
    // A second measurement gives the warning another chance to appear, so that the check for a
    // single message means something.
    tahoma.Width(u"again");
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("tahoma.ttf not found"), std::string::npos) << message;
    EXPECT_NE(message.find("DejaVuSans.ttf instead"), std::string::npos) << message;
    EXPECT_EQ(message.find("tahoma.ttf not found"), message.rfind("tahoma.ttf not found")) << "told once: " << message;
    // Verdana resolves to the same DejaVu Sans file, so equal widths show which face really stood
    // in. The captured output was collected before this font is made.
    EXPECT_EQ(width, FontContext(MakeFont(u"Verdana", -12)).Width(u"Hello"));
}

// Bold asked of a regular file is simulated: each glyph a pixel wider and a
// pixel further on; the average and widest characters a pixel wider too.
TEST_F(FontTest, BoldWithoutABoldFileIsEmboldened) {
    const fs::path tahoma = "/usr/share/wine/fonts/tahoma.ttf";
    if (!fs::exists(tahoma)) GTEST_SKIP() << "fonts-wine not installed";
    ppc::testing::TemporaryFolder folder;
    // Only the regular file is linked in, so a bold font finds no file of its own and has to be
    // made from this one.
    fs::create_symlink(tahoma, folder.path() / "tahoma.ttf");
    SetDefaultFontFolders({folder.path()});
    // Counts the columns that hold ink of a single "l", an upright stroke, so making it one pixel
    // bolder adds exactly one column.
    auto inkColumns = [](LONG weight) {
        MemoryCanvas canvas(20, 20);
        FontContext font(MakeFont(u"Tahoma", -11, weight));
        // The FontContext has its own one-pixel canvas, so the font must also be selected into
        // this larger one. It is put back below before the FontContext is destroyed and deletes
        // the font.
        SelectObject(canvas.context(), font.font);
        ExtTextOut(canvas.context(), 4, 2, 0, nullptr, u"l", 1, nullptr);
        SelectObject(canvas.context(), font.previous);
        std::set<int> columns;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (canvas.surface().At(x, y) != White) columns.insert(x);
        return columns.size();
    };
    ::testing::internal::CaptureStderr();  // tahomabd.ttf is missing: told
    FontContext regular(MakeFont(u"Tahoma", -11, FW_NORMAL));
    FontContext bold(MakeFont(u"Tahoma", -11, FW_BOLD));
    // Each glyph advances one pixel further, so the five letters of "Hello" add five.
    EXPECT_EQ(bold.Width(u"Hello"), regular.Width(u"Hello") + 5);
    EXPECT_EQ(bold.Metrics().tmAveCharWidth, regular.Metrics().tmAveCharWidth + 1);
    EXPECT_EQ(bold.Metrics().tmMaxCharWidth, regular.Metrics().tmMaxCharWidth + 1);
    EXPECT_EQ(bold.Metrics().tmHeight, regular.Metrics().tmHeight);
    EXPECT_EQ(inkColumns(FW_BOLD), inkColumns(FW_NORMAL) + 1);
    ::testing::internal::GetCapturedStderr();
}

// Glyphs that need no hinting (embedded bitmaps, outlines without contours)
// are taken unhinted: each must be what hinting gives, at the sizes and in
// the styles the programs use, in every font file the device may pick.
TEST_F(FontTest, EveryGlyphIsWhatHintingGives) {
    const fs::path files[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf", DejaVuSans,
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    const LONG heights[] = {-8, -9, -10, -11, -12, -13, -14, -16, -20, 11, 12, 13, 16};
    // Printable ASCII, the upper half of Latin-1, the spaces from U+2000 to U+200B, then the
    // ellipsis, the ideographic space and the object replacement character: 95 + 96 + 12 + 3 = 206
    // characters. The spaces supply the outlines without contours.
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c < 0x7F; ++c) characters.push_back(c);
    for (char32_t c = 0xA0; c < 0x100; ++c) characters.push_back(c);
    for (char32_t c = 0x2000; c <= 0x200B; ++c) characters.push_back(c);
    characters.insert(characters.end(), {0x2026, 0x3000, 0xFFFC});
    // Two counts tell apart a machine without any of the files, where the test is skipped, and a
    // loop that found files but compared nothing, which fails.
    int filesFound = 0, compared = 0;
    for (const fs::path& file : files) {
        if (!fs::exists(file)) continue;
        ++filesFound;
        // Thirteen heights, each with and without bold and slant, make 52 faces for a file. With
        // 206 characters that is 10,712 comparisons per file, and 42,848 when all four files are
        // installed.
        for (LONG height : heights)
            for (bool bold : {false, true})
                for (bool oblique : {false, true}) {
                    std::shared_ptr<FontFace> face = OpenFontFace(file, height, bold, oblique);
                    ASSERT_NE(face, nullptr) << file;
                    for (char32_t character : characters) {
                        const Glyph& kept = face->GlyphFor(character);
                        const Glyph hinted = face->HintedGlyphFor(character);
                        SCOPED_TRACE(file.filename().string() + " height " + std::to_string(height) +
                                     (bold ? " bold" : "") + (oblique ? " oblique" : "") + " U+" +
                                     std::to_string(unsigned(character)));
                        EXPECT_EQ(kept, hinted);
                        ++compared;
                        // Stops at the first difference, since one fault in the glyphs would
                        // otherwise repeat through thousands of comparisons. The trace set above
                        // names the file, style and character concerned.
                        if (HasFailure()) return;
                    }
                }
    }
    if (filesFound == 0) GTEST_SKIP() << "no font files installed";
    EXPECT_GT(compared, 0);
}

// Fonts made again and again from one description (a list making a font for
// each line) share one face; another height, weight, leaning or face name
// has its own.
TEST_F(FontTest, FontsOfTheSameDescriptionShareOneFace) {
    auto describe = [](const char16_t* face, LONG height, LONG weight, BYTE italic) {
        LOGFONT description{};
        description.lfHeight = height;
        description.lfWeight = weight;
        description.lfItalic = italic;
        std::memcpy(description.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t));
        return description;
    };
    const LOGFONT list = describe(u"Tahoma", 12, FW_NORMAL, 0);
    // Holding this pointer keeps the face alive for the whole test, so a later face cannot get the
    // same address and pass for it.
    const std::shared_ptr<LinkedFace> face = FaceForFont(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FaceForFont(describe(u"Tahoma", 12, FW_NORMAL, 0)), face) << "the same description";
    // Each of these differs from the first description in a single field, so every field is shown
    // to matter by itself.
    const LOGFONT others[] = {describe(u"Tahoma", 13, FW_NORMAL, 0), describe(u"Tahoma", 12, FW_BOLD, 0),
                              describe(u"Tahoma", 12, FW_NORMAL, 1), describe(u"Verdana", 12, FW_NORMAL, 0)};
    for (const LOGFONT& other : others) EXPECT_NE(FaceForFont(other), face) << "another description";
}

TEST_F(FontTest, FontPathIsSearchedFirst) {
    if (!fs::exists(DejaVuSans)) GTEST_SKIP() << "fonts-dejavu not installed";
    int dejaVuWidth = FontContext(MakeFont(u"Verdana", -12)).Width(u"Hello world");
    int tahomaWidth = FontContext(MakeFont(u"Tahoma", -12)).Width(u"Hello world");
    // The test can tell the two files apart only by this width, so it has to stop here if both
    // happen to measure the same.
    ASSERT_NE(dejaVuWidth, tahomaWidth);

    ppc::testing::TemporaryFolder folder;
    // DejaVu Sans is put under Tahoma's name, so its width shows that the folder in PPC_FONT_PATH
    // won over the system's own Tahoma. The folder listed before it does not exist and must simply
    // be passed over.
    fs::copy_file(DejaVuSans, folder.path() / "Tahoma.ttf");  // matched without regard to case
    ::setenv("PPC_FONT_PATH", ("/nonexistent:" + folder.path().string()).c_str(), 1);
    RestoreDefaultFontFolders();  // forget what was found before
    EXPECT_EQ(FontContext(MakeFont(u"Tahoma", -12)).Width(u"Hello world"), dejaVuWidth);
}

// A font keeps the face found for it, but only while the font findings stay
// as they were: a font made before the files change draws with the file
// found now.
TEST_F(FontTest, AFontKeptWhileTheFontFilesChangeMeasuresWithTheFileFoundNow) {
    if (!fs::exists(DejaVuSans)) GTEST_SKIP() << "fonts-dejavu not installed";
    FontContext tahoma(MakeFont(u"Tahoma", -12));
    // This measurement also makes the font find its face before the files change; otherwise there
    // would be nothing outdated for it to hold on to.
    const int tahomaWidth = tahoma.Width(u"Hello world");
    const int dejaVuWidth = FontContext(MakeFont(u"Verdana", -12)).Width(u"Hello world");
    ASSERT_NE(dejaVuWidth, tahomaWidth);

    ppc::testing::TemporaryFolder folder;
    fs::copy_file(DejaVuSans, folder.path() / "Tahoma.ttf");
    ::setenv("PPC_FONT_PATH", folder.path().c_str(), 1);
    // This call is what makes earlier findings outdated. The new variable and the copied file must
    // be in place before it, so that the next search sees them.
    RestoreDefaultFontFolders();
    // The same font handle is measured again, without being made or selected anew, and must now
    // give the width of the replacement file.
    EXPECT_EQ(tahoma.Width(u"Hello world"), dejaVuWidth);
}

}  // namespace
}  // namespace ppc::gdi::testing
