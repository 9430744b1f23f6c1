// Logical fonts and their measures.
#include "gdi/fonts.h"

#include <string>

#include "ce/kernel.h"
#include "gdi/font_finder.h"
#include "gdi/object_table.h"
#include "gdi/text_painter.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

// Text taller than this cannot be meant on a 320-pixel screen, and would
// only render glyphs of enormous size.
constexpr LONG MaximumHeight = 1000;

}  // namespace

namespace ppc::gdi {

// The face is looked up on first use and kept in the Font object itself, so every context that
// selects this font shares one lookup. faceGeneration records the findings the face came from.
LinkedFace* SelectedFace(const Context& context) {
    Font& font = *context.font.object;
    const uint64_t generation = FontFindingsGeneration();
    // A null face never counts as kept, so a failed lookup is tried again on the next call. A new
    // generation replaces the face, so a pointer returned earlier must not be kept across calls.
    if (!font.face || font.faceGeneration != generation) {
        font.face = FaceForFont(font.description);
        font.faceGeneration = generation;
    }
    if (!font.face) SetLastError(ERROR_FILE_NOT_FOUND);
    return font.face.get();
}

}  // namespace ppc::gdi

HFONT CreateFontIndirect(const LOGFONT* description) {
    if (!description) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LOGFONT& font = *description;
    // Only upright text of natural width is made; any non-zero value here is reported and gives no
    // font.
    if (font.lfWidth != 0 || font.lfEscapement != 0 || font.lfOrientation != 0) {
        ppc::kernel::NotImplemented("CreateFontIndirect", "width " + std::to_string(font.lfWidth) + ", escapement " +
                                                              std::to_string(font.lfEscapement) + ", orientation " +
                                                              std::to_string(font.lfOrientation));
        return nullptr;
    }
    // LOGFONT heights may be negative, so both signs are bounded: 1000 and -1000 pass, 1001 and
    // -1001 fail, and 0 passes.
    if (font.lfHeight > MaximumHeight || font.lfHeight < -MaximumHeight) {
        ppc::kernel::Warn("CreateFontIndirect: height " + std::to_string(font.lfHeight) + " is beyond " +
                          std::to_string(MaximumHeight) + " pixels");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto lock = LockDrawing();
    // The font deleted last comes back under a new handle if its description matches byte for
    // byte, and it keeps the face it had already found.
    if (void* again = AddDeletedFontAgain(font)) return static_cast<HFONT>(again);
    auto made = std::make_shared<Font>();
    // No font file is sought here, so a missing one shows only when the font is measured or drawn.
    made->description = font;
    return static_cast<HFONT>(AddObject(std::move(made)));
}

BOOL GetTextMetrics(HDC context, LPTEXTMETRIC metrics) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto face = SelectedFace(*target);
    if (!face) return FALSE;
    const FontMetrics& measured = face->Metrics();
    // Sizes come from the face, but weight, style and character set are reported as the program
    // asked for them.
    const LOGFONT& font = target->font.object->description;
    // Filled locally and copied at the end, so a failed call leaves the caller's structure
    // untouched.
    TEXTMETRIC result{};
    result.tmHeight = measured.height;
    result.tmAscent = measured.ascent;
    result.tmDescent = measured.descent;
    result.tmInternalLeading = measured.internalLeading;
    result.tmExternalLeading = measured.externalLeading;
    result.tmAveCharWidth = measured.averageWidth;
    result.tmMaxCharWidth = measured.maxWidth;
    // Just two weights are reported: 599 gives FW_NORMAL, 600 gives FW_BOLD.
    result.tmWeight = font.lfWeight >= 600 ? FW_BOLD : FW_NORMAL;
    result.tmDigitizedAspectX = 96;
    result.tmDigitizedAspectY = 96;
    result.tmFirstChar = measured.firstCharacter;
    result.tmLastChar = measured.lastCharacter;
    result.tmDefaultChar = u'?';
    result.tmBreakChar = u' ';
    result.tmItalic = font.lfItalic ? 1 : 0;
    result.tmUnderlined = font.lfUnderline ? 1 : 0;
    result.tmStruckOut = font.lfStrikeOut ? 1 : 0;
    // Variable pitch (the bit's name says the opposite), outline, TrueType, sans serif.
    result.tmPitchAndFamily = 0x01 | 0x02 | 0x04 | 0x20;
    result.tmCharSet = font.lfCharSet;
    *metrics = result;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC context, LPCWSTR text, int count, LPSIZE size) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    // Null text is accepted with a count of 0. A negative count must stop here, before the cast to
    // size_t makes it huge.
    if (!size || count < 0 || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto face = SelectedFace(*target);
    if (!face) return FALSE;
    size->cx = MeasureText(*face, std::u16string_view(text ? text : u"", size_t(count)));
    // The height is the font's, so even empty text has one.
    size->cy = face->Metrics().height;
    return TRUE;
}
