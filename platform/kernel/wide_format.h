// The formatting engine of the wsprintf family.
#pragma once

#include <cstdarg>
#include <string>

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

// The whole result of a printf-style format with the platform's meaning of
// %s (wide) and %S (narrow). Widths and precisions are held to 100000, so a
// result stays within what a caller could ask for; callers apply their own
// size limits.
std::u16string FormatWide(const char16_t* format, va_list arguments);
std::u16string FormatWide(const char16_t* format, FormatArguments& arguments);

}  // namespace ppc::kernel
