// Linked fonts: a character Tahoma lacks is drawn as the linked face draws
// it, on Tahoma's baseline; measuring agrees with that drawing; a missing
// linked file is told once and leaves boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "temporary_folder.h"
#include "gdi/font_finder.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

namespace fs = std::filesystem;

const fs::path Tahoma = "/usr/share/wine/fonts/tahoma.ttf";
const fs::path TahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";
const fs::path DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path DejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const fs::path MicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

constexpr int Left = 3;
constexpr int Top = 4;

bool UnderContinuousIntegration() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "false";
}

struct Style {
    const char* name;
    LONG height;
    LONG weight;
    BYTE italic;
};

void PrintTo(const Style& style, std::ostream* out) { *out << style.name; }

HFONT MakeFont(const Style& style) {
    LOGFONT description{};
    description.lfHeight = style.height;
    description.lfWeight = style.weight;
    description.lfItalic = style.italic;
    std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    return CreateFontIndirect(&description);
}

// A context with a Tahoma font of the style selected, transparent, black text.
struct TahomaContext {
    TahomaContext(int width, int height, const Style& style) : canvas(width, height), font(MakeFont(style)) {
        previous = SelectObject(canvas.context(), font);
        SetBkMode(canvas.context(), TRANSPARENT);
    }
    ~TahomaContext() {
        SelectObject(canvas.context(), previous);
        DeleteObject(font);
    }
    HDC context() const { return canvas.context(); }
    int Extent(std::u16string_view text) const {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32(context(), text.data(), int(text.size()), &size));
        return size.cx;
    }
    TEXTMETRIC Metrics() const {
        TEXTMETRIC metrics{};
        EXPECT_TRUE(GetTextMetrics(context(), &metrics));
        return metrics;
    }
    void Draw(int x, int y, std::u16string_view text) const {
        EXPECT_TRUE(ExtTextOut(context(), x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr));
    }
    MemoryCanvas canvas;
    HFONT font;
    HGDIOBJ previous;
};

// A device whose only font files are these, each under the name it is
// looked for by, for the helper's life.
class OnlyFonts {
public:
    explicit OnlyFonts(const std::vector<std::pair<fs::path, std::string>>& files) {
        for (const auto& [file, name] : files) fs::create_symlink(file, folder_.path() / name);
        SetDefaultFontFolders({folder_.path()});
    }
    ~OnlyFonts() { RestoreDefaultFontFolders(); }
    OnlyFonts(const OnlyFonts&) = delete;
    OnlyFonts& operator=(const OnlyFonts&) = delete;

private:
    ppc::testing::TemporaryFolder folder_;
};

// Every test starts and ends on the system's font folders.
class FontLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        for (const fs::path& file : {Tahoma, TahomaBold, DejaVuSans, DejaVuSansBold, MicroHei}) {
            if (fs::exists(file)) continue;
            if (UnderContinuousIntegration()) FAIL() << file << " is missing: scripts/install-dependencies.sh installs it";
            GTEST_SKIP() << file << " is missing (fonts-wine, fonts-dejavu-core, fonts-wqy-microhei)";
        }
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ::unsetenv("PPC_FONT_PATH");
        RestoreDefaultFontFolders();
    }

    // On a device whose only font file is `file` (standing for Tahoma and its
    // bold): draws the text on `canvas` with its baseline `baseline` rows
    // below `Top`, and returns its advance there.
    static int DrawAlone(const fs::path& file, const Style& style, HDC canvas, int x, int baseline,
                         std::u16string_view text) {
        OnlyFonts only({{file, "tahoma.ttf"}, {file, "tahomabd.ttf"}});
        HFONT font = MakeFont(style);
        HGDIOBJ previous = SelectObject(canvas, font);
        TEXTMETRIC metrics{};
        EXPECT_TRUE(GetTextMetrics(canvas, &metrics));
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32(canvas, text.data(), int(text.size()), &size));
        EXPECT_TRUE(ExtTextOut(canvas, x, Top + baseline - metrics.tmAscent, 0, nullptr, text.data(), UINT(text.size()),
                               nullptr));
        SelectObject(canvas, previous);
        DeleteObject(font);
        return size.cx;
    }
};

struct Part {
    std::u16string text;
    const fs::path* regular;  // the file that has these characters
    const fs::path* bold;
};

// "Tarō ł Ж 李": Tahoma has T, a, r, ł and Ж; ō comes from DejaVu Sans and
// 李 from WenQuanYi Micro Hei, the last link.
const std::vector<Part> Mixed = {{u"Tar", &Tahoma, &TahomaBold},
                                 {u"ō", &DejaVuSans, &DejaVuSansBold},
                                 {u" ł Ж ", &Tahoma, &TahomaBold},
                                 // Micro Hei has no bold: emboldened as a bold Tahoma would be without its file.
                                 {u"李", &MicroHei, &MicroHei}};

std::u16string Whole(const std::vector<Part>& parts) {
    std::u16string text;
    for (const Part& part : parts) text += part.text;
    return text;
}

class LinkedDrawingTest : public FontLinkTest, public ::testing::WithParamInterface<Style> {};

// Each character is drawn as its own face draws it alone at the font's
// height rule, one after another on Tahoma's baseline; the line keeps
// Tahoma's metrics, and its extent is the sum of those faces' advances.
TEST_P(LinkedDrawingTest, EachCharacterAsItsFaceDrawsItOnTahomasBaseline) {
    const Style& style = GetParam();
    TahomaContext actual(120, 30, style);
    const std::u16string text = Whole(Mixed);
    actual.Draw(Left, Top, text);

    MemoryCanvas expected(120, 30);
    SetBkMode(expected.context(), TRANSPARENT);
    const TEXTMETRIC metrics = actual.Metrics();
    int x = Left;
    for (const Part& part : Mixed)
        x += DrawAlone(style.weight >= 600 ? *part.bold : *part.regular, style, expected.context(), x, metrics.tmAscent,
                       part.text);
    EXPECT_TRUE(SameImage(actual.canvas.surface(), expected.surface()));
    EXPECT_EQ(actual.Extent(text), x - Left);

    MemoryCanvas boxes(120, 30);
    SetBkMode(boxes.context(), TRANSPARENT);
    ::testing::internal::CaptureStderr();  // the warnings that no linked file is there
    DrawAlone(style.weight >= 600 ? TahomaBold : Tahoma, style, boxes.context(), Left, metrics.tmAscent, text);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(SameImage(boxes.surface(), expected.surface())) << "Tahoma alone draws boxes for ō and 李";

    // Linking changes no metrics: those of Tahoma alone.
    OnlyFonts only({{Tahoma, "tahoma.ttf"}, {TahomaBold, "tahomabd.ttf"}});
    const TEXTMETRIC tahoma = TahomaContext(1, 1, style).Metrics();
    EXPECT_EQ(metrics.tmHeight, tahoma.tmHeight);
    EXPECT_EQ(metrics.tmAscent, tahoma.tmAscent);
    EXPECT_EQ(metrics.tmAveCharWidth, tahoma.tmAveCharWidth);
}

// A positive height is the cell height, a negative one the character height,
// for the linked faces as for the selected one.
INSTANTIATE_TEST_SUITE_P(Styles, LinkedDrawingTest,
                         ::testing::Values(Style{"list", -11, FW_NORMAL, 0}, Style{"cell", 13, FW_NORMAL, 0},
                                           Style{"boldCell", 13, FW_BOLD, 0}, Style{"large", -20, FW_NORMAL, 0},
                                           Style{"leaning", -12, FW_NORMAL, 1}),
                         [](const ::testing::TestParamInfo<Style>& info) { return std::string(info.param.name); });

struct AgreementCase {
    const char* name;
    std::u16string text;
};

void PrintTo(const AgreementCase& agreement, std::ostream* out) { *out << agreement.name; }

class MeasureAgreementTest : public FontLinkTest, public ::testing::WithParamInterface<AgreementCase> {};

// Where the drawing of a text leaves the pen is where measuring says it
// ends: a text drawn and then "H" at its extent is the text with "H" drawn
// at once, by ExtTextOut and by DrawText, whose DT_CALCRECT width is that
// extent too.
TEST_P(MeasureAgreementTest, TheExtentIsWhereTheDrawingEnds) {
    const std::u16string& text = GetParam().text;
    const Style style{"list", -11, FW_NORMAL, 0};
    const std::u16string followed = text + u"H";

    TahomaContext atOnce(160, 24, style);
    atOnce.Draw(Left, Top, followed);
    TahomaContext inTwo(160, 24, style);
    const int extent = inTwo.Extent(text);
    inTwo.Draw(Left, Top, text);
    inTwo.Draw(Left + extent, Top, u"H");
    EXPECT_TRUE(SameImage(atOnce.canvas.surface(), inTwo.canvas.surface())) << "ExtTextOut";
    EXPECT_EQ(atOnce.Extent(followed), extent + atOnce.Extent(u"H"));

    RECT measured{Left, Top, Left + 1, Top + 1};
    ASSERT_GT(DrawText(inTwo.context(), text.data(), int(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), 0);
    EXPECT_EQ(measured.right - measured.left, extent);

    TahomaContext drawnAtOnce(160, 24, style);
    RECT box{Left, Top, 160, 24};
    DrawText(drawnAtOnce.context(), followed.data(), int(followed.size()), &box, DT_SINGLELINE | DT_NOPREFIX);
    TahomaContext drawnInTwo(160, 24, style);
    DrawText(drawnInTwo.context(), text.data(), int(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX);
    RECT after{measured.right, Top, 160, 24};
    DrawText(drawnInTwo.context(), u"H", 1, &after, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_TRUE(SameImage(drawnAtOnce.canvas.surface(), drawnInTwo.canvas.surface())) << "DrawText";
}

INSTANTIATE_TEST_SUITE_P(Texts, MeasureAgreementTest,
                         ::testing::Values(AgreementCase{"mixed", Whole(Mixed)}, AgreementCase{"linkedOnly", u"ō李ō"},
                                           AgreementCase{"tahomaOnly", u"Tarł Ж"}),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    std::vector<std::pair<fs::path, std::string>> files;
    std::u16string text;  // characters only the missing files have
    std::vector<std::string> warnings;
};

void PrintTo(const MissingCase& missing, std::ostream* out) { *out << missing.name; }

class MissingLinkTest : public FontLinkTest, public ::testing::WithParamInterface<MissingCase> {};

// Without a linked file, what only it has is Tahoma's box, and a warning
// says what to install, once; Tahoma's own text and control characters
// look for no linked file.
TEST_P(MissingLinkTest, IsToldOnceAndLeavesTheBox) {
    const MissingCase& missing = GetParam();
    const Style style{"list", -11, FW_NORMAL, 0};
    OnlyFonts only(missing.files);
    TahomaContext drawn(60, 24, style);

    ::testing::internal::CaptureStderr();
    drawn.Draw(Left, Top, u"Tahoma\t");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "Tahoma's own text looks for no linked file";

    ::testing::internal::CaptureStderr();
    for (char16_t character : missing.text) drawn.Draw(Left, Top + 12, std::u16string(1, character));
    const std::string message = ::testing::internal::GetCapturedStderr();
    for (const std::string& warning : missing.warnings) {
        EXPECT_NE(message.find(warning), std::string::npos) << warning << " in " << message;
        EXPECT_EQ(message.find(warning), message.rfind(warning)) << "told once: " << message;
    }
    for (char16_t character : missing.text)
        EXPECT_EQ(drawn.Extent(std::u16string(1, character)), drawn.Extent(u"\t")) << "the box's advance";

    TahomaContext boxes(60, 24, style);
    boxes.Draw(Left, Top, u"Tahoma\t");
    boxes.Draw(Left, Top + 12, u"\t");  // a control character: Tahoma's box
    EXPECT_TRUE(SameImage(drawn.canvas.surface(), boxes.canvas.surface()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingLinkTest,
    ::testing::Values(MissingCase{"withoutCjk",
                                  {{Tahoma, "tahoma.ttf"}, {DejaVuSans, "DejaVuSans.ttf"}},
                                  u"李明",
                                  {"no CJK font file found", "install fonts-wqy-microhei"}},
                      MissingCase{"withoutAnyLink",
                                  {{Tahoma, "tahoma.ttf"}},
                                  u"ō李",
                                  {"no linked font file found", "install fonts-dejavu-core", "no CJK font file found"}}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ppc::gdi::testing
