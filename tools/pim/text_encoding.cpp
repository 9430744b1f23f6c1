/*
 * Turns file bytes and named character sets into UTF-8, and finds where a text stops being valid
 * UTF-8. Whole files go through TextOfFileBytes, which goes by the byte order mark alone; single
 * values go through ToUtf8, which goes by the name of their set. Both conversions decode to code
 * points and write them with AppendUtf8. Input that does not decode gives nothing rather than a
 * text with replacement characters. No state is kept between calls.
 */
#include "text_encoding.h"

#include <cstdint>

namespace ppc::pim {
namespace {

// Writes one code point in one to four bytes: 0x20AC takes the third branch and becomes E2 82 AC.
// The code is not checked here, so callers must rule out surrogates and values past 0x10FFFF.
void AppendUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

// Windows-1252's 0x80 to 0x9F; 0 where the set has no character.
constexpr uint16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

}  // namespace

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size());
    auto unit = [&](size_t at) {
        // The bytes are made unsigned before the shift, as a plain char from 0x80 up may be
        // negative and would fill the upper bits.
        const auto first = uint8_t(bytes[at]), second = uint8_t(bytes[at + 1]);
        return bigEndian ? uint32_t(first << 8 | second) : uint32_t(second << 8 | first);
    };
    for (size_t at = 0; at < bytes.size(); at += 2) {
        uint32_t code = unit(at);
        // A low surrogate met here has no high one before it, since a proper pair is consumed
        // whole below.
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at + 4 > bytes.size()) return std::nullopt;
            const uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(text, code);
    }
    return text;
}

std::optional<size_t> InvalidUtf8At(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = uint8_t(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length;
        uint32_t code, lowest;
        if ((lead & 0xE0) == 0xC0) {
            // `lowest` is the smallest code that needs this many bytes. C0 80 decodes to 0, below
            // 0x80, and is refused further down as an overlong form.
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        } else {
            return at;
        }
        // The offset returned is that of the lead byte, even when a later byte of the sequence is
        // missing or wrong.
        if (at + size_t(length) > text.size()) return at;
        for (int index = 1; index < length; ++index) {
            const auto next = uint8_t(text[at + size_t(index)]);
            if ((next & 0xC0) != 0x80) return at;
            code = code << 6 | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return at;
        at += size_t(length);
    }
    return std::nullopt;
}

std::optional<std::string_view> TextOfFileBytes(std::string_view bytes, std::string& converted) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        auto text = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
        if (!text) return std::nullopt;
        converted = std::move(*text);
        return std::string_view(converted);
    }
    // Without a mark the bytes come back as they are, not checked as UTF-8; InvalidUtf8At does
    // that.
    return bytes;
}

std::optional<std::string> TextOfFileBytes(std::string_view bytes) {
    std::string converted;
    const auto text = TextOfFileBytes(bytes, converted);
    if (!text) return std::nullopt;
    // The view starts at `converted` only when the file was UTF-16; that string is then moved out,
    // while a view into `bytes` has to be copied.
    return text->data() == converted.data() ? std::move(converted) : std::string(*text);
}

std::optional<std::string> ToUtf8(std::string_view bytes, std::string_view charset) {
    const std::string name = UpperAscii(charset);
    if (name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII") {
        if (InvalidUtf8At(bytes)) return std::nullopt;
        if ((name == "US-ASCII" || name == "ASCII")) {
            for (char byte : bytes) {
                if (uint8_t(byte) >= 0x80) return std::nullopt;
            }
        }
        return std::string(bytes);
    }
    const bool latin1 = name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1";
    const bool windows = name == "WINDOWS-1252" || name == "CP1252";
    if (!latin1 && !windows) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 4);
    for (char byte : bytes) {
        uint32_t code = uint8_t(byte);
        if (windows && code >= 0x80 && code <= 0x9F) {
            // 0x80 becomes 0x20AC, while 0x81 has no character and fails the whole text. In
            // ISO-8859-1 every byte is its own code point, so the table is passed by.
            code = Windows1252High[code - 0x80];
            if (code == 0) return std::nullopt;
        }
        AppendUtf8(text, code);
    }
    return text;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& character : upper) {
        // Only a to z change, whatever the locale; the bytes of a multibyte UTF-8 character stay
        // intact.
        if (character >= 'a' && character <= 'z') character = char(character - 'a' + 'A');
    }
    return upper;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    // Compared in place: the readers ask this of every line they read.
    auto upper = [](char character) { return character >= 'a' && character <= 'z' ? char(character - 'a' + 'A') : character; };
    // Letters outside ASCII must match byte for byte, so "É" and "é" are different here.
    for (size_t at = 0; at < left.size(); ++at) {
        if (upper(left[at]) != upper(right[at])) return false;
    }
    return true;
}

}  // namespace ppc::pim
