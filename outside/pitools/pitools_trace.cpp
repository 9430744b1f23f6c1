// The stand-in writes the device's trace through the layer of the program
// that loads it, as the device's own programs do.
#include "pitools_trace.h"

#include <charconv>
#include <cstdint>

#include "kernel/trace.h"

namespace pitools {

CallTrace::CallTrace(std::string_view name) : line_("pitools ") { line_ += name; }

CallTrace& CallTrace::Number(long value) {
    line_ += ' ' + std::to_string(value);
    return *this;
}

CallTrace& CallTrace::Day(double value) {
    // The shortest text that reads back as the same double.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    line_ += ' ';
    line_.append(digits, written.ptr);
    return *this;
}

CallTrace& CallTrace::Text(const WCHAR* text) {
    line_ += ' ';
    line_ += text ? ppc::kernel::TraceQuote(std::u16string_view(text)) : std::string("null");
    return *this;
}

CallTrace& CallTrace::Window(HWND window) {
    line_ += ' ' + std::to_string(reinterpret_cast<uintptr_t>(window));
    return *this;
}

void CallTrace::Write() const { ppc::kernel::Trace(line_); }

}  // namespace pitools
