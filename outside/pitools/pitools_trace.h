// The stand-in tools library's trace line: "pitools NAME ARG ...", numbers
// in decimal, day values with every digit they need to read back the same,
// texts quoted as the device's trace quotes them, windows as their number.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace pitools {

class CallTrace {
public:
    explicit CallTrace(std::string_view name);
    CallTrace& Number(long value);
    CallTrace& Day(double value);
    CallTrace& Text(const WCHAR* text);  // "null" for a missing text
    CallTrace& Window(HWND window);
    // Writes the line to the device's trace.
    void Write() const;

private:
    std::string line_;
};

}  // namespace pitools
