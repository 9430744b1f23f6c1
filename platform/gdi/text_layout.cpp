#include "gdi/text_layout.h"

#include "ce/gdi.h"

namespace ppc::gdi {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits at CR-LF, CR and LF. A break at the very end starts no further line.
// Each paragraph is handed over as a view of `text`, in order, without a
// list: most texts are one paragraph.
template <class Visit>
void ForEachParagraph(std::u16string_view text, const Visit& visit) {
    size_t start = 0;
    do {
        size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        visit(text.substr(start, end - start));
        if (end < text.size()) end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        start = end;
    } while (start < text.size());
}

// "&x" marks x to be underlined, "&&" is a plain "&", a final "&" shows as nothing.
LayoutLine StripPrefixes(std::u16string_view paragraph) {
    LayoutLine line;
    if (paragraph.find(u'&') == std::u16string_view::npos) {
        line.text.assign(paragraph);
        return line;
    }
    line.text.reserve(paragraph.size());
    for (size_t i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] != u'&') {
            line.text.push_back(paragraph[i]);
            continue;
        }
        if (i + 1 == paragraph.size()) break;
        if (paragraph[i + 1] != u'&') line.underlined = int(line.text.size());
        line.text.push_back(paragraph[++i]);
    }
    return line;
}

// Part of a line whose width is known.
LayoutLine Slice(const LayoutLine& whole, size_t start, size_t end, int width) {
    LayoutLine line;
    line.text = whole.text.substr(start, end - start);
    if (whole.underlined >= int(start) && whole.underlined < int(end)) line.underlined = whole.underlined - int(start);
    line.width = width;
    return line;
}

// Greedy wrapping between words: a line takes words while they fit; the
// blanks where it breaks are dropped; a word wider than the line stands alone
// on its line, unsplit.
void Wrap(LayoutLine& paragraph, int maxWidth, const TextMeasure& measure, std::vector<LayoutLine>& lines) {
    const std::u16string& text = paragraph.text;
    if (measure.tabStop <= 0) {
        // Widths add up, so a text no wider than the line is the line whole:
        // one measure instead of one a word (what most list entries need).
        const int width = measure.runWidth(text);
        if (width <= maxWidth) {
            paragraph.width = width;
            lines.push_back(std::move(paragraph));
            return;
        }
    }
    size_t lineStart = 0;
    while (true) {
        size_t fitted = lineStart;  // end of the last word on this line
        int fittedWidth = 0;
        bool hasWord = false;
        size_t next = text.size();  // where the following line starts
        bool broke = false;
        while (true) {
            size_t wordStart = fitted;
            while (wordStart < text.size() && IsBlank(text[wordStart])) ++wordStart;
            if (wordStart == text.size()) break;
            size_t wordEnd = wordStart;
            while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
            // Widths add up without tabs (no kerning), so only the new word is measured.
            std::u16string_view all(text);
            int width = measure.tabStop > 0 ? LineWidth(all.substr(lineStart, wordEnd - lineStart), measure)
                                            : fittedWidth + measure.runWidth(all.substr(fitted, wordEnd - fitted));
            if (hasWord && width > maxWidth) {
                next = wordStart;
                broke = true;
                break;
            }
            hasWord = true;
            fitted = wordEnd;
            fittedWidth = width;
        }
        if (!broke) {
            // The blanks after the last word belong to the last line.
            std::u16string_view all(text);
            const int width = measure.tabStop > 0 ? LineWidth(all.substr(lineStart), measure)
                                                  : fittedWidth + measure.runWidth(all.substr(fitted));
            lines.push_back(Slice(paragraph, lineStart, text.size(), width));
            return;
        }
        lines.push_back(Slice(paragraph, lineStart, fitted, fittedWidth));
        lineStart = next;
    }
}

void AddEllipsis(LayoutLine& line, int maxWidth, const TextMeasure& measure) {
    if (line.width <= maxWidth) return;
    for (size_t length = line.text.size(); length-- > 0;) {
        char16_t last = length > 0 ? line.text[length - 1] : 0;
        if (last >= 0xD800 && last < 0xDC00) continue;  // never split a surrogate pair
        std::u16string shortened = line.text.substr(0, length) + u"...";
        int width = LineWidth(shortened, measure);
        if (width <= maxWidth || length == 0) {
            if (line.underlined >= int(length)) line.underlined = -1;
            line.text = std::move(shortened);
            line.width = width;
            return;
        }
    }
}

}  // namespace

int LineWidth(std::u16string_view line, const TextMeasure& measure) {
    if (measure.tabStop <= 0) return measure.runWidth(line);
    int x = 0;
    while (true) {
        size_t tab = line.find(u'\t');
        x += measure.runWidth(line.substr(0, tab));
        if (tab == std::u16string_view::npos) return x;
        x = (x / measure.tabStop + 1) * measure.tabStop;
        line.remove_prefix(tab + 1);
    }
}

std::vector<LayoutLine> LayoutText(std::u16string_view text, UINT format, int maxWidth, const TextMeasure& measure) {
    bool singleLine = format & DT_SINGLELINE;
    std::vector<LayoutLine> lines;
    const auto layOut = [&](std::u16string_view paragraph) {
        LayoutLine whole;
        if (format & DT_NOPREFIX)
            whole.text.assign(paragraph);
        else
            whole = StripPrefixes(paragraph);
        if ((format & DT_WORDBREAK) && !singleLine) {
            Wrap(whole, maxWidth, measure, lines);
        } else {
            whole.width = LineWidth(whole.text, measure);
            lines.push_back(std::move(whole));
        }
    };
    if (singleLine) {
        // Line breaks show as nothing on a single line.
        std::u16string joined;
        if (text.find_first_of(u"\r\n") != std::u16string_view::npos) {
            for (char16_t c : text)
                if (c != u'\r' && c != u'\n') joined.push_back(c);
            text = joined;
        }
        layOut(text);
    } else {
        ForEachParagraph(text, layOut);
    }
    if (format & DT_END_ELLIPSIS)
        for (LayoutLine& line : lines) AddEllipsis(line, maxWidth, measure);
    return lines;
}

}  // namespace ppc::gdi
