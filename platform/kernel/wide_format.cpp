// printf-style formatting into 16-bit text. Numbers are formatted by the
// host's snprintf (from a narrow conversion we build) and then widened.
#include "kernel/wide_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <cstdio>
#include <string_view>

#include "ce/wstring.h"
#include "kernel/unicode_text.h"

namespace ppc::kernel {
namespace {

// Turns a 16-bit format string and its arguments into 16-bit text. Format copies literal text and,
// at each percent sign, lets ReadConversion fill a Conversion, then takes the value from a
// FormatArguments source and appends it. Numbers go through to_chars or the host's snprintf, texts
// and characters through AppendPadded. Output gathers in a FormattedText, which starts in a fixed
// buffer and moves to a string when that is full. Arguments can be read only once and in order, so
// each conversion must take exactly what the format promises.
enum class Size { Default, Short, Long, LongLong };

// Beyond this a width or precision only fills memory.
constexpr int kLargestWidth = 100000;

class VariableArguments final : public FormatArguments {
public:
    // Works on a copy, which the destructor has to end with va_end; the caller's own list is not
    // advanced by the reads.
    explicit VariableArguments(va_list arguments) { va_copy(arguments_, arguments); }
    ~VariableArguments() override { va_end(arguments_); }
    int Int() override { return va_arg(arguments_, int); }
    unsigned UnsignedInt() override { return va_arg(arguments_, unsigned); }
    long Long() override { return va_arg(arguments_, long); }
    unsigned long UnsignedLong() override { return va_arg(arguments_, unsigned long); }
    long long LongLong() override { return va_arg(arguments_, long long); }
    unsigned long long UnsignedLongLong() override { return va_arg(arguments_, unsigned long long); }
    double Double() override { return va_arg(arguments_, double); }
    const char16_t* WideText() override { return va_arg(arguments_, const char16_t*); }
    const char* NarrowText() override { return va_arg(arguments_, const char*); }
    const void* Pointer() override { return va_arg(arguments_, const void*); }

private:
    va_list arguments_;
};

// What stands between the percent sign and the type letter. Each conversion starts from these
// defaults, so nothing carries over from the one before.
struct Conversion {
    // Flags as given; each letter counts once, in whatever order it came.
    bool minus = false, plus = false, zero = false, space = false, hash = false;
    int width = 0;
    int precision = -1;  // none
    Size size = Size::Default;
    bool narrow = false;  // h on s/c
    bool wide = false;    // l or w on s/c
};

// The host's conversion for a number, e.g. "%-08.3lld", into `text`.
void NarrowConversion(const Conversion& conversion, std::string_view length, char type, char (&text)[48]) {
    // The longest result is "%", five flags, six digits of width, a dot, six digits of precision,
    // "ll" and the type: 22 characters and the terminator. That relies on both numbers being held
    // to kLargestWidth.
    char* out = text;
    *out++ = '%';
    if (conversion.minus) *out++ = '-';
    if (conversion.plus) *out++ = '+';
    if (conversion.zero) *out++ = '0';
    if (conversion.space) *out++ = ' ';
    if (conversion.hash) *out++ = '#';
    if (conversion.width > 0) out = std::to_chars(out, text + 20, conversion.width).ptr;
    if (conversion.precision >= 0) {
        *out++ = '.';
        out = std::to_chars(out, text + 32, conversion.precision).ptr;
    }
    for (const char letter : length) *out++ = letter;
    *out++ = type;
    *out = 0;
}

void AppendNarrow(FormattedText& out, std::string_view text) {
    char16_t wide[64];
    while (!text.empty()) {
        const size_t count = std::min(text.size(), std::size(wide));
        // Widening through unsigned char keeps a byte above 0x7F from turning into 0xFFxx where
        // char is signed.
        for (size_t index = 0; index < count; ++index) wide[index] = char16_t(static_cast<unsigned char>(text[index]));
        out.Append(std::u16string_view(wide, count));
        text.remove_prefix(count);
    }
}

template <typename Value>
void AppendNumber(FormattedText& out, const Conversion& conversion, std::string_view length, char type,
                  Value value) {
    // A plain %d, %u or %x (what programs mostly format) needs no host call.
    if constexpr (std::is_integral_v<Value>) {
        // Any flag, width or precision needs the host's rules. A double never comes this way,
        // since the whole block is only compiled for integers.
        const bool plain = !conversion.minus && !conversion.plus && !conversion.zero && !conversion.space &&
                           !conversion.hash && conversion.width == 0 && conversion.precision < 0;
        const int base = type == 'x' || type == 'X' ? 16 : type == 'o' ? 8 : 10;
        if (plain) {
            char digits[32];
            char* end = std::to_chars(digits, std::end(digits), value, base).ptr;
            // to_chars writes lowercase digits, so 255 arrives as "ff" and is raised to "FF" here.
            if (type == 'X') {
                for (char* digit = digits; digit != end; ++digit) {
                    if (*digit >= 'a') *digit = char(*digit - 'a' + 'A');
                }
            }
            AppendNarrow(out, std::string_view(digits, size_t(end - digits)));
            return;
        }
    }
    char conversionText[48];
    NarrowConversion(conversion, length, type, conversionText);
    char shortText[128];
    // The result is the full length without the terminator, even when the buffer was too small, so
    // 127 characters still fit and 128 do not.
    const int needed = std::snprintf(shortText, sizeof shortText, conversionText, value);
    // Negative means the host failed. Zero is a proper result, as for "%.0d" with the value 0, and
    // there is nothing to append.
    if (needed <= 0) {
        return;
    }
    if (size_t(needed) < sizeof shortText) {
        AppendNarrow(out, std::string_view(shortText, size_t(needed)));
        return;
    }
    // Wide widths and precisions: up to 100000 characters.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    // The same conversion again, now with enough room. The extra character is for snprintf's
    // terminator and is cut off afterwards.
    std::snprintf(text.data(), text.size(), conversionText, value);
    text.resize(static_cast<size_t>(needed));
    AppendNarrow(out, text);
}

void AppendPadded(FormattedText& out, const Conversion& conversion, std::u16string_view text) {
    // For text the precision is an upper limit and the width a lower one: "%-6.3s" with "abcdef"
    // gives "abc" and three spaces.
    if (conversion.precision >= 0 && text.size() > static_cast<size_t>(conversion.precision)) {
        text = text.substr(0, static_cast<size_t>(conversion.precision));
    }
    const size_t padding =
        conversion.width > 0 && static_cast<size_t>(conversion.width) > text.size() ? conversion.width - text.size() : 0;
    if (!conversion.minus && padding > 0) {
        out.Append(padding, u' ');
    }
    out.Append(text);
    if (conversion.minus && padding > 0) {
        out.Append(padding, u' ');
    }
}

// The view points at the caller's text and copies nothing. The text must end in a zero unit even
// if a precision will cut it, because its whole length is measured first.
std::u16string_view WideArgument(const char16_t* text) {
    return text == nullptr ? std::u16string_view(u"(null)") : std::u16string_view(text, wcslen(text));
}

std::u16string NarrowArgument(const char* text) {
    // Narrow texts of the programs are ASCII or Latin-1 on the device; take
    // valid UTF-8 as such too so host texts survive.
    return text == nullptr ? std::u16string(u"(null)") : ToUtf16(text);
}

// Integers: the device's long is 32 bits, so %ld reads a host long (what a
// caller passing `long` pushes) and keeps its low 32 bits.
void AppendInteger(FormattedText& out, const Conversion& conversion, char type, FormatArguments& arguments) {
    const bool isSigned = type == 'd' || type == 'i';
    switch (conversion.size) {
        case Size::LongLong:
            if (isSigned) {
                // The length given here must match the type of the value handed to snprintf: "ll"
                // for 64 bits, and nothing below for values already narrowed to 32.
                AppendNumber(out, conversion, "ll", type, arguments.LongLong());
            } else {
                AppendNumber(out, conversion, "ll", type, arguments.UnsignedLongLong());
            }
            return;
        case Size::Long:
            if (isSigned) {
                // With a 64-bit host long, 4294967297 (0x100000001) prints as 1.
                AppendNumber(out, conversion, "", type, static_cast<int32_t>(arguments.Long()));
            } else {
                AppendNumber(out, conversion, "", type, static_cast<uint32_t>(arguments.UnsignedLong()));
            }
            return;
        case Size::Short:
            if (isSigned) {
                // A short arrives as an int, so it is cut back to 16 bits before printing: 65535
                // prints as -1 with %hd and as 65535 with %hu.
                AppendNumber(out, conversion, "", type, static_cast<int>(static_cast<short>(arguments.Int())));
            } else {
                AppendNumber(out, conversion, "", type,
                             static_cast<unsigned>(static_cast<unsigned short>(arguments.UnsignedInt())));
            }
            return;
        case Size::Default:
            if (isSigned) {
                AppendNumber(out, conversion, "", type, arguments.Int());
            } else {
                AppendNumber(out, conversion, "", type, arguments.UnsignedInt());
            }
            return;
    }
}

// Reads flags, width, precision and size; returns the position of the type.
const char16_t* ReadConversion(const char16_t* cursor, Conversion& conversion, FormatArguments& arguments) {
    for (;; ++cursor) {
        const char16_t flag = *cursor;
        if (flag == u'-') {
            conversion.minus = true;
        } else if (flag == u'+') {
            conversion.plus = true;
        } else if (flag == u'0') {
            conversion.zero = true;
        } else if (flag == u' ') {
            conversion.space = true;
        } else if (flag == u'#') {
            conversion.hash = true;
        } else {
            break;
        }
    }
    if (*cursor == u'*') {
        // A starred width takes its argument now, before the precision and the value, which is the
        // order the caller passed them in.
        conversion.width = arguments.Int();
        // A negative width means left-aligned: -8 acts like "-8" written in the format. INT32_MIN
        // has no positive counterpart and would overflow when negated, so it counts as no width.
        if (conversion.width < 0) {
            conversion.minus = true;
            conversion.width = conversion.width == INT32_MIN ? 0 : -conversion.width;
        }
        conversion.width = std::min(conversion.width, kLargestWidth);
        ++cursor;
    } else {
        for (; *cursor >= u'0' && *cursor <= u'9'; ++cursor) {
            // Limiting after every digit keeps the product in range: it never exceeds 100000 * 10
            // + 9, however many digits the format has.
            conversion.width = std::min(conversion.width * 10 + (*cursor - u'0'), kLargestWidth);
        }
    }
    if (*cursor == u'.') {
        ++cursor;
        // A dot without digits means precision 0, which is not the same as no dot at all (-1).
        conversion.precision = 0;
        if (*cursor == u'*') {
            conversion.precision = arguments.Int();
            // A negative starred precision counts as if none had been given.
            if (conversion.precision < 0) {
                conversion.precision = -1;
            }
            conversion.precision = std::min(conversion.precision, kLargestWidth);
            ++cursor;
        } else {
            for (; *cursor >= u'0' && *cursor <= u'9'; ++cursor) {
                conversion.precision = std::min(conversion.precision * 10 + (*cursor - u'0'), kLargestWidth);
            }
        }
    }
    if (*cursor == u'h') {
        conversion.size = Size::Short;
        conversion.narrow = true;
        ++cursor;
    } else if (*cursor == u'l' && cursor[1] == u'l') {
        // The double l has to be tested before the single one, or "%lld" would be read as a long
        // with the type letter "l".
        conversion.size = Size::LongLong;
        cursor += 2;
    } else if (*cursor == u'l' || *cursor == u'w') {
        conversion.size = Size::Long;
        conversion.wide = true;
        ++cursor;
    } else if (cursor[0] == u'I' && cursor[1] == u'6' && cursor[2] == u'4') {
        conversion.size = Size::LongLong;
        cursor += 3;
    } else if (cursor[0] == u'I' && cursor[1] == u'3' && cursor[2] == u'2') {
        // I32 leaves the default size, as an int already has 32 bits.
        cursor += 3;
    }
    return cursor;
}

}  // namespace

// From the first spill on, all text lives in long_, and short_ is not written again.
void FormattedText::AppendLong(std::u16string_view text) {
    if (!spilled_) Spill(text.size());
    long_.append(text);
}

// Adds the same unit `count` times, as padding needs. It stays in the short buffer only if the
// whole run fits; a run is never split between the two.
void FormattedText::Append(size_t count, char16_t unit) {
    if (!spilled_ && size_ + count <= kShortRoom) {
        std::fill_n(short_ + size_, count, unit);
        size_ += count;
        return;
    }
    if (!spilled_) Spill(count);
    long_.append(count, unit);
}

void FormattedText::Spill(size_t more) {
    // Room for the old text and the coming addition is reserved together, so the append that
    // follows needs no second allocation.
    long_.reserve(size_ + more);
    long_.assign(short_, size_);
    spilled_ = true;
}

namespace {

// Every branch must leave the cursor on the last unit it used, because the loop then steps on by
// one.
void Format(FormattedText& out, const char16_t* format, FormatArguments& remaining) {
    for (const char16_t* cursor = format; *cursor != 0; ++cursor) {
        if (*cursor != u'%') {
            // The literal text up to the next conversion, at once.
            const char16_t* end = cursor;
            while (*end != 0 && *end != u'%') ++end;
            out.Append(std::u16string_view(cursor, size_t(end - cursor)));
            // One back from the percent sign or terminator, so that the loop's step lands on it.
            cursor = end - 1;
            continue;
        }
        // Looking one unit ahead is always possible: after a percent sign there is at least the
        // terminator.
        if (cursor[1] == u's') {
            // A plain %s, the most common conversion: nothing to read or pad.
            out.Append(WideArgument(remaining.WideText()));
            ++cursor;
            continue;
        }
        Conversion conversion;
        cursor = ReadConversion(cursor + 1, conversion, remaining);
        const char16_t type = *cursor;
        switch (type) {
            case 0:
                // Without the step back, the loop would move past the terminator and read on
                // beyond the string.
                --cursor;  // a lone '%' at the end prints nothing
                break;
            case u'%':
                out.Append(u'%');
                break;
            case u's':
            case u'S':
                // %s, %ls, %ws and %lS take 16-bit text; %hs and plain %S take narrow text.
                // Choosing the wrong one would misread the pointer's target.
                if ((type == u's' && !conversion.narrow) || conversion.wide) {
                    AppendPadded(out, conversion, WideArgument(remaining.WideText()));
                } else {
                    AppendPadded(out, conversion, NarrowArgument(remaining.NarrowText()));
                }
                break;
            case u'c':
            case u'C': {
                // A character is passed as an int. It goes out as a text of length one, so a zero
                // character is written too and does not end the output.
                const int value = remaining.Int();
                const bool wide = (type == u'c' && !conversion.narrow) || conversion.wide;
                const char16_t character =
                    wide ? static_cast<char16_t>(value) : static_cast<char16_t>(static_cast<unsigned char>(value));
                AppendPadded(out, conversion, std::u16string_view(&character, 1));
                break;
            }
            case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
                AppendInteger(out, conversion, static_cast<char>(type), remaining);
                break;
            case u'p': {
                // The precision supplies the leading zeros: with 8-byte pointers, 0x1234 prints as
                // 0000000000001234, without "0x". Flags are dropped, but a width still pads on the
                // left.
                conversion.precision = static_cast<int>(2 * sizeof(void*));
                conversion.minus = conversion.plus = conversion.zero = conversion.space = conversion.hash = false;
                const auto address = reinterpret_cast<uintptr_t>(remaining.Pointer());
                AppendNumber(out, conversion, "ll", 'X', static_cast<unsigned long long>(address));
                break;
            }
            case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
                AppendNumber(out, conversion, "", static_cast<char>(type), remaining.Double());
                break;
            // No argument is taken here, so the next conversion reads the one this letter might
            // have meant. %n ends up here as well and just prints "n".
            default:
                // An unknown conversion prints its letter, as the platform does.
                out.Append(type);
                break;
        }
    }
}

}  // namespace

void FormatWide(FormattedText& out, const char16_t* format, va_list arguments) {
    VariableArguments source(arguments);
    Format(out, format, source);
}

// The result is copied out of the local buffer, so it does not depend on `out` after the return.
std::u16string FormatWide(const char16_t* format, va_list arguments) {
    FormattedText out;
    FormatWide(out, format, arguments);
    return std::u16string(out.View());
}

// For callers whose arguments do not come from a va_list; the source is used directly and is left
// advanced past what the format consumed.
std::u16string FormatWide(const char16_t* format, FormatArguments& arguments) {
    FormattedText out;
    Format(out, format, arguments);
    return std::u16string(out.View());
}

}  // namespace ppc::kernel
