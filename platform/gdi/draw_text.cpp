// DrawText: formatted text in a rectangle, as the handheld lays it out.
#include <optional>
#include <string>

#include "ce/kernel.h"
#include "gdi/canvas.h"
#include "gdi/fonts.h"
#include "gdi/object_table.h"
#include "gdi/text_layout.h"
#include "gdi/text_painter.h"

using namespace ppc::gdi;

namespace {

constexpr UINT TabStopMask = 0xFF00;
constexpr int DefaultTabCharacters = 8;

// A negative count means the text ends at its first zero; otherwise exactly `count` characters are
// taken, zeros included.
std::u16string_view Characters(LPCWSTR text, int count) {
    if (count >= 0) return {text, size_t(count)};
    return std::u16string_view(text);
}

// Draws one laid-out line with its cell's top-left at (x, top): tabs move to
// their stops, the prefixed character is underlined.
void PaintLine(Canvas& canvas, LinkedFace& face, const Context& context, const LayoutLine& line, int x, int top,
               const TextMeasure& measure) {
    const FontMetrics& metrics = face.Metrics();
    if (context.backgroundMode == OPAQUE) canvas.Fill({x, top, x + line.width, top + metrics.height}, context.backgroundColour);
    const LOGFONT& font = context.font.object->description;
    TextDecoration decoration{font.lfUnderline != 0, font.lfStrikeOut != 0};
    std::u16string_view rest(line.text);
    int offset = 0;
    while (true) {
        size_t tab = measure.tabStop > 0 ? rest.find(u'\t') : std::u16string_view::npos;
        std::u16string_view run = rest.substr(0, tab);
        PaintText(canvas, face, x + offset, top, run, context.textColour, {}, decoration);
        offset += MeasureText(face, run);
        if (tab == std::u16string_view::npos) break;
        offset = (offset / measure.tabStop + 1) * measure.tabStop;
        rest.remove_prefix(tab + 1);
    }
    if (line.underlined >= 0) {
        std::u16string_view text(line.text);
        int start = x + LineWidth(text.substr(0, size_t(line.underlined)), measure);
        int end = x + LineWidth(text.substr(0, size_t(line.underlined) + 1), measure);
        PaintUnderline(canvas, metrics, start, end, top, context.textColour);
    }
}

// The advances of a text's characters added up, or nothing when it holds a
// line break or (with `prefixes`) a prefix mark. With `Terminated` the text
// ends at its terminator, else at `end`: one pass finds the end, looks for
// what would need the layout and measures.
template <bool Terminated>
std::optional<int> PlainWidth(LinkedFace& face, const char16_t* text, const char16_t* end, bool prefixes) {
    int width = 0;
    while (Terminated || text < end) {
        const char16_t unit = *text;
        // Most units are Latin characters measured before, one load each.
        // Line breaks, the prefix mark and the terminator lie at or below
        // u'&', where no letter is.
        if (unit > u'&' && unit < LinkedFace::LatinCount) {
            const int advance = face.LatinAdvances()[unit];
            if (advance != LinkedFace::UnknownAdvance) {
                width += advance;
                ++text;
                continue;
            }
        }
        if (Terminated && unit == 0) break;
        if (unit == u'\r' || unit == u'\n' || (prefixes && unit == u'&')) return std::nullopt;
        ++text;
        char32_t character = unit;
        // A low surrogate is never the terminator.
        if ((unit & 0xFC00) == 0xD800 && (Terminated || text < end) && (*text & 0xFC00) == 0xDC00) {
            character = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(*text) - 0xDC00);
            ++text;
        }
        width += face.Advance(character);
    }
    return width;
}

// The width of a text that LayoutText would make one line, the text whole
// (no line breaks, no prefix marks to strip, no tabs to expand, and either no
// wrapping and no ellipsis or room for the whole text); nothing otherwise.
// The text ends after `count` units, or at its terminator when `count` is
// negative (a list measures each entry as it comes).
std::optional<int> OneLineWidth(LinkedFace& face, LPCWSTR text, int count, UINT format, int maxWidth) {
    if (format & DT_EXPANDTABS) return std::nullopt;
    const bool prefixes = !(format & DT_NOPREFIX);
    const std::optional<int> width =
        count < 0 ? PlainWidth<true>(face, text, nullptr, prefixes) : PlainWidth<false>(face, text, text + count, prefixes);
    if (!width) return std::nullopt;
    const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    if ((wraps || (format & DT_END_ELLIPSIS)) && *width > maxWidth) return std::nullopt;
    return width;
}

}  // namespace

namespace {

// The text laid out in lines, and drawn or measured. Out of line: its lines,
// measure and canvas are a large frame that measuring one line does without.
[[gnu::noinline]] int LayOut(Context& target, LinkedFace& face, LPCWSTR text, int count, RECT* rectangle, UINT format,
                             int tabCharacters, int lineHeight) {
    const FontMetrics& metrics = face.Metrics();
    const RECT bounds = *rectangle;
    TextMeasure measure;
    measure.runWidth = [&](std::u16string_view run) { return MeasureText(face, run); };
    measure.tabStop = (format & DT_EXPANDTABS) ? tabCharacters * metrics.averageWidth : 0;
    std::vector<LayoutLine> lines = LayoutText(Characters(text, count), format, bounds.right - bounds.left, measure);

    int textHeight = lineHeight * int(lines.size());
    // DT_VCENTER and DT_BOTTOM act only on a single line.
    int top = bounds.top;
    bool placed = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
    if (placed && (format & DT_VCENTER))
        top = bounds.top + (bounds.bottom - bounds.top - lineHeight) / 2;
    else if (placed)
        top = bounds.bottom - lineHeight;
    int result = placed ? top + textHeight - bounds.top : textHeight;

    if (format & DT_CALCRECT) {
        // One line: the rectangle shrinks or grows to the text; several: the
        // width stays and the bottom moves.
        if (lines.size() == 1) rectangle->right = bounds.left + lines.front().width;
        rectangle->bottom = bounds.top + textHeight;
        return result;
    }

    Canvas canvas(target);
    if (!(format & DT_NOCLIP)) canvas.Restrict(bounds);
    for (const LayoutLine& line : lines) {
        int x = bounds.left;
        if (format & DT_CENTER)
            x = bounds.left + (bounds.right - bounds.left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = bounds.right - line.width;
        PaintLine(canvas, face, target, line, x, top, measure);
        top += lineHeight;
    }
    return result;
}

}  // namespace

int DrawText(HDC context, LPCWSTR text, int count, LPRECT rectangle, UINT format) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return 0;
    if (!text || !rectangle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With DT_TABSTOP the second byte is the tab size, not flags.
    int tabCharacters = DefaultTabCharacters;
    if (format & DT_TABSTOP) {
        tabCharacters = int((format & TabStopMask) >> 8);
        format &= ~TabStopMask;
    }
    auto face = SelectedFace(*target);
    if (!face) return 0;
    const FontMetrics& metrics = face->Metrics();

    const RECT bounds = *rectangle;
    int lineHeight = metrics.height + ((format & DT_EXTERNALLEADING) ? metrics.externalLeading : 0);
    if (format & DT_CALCRECT) {
        // Measuring a text that is one line as it stands (a list measures
        // each entry): its width, without laying it out.
        if (const auto width = OneLineWidth(*face, text, count, format, bounds.right - bounds.left)) {
            bool placed = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
            int top = !placed ? bounds.top
                      : (format & DT_VCENTER) ? bounds.top + (bounds.bottom - bounds.top - lineHeight) / 2
                                              : bounds.bottom - lineHeight;
            rectangle->right = bounds.left + *width;
            rectangle->bottom = bounds.top + lineHeight;
            return placed ? top + lineHeight - bounds.top : lineHeight;
        }
    }
    return LayOut(*target, *face, text, count, rectangle, format, tabCharacters, lineHeight);
}
