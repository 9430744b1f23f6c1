// UTF-16 <-> UTF-8 for texts that cross to the host. Anything malformed
// becomes U+FFFD so a bad unit never swallows its neighbours.
#include "kernel/unicode_text.h"

namespace ppc::kernel {
namespace {

// Converts text in both directions between UTF-16 and UTF-8, checks UTF-8 and widens Windows-1252
// bytes. ToUtf8 joins surrogate pairs into code points and hands them to AppendUtf8, while ToUtf16
// decodes bytes and splits large code points into pairs again. Neither direction reports damage:
// this replacement character stands in the result instead. IsValidUtf8 repeats ToUtf16's decoding
// rules without producing output, so the two must change together. The functions share no mutable
// state.
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate; ToUtf8 sorts those out first, and
// nothing is checked here. U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char32_t unit = text[index];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired. When the next unit is no low surrogate it is not consumed, and the
        // loop handles it on its own.
        if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
            char32_t low = text[++index];
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    // No sequence gives more units than it has bytes: the text is written
    // into room of its own length, unit by unit without a check of the
    // room for each, and cut to what was written.
    std::u16string out(text.size(), u'\0');
    size_t written = 0;
    size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        size_t length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out[written++] = static_cast<char16_t>(lead);
            ++index;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            out[written++] = static_cast<char16_t>(kReplacement);
            ++index;
            continue;
        }
        size_t consumed = 1;
        bool valid = true;
        for (; consumed < length; ++consumed) {
            if (index + consumed >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[index + consumed]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Catches what the lead byte alone cannot: overlong forms such as E0 80 80, encoded
        // surrogates, and F4 sequences past the last code point. All their bytes are already
        // consumed, so the whole sequence yields one replacement.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        // One replacement per maximal bad prefix, then resume at the unit that broke it.
        if (!valid) {
            out[written++] = static_cast<char16_t>(kReplacement);
        } else if (code < 0x10000) {
            out[written++] = static_cast<char16_t>(code);
        } else {
            // Four bytes, two units.
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        // After a break, consumed excludes the offending byte. E2 82 41 gives U+FFFD for the first
        // two bytes, then 41 is read afresh as "A".
        index += consumed;
    }
    out.resize(written);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        size_t length;
        char32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07;
        } else {
            return false;
        }
        // Checked once here, so the loop below can read every continuation byte without its own
        // bound test.
        if (index + length > text.size()) return false;
        for (size_t next = 1; next < length; ++next) {
            const auto unit = static_cast<unsigned char>(text[index + next]);
            if ((unit & 0xC0) != 0x80) return false;
            code = (code << 6) | (unit & 0x3F);
        }
        // Indexed by sequence length, which is 2 to 4 here; the first two entries only fill the
        // places before them.
        constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        index += length;
    }
    return true;
}

std::u16string FromWindows1252(std::string_view text) {
    // 0x80 to 0x9F; the five bytes the code page leaves open stay C1 controls,
    // as the platform maps them.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::u16string out;
    out.reserve(text.size());
    for (const char byte : text) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table range
        // without this cast.
        const auto unit = static_cast<unsigned char>(byte);
        out += unit >= 0x80 && unit <= 0x9F ? kHigh[unit - 0x80] : static_cast<char16_t>(unit);
    }
    return out;
}

}  // namespace ppc::kernel
