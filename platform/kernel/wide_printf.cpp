// The wsprintf family: the same formatting, different limits on the result.
#include <algorithm>
#include <string_view>

#include "ce/wstring.h"
#include "kernel/wide_format.h"

namespace {

// wsprintf never writes more than this many characters (plus terminator).
constexpr size_t kWsprintfLimit = 1024;

// Copies at most `room` units; returns how many were copied.
size_t CopyAtMost(WCHAR* buffer, std::u16string_view text, size_t room) {
    const size_t count = std::min(text.size(), room);
    std::copy_n(text.data(), count, buffer);
    return count;
}

}  // namespace

// Each formats whole before writing, so an argument may be the buffer itself;
// a short result is formatted without allocating.
int wvsprintf(WCHAR* buffer, const WCHAR* format, va_list arguments) {
    ppc::kernel::FormattedText formatted;
    ppc::kernel::FormatWide(formatted, format, arguments);
    const std::u16string_view text = formatted.View();
    const size_t count = CopyAtMost(buffer, text, kWsprintfLimit);
    buffer[count] = 0;
    return static_cast<int>(count);
}

int wsprintf(WCHAR* buffer, const WCHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = wvsprintf(buffer, format, arguments);
    va_end(arguments);
    return result;
}

// Always terminated when size > 0; -1 when the text did not fit.
int vswprintf(WCHAR* buffer, size_t size, const WCHAR* format, va_list arguments) {
    ppc::kernel::FormattedText formatted;
    ppc::kernel::FormatWide(formatted, format, arguments);
    const std::u16string_view text = formatted.View();
    if (size == 0) {
        return -1;
    }
    const size_t count = CopyAtMost(buffer, text, size - 1);
    buffer[count] = 0;
    return count == text.size() ? static_cast<int>(count) : -1;
}

int swprintf(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vswprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

// Like the platform: a text of exactly `size` units fills the buffer without a
// terminator; a longer one is cut to `size` units and gives -1.
int _snwprintf(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ppc::kernel::FormattedText formatted;
    ppc::kernel::FormatWide(formatted, format, arguments);
    va_end(arguments);
    const std::u16string_view text = formatted.View();
    const size_t count = CopyAtMost(buffer, text, size);
    if (count < size) {
        buffer[count] = 0;
    }
    return count == text.size() ? static_cast<int>(count) : -1;
}
