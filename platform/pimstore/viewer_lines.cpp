#include "pimstore/viewer_lines.h"

#include <algorithm>

namespace ppc::pimstore {
namespace {

constexpr std::u16string_view Ellipsis = u"...";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Marks drawn over the character before them.
bool IsCombining(char16_t c) {
    return (c >= 0x0300 && c < 0x0370) || (c >= 0x1AB0 && c < 0x1B00) || (c >= 0x1DC0 && c < 0x1E00) ||
           (c >= 0x20D0 && c < 0x2100) || (c >= 0xFE20 && c < 0xFE30);
}

// May a line end just before `at`? Not inside a surrogate pair, and not
// between a character and a mark that belongs to it.
bool IsCharacterBoundary(std::u16string_view text, size_t at) {
    if (at == 0 || at >= text.size()) return true;
    const char16_t c = text[at];
    return !(c >= 0xDC00 && c < 0xE000) && !IsCombining(c);
}

// Where an address or a path reads well when broken: after these.
bool BreaksWellAfter(char16_t c) { return c == u'@' || c == u'.' || c == u'-' || c == u'_' || c == u'/' || c == u','; }

std::u16string Shown(std::u16string_view text) {
    std::u16string shown(text);
    std::replace(shown.begin(), shown.end(), u'\t', u' ');
    return shown;
}

// How much of the start of `word` fits in `width`: whole characters, ending
// after punctuation when that keeps at least half of what fits (after an
// address's "@" before any other). At least one character, even where that
// one does not fit.
size_t FittingPart(std::u16string_view word, int width, const TextWidth& measure) {
    size_t fits = 0;
    for (size_t end = 1; end <= word.size(); ++end) {
        if (!IsCharacterBoundary(word, end)) continue;
        if (measure(word.substr(0, end)) > width) break;
        fits = end;
    }
    if (fits == 0) {
        fits = 1;
        while (!IsCharacterBoundary(word, fits)) ++fits;
        return fits;
    }
    size_t punctuation = 0;
    for (size_t end = fits; end > 0 && end * 2 >= fits; --end) {
        if (!BreaksWellAfter(word[end - 1]) || !IsCharacterBoundary(word, end)) continue;
        if (word[end - 1] == u'@') return end;
        if (punctuation == 0) punctuation = end;
    }
    return punctuation != 0 ? punctuation : fits;
}

// One paragraph (no line breaks in it): greedy between words.
void WrapParagraph(std::u16string_view text, int width, const TextWidth& measure, std::vector<std::u16string>& lines) {
    constexpr size_t None = std::u16string_view::npos;
    size_t lineStart = None, lineEnd = 0;
    size_t at = 0;
    while (true) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at == text.size()) break;
        size_t wordEnd = at;
        while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
        if (lineStart != None) {
            if (measure(Shown(text.substr(lineStart, wordEnd - lineStart))) <= width) {
                lineEnd = wordEnd;
                at = wordEnd;
                continue;
            }
            lines.push_back(Shown(text.substr(lineStart, lineEnd - lineStart)));
        }
        // The word starts a line; one wider than the line is broken.
        size_t start = at;
        while (measure(text.substr(start, wordEnd - start)) > width) {
            const size_t part = FittingPart(text.substr(start, wordEnd - start), width, measure);
            if (start + part >= wordEnd) break;
            lines.emplace_back(text.substr(start, part));
            start += part;
        }
        lineStart = start;
        lineEnd = wordEnd;
        at = wordEnd;
    }
    lines.push_back(lineStart == None ? std::u16string() : Shown(text.substr(lineStart, lineEnd - lineStart)));
}

// The line shortened, whole characters at a time, until it and the ellipsis fit.
std::u16string WithEllipsis(std::u16string_view line, int width, const TextWidth& measure) {
    size_t length = line.size();
    while (true) {
        while (length > 0 && IsBlank(line[length - 1])) --length;
        std::u16string shortened = std::u16string(line.substr(0, length)) + std::u16string(Ellipsis);
        if (length == 0 || measure(shortened) <= width) return shortened;
        do --length;
        while (length > 0 && !IsCharacterBoundary(line, length));
    }
}

}  // namespace

std::vector<std::u16string> FitLines(std::u16string_view text, int width, size_t maxLines, const TextWidth& measure) {
    maxLines = std::max<size_t>(maxLines, 1);
    std::vector<std::u16string> lines;
    size_t start = 0;
    do {
        size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        WrapParagraph(text.substr(start, end - start), width, measure, lines);
        if (end < text.size()) end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        start = end;
    } while (start < text.size() && lines.size() <= maxLines);
    if (lines.size() > maxLines || start < text.size()) {
        lines.resize(maxLines);
        lines.back() = WithEllipsis(lines.back(), width, measure);
    }
    return lines;
}

}  // namespace ppc::pimstore
