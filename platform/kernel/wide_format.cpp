// printf-style formatting into 16-bit text. Numbers are formatted by the
// host's snprintf (from a narrow conversion we build) and then widened.
#include "kernel/wide_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "kernel/unicode_text.h"

namespace ppc::kernel {
namespace {

enum class Size { Default, Short, Long, LongLong };

// Beyond this a width or precision only fills memory.
constexpr int kLargestWidth = 100000;

class VariableArguments final : public FormatArguments {
public:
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

struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;  // none
    bool leftAlign = false;
    Size size = Size::Default;
    bool narrow = false;  // h on s/c
    bool wide = false;    // l or w on s/c
};

std::string NarrowConversion(const Conversion& conversion, std::string_view length, char type) {
    std::string conversionText = "%" + conversion.flags;
    if (conversion.width > 0) {
        conversionText += std::to_string(conversion.width);
    }
    if (conversion.precision >= 0) {
        conversionText += "." + std::to_string(conversion.precision);
    }
    conversionText += length;
    conversionText += type;
    return conversionText;
}

template <typename Value>
void AppendNumber(std::u16string& out, const Conversion& conversion, std::string_view length, char type,
                  Value value) {
    const std::string conversionText = NarrowConversion(conversion, length, type);
    const int needed = std::snprintf(nullptr, 0, conversionText.c_str(), value);
    if (needed <= 0) {
        return;
    }
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversionText.c_str(), value);
    text.resize(static_cast<size_t>(needed));
    for (const char character : text) {
        out += static_cast<char16_t>(static_cast<unsigned char>(character));
    }
}

void AppendPadded(std::u16string& out, const Conversion& conversion, std::u16string_view text) {
    if (conversion.precision >= 0 && text.size() > static_cast<size_t>(conversion.precision)) {
        text = text.substr(0, static_cast<size_t>(conversion.precision));
    }
    const size_t padding =
        conversion.width > 0 && static_cast<size_t>(conversion.width) > text.size() ? conversion.width - text.size() : 0;
    if (!conversion.leftAlign) {
        out.append(padding, u' ');
    }
    out += text;
    if (conversion.leftAlign) {
        out.append(padding, u' ');
    }
}

std::u16string_view WideArgument(const char16_t* text) {
    return text == nullptr ? std::u16string_view(u"(null)") : std::u16string_view(text);
}

std::u16string NarrowArgument(const char* text) {
    // Narrow texts of the programs are ASCII or Latin-1 on the device; take
    // valid UTF-8 as such too so host texts survive.
    return text == nullptr ? std::u16string(u"(null)") : ToUtf16(text);
}

// Integers: the device's long is 32 bits, so %ld reads a host long (what a
// caller passing `long` pushes) and keeps its low 32 bits.
void AppendInteger(std::u16string& out, const Conversion& conversion, char type, FormatArguments& arguments) {
    const bool isSigned = type == 'd' || type == 'i';
    switch (conversion.size) {
        case Size::LongLong:
            if (isSigned) {
                AppendNumber(out, conversion, "ll", type, arguments.LongLong());
            } else {
                AppendNumber(out, conversion, "ll", type, arguments.UnsignedLongLong());
            }
            return;
        case Size::Long:
            if (isSigned) {
                AppendNumber(out, conversion, "", type, static_cast<int32_t>(arguments.Long()));
            } else {
                AppendNumber(out, conversion, "", type, static_cast<uint32_t>(arguments.UnsignedLong()));
            }
            return;
        case Size::Short:
            if (isSigned) {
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
            conversion.leftAlign = true;
        } else if (flag != u'+' && flag != u'0' && flag != u' ' && flag != u'#') {
            break;
        }
        conversion.flags += static_cast<char>(flag);
    }
    if (*cursor == u'*') {
        conversion.width = arguments.Int();
        if (conversion.width < 0) {
            conversion.leftAlign = true;
            conversion.flags += '-';
            conversion.width = conversion.width == INT32_MIN ? 0 : -conversion.width;
        }
        conversion.width = std::min(conversion.width, kLargestWidth);
        ++cursor;
    } else {
        for (; *cursor >= u'0' && *cursor <= u'9'; ++cursor) {
            conversion.width = std::min(conversion.width * 10 + (*cursor - u'0'), kLargestWidth);
        }
    }
    if (*cursor == u'.') {
        ++cursor;
        conversion.precision = 0;
        if (*cursor == u'*') {
            conversion.precision = arguments.Int();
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
        cursor += 3;
    }
    return cursor;
}

}  // namespace

std::u16string FormatWide(const char16_t* format, va_list arguments) {
    VariableArguments source(arguments);
    return FormatWide(format, source);
}

std::u16string FormatWide(const char16_t* format, FormatArguments& remaining) {
    std::u16string out;
    // Room for what programs usually format (their texts hold 255 units), so
    // that appending seldom moves it.
    out.reserve(256);
    for (const char16_t* cursor = format; *cursor != 0; ++cursor) {
        if (*cursor != u'%') {
            // The literal text up to the next conversion, at once.
            const char16_t* end = cursor;
            while (*end != 0 && *end != u'%') ++end;
            out.append(cursor, size_t(end - cursor));
            cursor = end - 1;
            continue;
        }
        Conversion conversion;
        cursor = ReadConversion(cursor + 1, conversion, remaining);
        const char16_t type = *cursor;
        switch (type) {
            case 0:
                --cursor;  // a lone '%' at the end prints nothing
                break;
            case u'%':
                out += u'%';
                break;
            case u's':
            case u'S':
                if ((type == u's' && !conversion.narrow) || conversion.wide) {
                    AppendPadded(out, conversion, WideArgument(remaining.WideText()));
                } else {
                    AppendPadded(out, conversion, NarrowArgument(remaining.NarrowText()));
                }
                break;
            case u'c':
            case u'C': {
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
                conversion.precision = static_cast<int>(2 * sizeof(void*));
                conversion.flags.clear();
                const auto address = reinterpret_cast<uintptr_t>(remaining.Pointer());
                AppendNumber(out, conversion, "ll", 'X', static_cast<unsigned long long>(address));
                break;
            }
            case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
                AppendNumber(out, conversion, "", static_cast<char>(type), remaining.Double());
                break;
            default:
                // An unknown conversion prints its letter, as the platform does.
                out += type;
                break;
        }
    }
    return out;
}

}  // namespace ppc::kernel
