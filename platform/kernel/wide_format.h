// The formatting engine of the wsprintf family.
#pragma once

#include <cstdarg>
#include <string>

namespace ppc::kernel {

// The whole result of a printf-style format with the platform's meaning of
// %s (wide) and %S (narrow). Callers apply their own size limits.
std::u16string FormatWide(const char16_t* format, va_list arguments);

}  // namespace ppc::kernel
