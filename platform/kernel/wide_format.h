// The formatting engine of the wsprintf family.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>

namespace ppc::kernel {

// Where a format's conversions take their values from, in order: the
// caller's variable arguments, or (for the fuzz target) any other source.
class FormatArguments {
public:
    virtual ~FormatArguments() = default;
    virtual int Int() = 0;
    virtual unsigned UnsignedInt() = 0;
    virtual long Long() = 0;
    virtual unsigned long UnsignedLong() = 0;
    virtual long long LongLong() = 0;
    virtual unsigned long long UnsignedLongLong() = 0;
    virtual double Double() = 0;
    virtual const char16_t* WideText() = 0;
    virtual const char* NarrowText() = 0;
    virtual const void* Pointer() = 0;
};

// A formatted result: kept in place while it is short, as the programs'
// texts are (255 units), so formatting one costs no allocation.
class FormattedText {
public:
    FormattedText() = default;
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    void Append(std::u16string_view text) {
        if (!spilled_ && size_ + text.size() <= kShortRoom) {
            std::copy(text.begin(), text.end(), short_ + size_);
            size_ += text.size();
            return;
        }
        AppendLong(text);
    }
    void Append(size_t count, char16_t unit);
    void Append(char16_t unit) { Append(std::u16string_view(&unit, 1)); }
    std::u16string_view View() const { return spilled_ ? std::u16string_view(long_) : std::u16string_view(short_, size_); }

private:
    void AppendLong(std::u16string_view text);
    // Moves what is held into long_, with room for `more` units beyond.
    void Spill(size_t more);

    static constexpr size_t kShortRoom = 512;
    char16_t short_[kShortRoom];
    size_t size_ = 0;
    bool spilled_ = false;
    std::u16string long_;
};

// The whole result of a printf-style format with the platform's meaning of
// %s (wide) and %S (narrow). Widths and precisions are held to 100000, so a
// result stays within what a caller could ask for; callers apply their own
// size limits.
void FormatWide(FormattedText& out, const char16_t* format, va_list arguments);
std::u16string FormatWide(const char16_t* format, va_list arguments);
std::u16string FormatWide(const char16_t* format, FormatArguments& arguments);

}  // namespace ppc::kernel
