// Unicode simple case mapping of 16-bit units, independent of the host locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ppc::kernel {

// Units first, first + stride, ... up to last map to themselves + delta.
struct CaseRun {
    char16_t first;
    char16_t last;
    uint8_t stride;
    int32_t delta;
};

// Units from U+0080 on, through tables made a page at a time.
char16_t UpperCaseBeyondAscii(char16_t unit);
char16_t LowerCaseBeyondAscii(char16_t unit);

// Searches compare mostly ASCII texts, so those are mapped here, without a call.
inline char16_t UpperCase(char16_t unit) {
    if (unit < 0x80) return char16_t(unit - 0x61) < 26 ? char16_t(unit - 0x20) : unit;
    return UpperCaseBeyondAscii(unit);
}

inline char16_t LowerCase(char16_t unit) {
    if (unit < 0x80) return char16_t(unit - 0x41) < 26 ? char16_t(unit + 0x20) : unit;
    return LowerCaseBeyondAscii(unit);
}
// Whether two texts are the same but for case, unit by unit (as the device
// compares file names).
bool SameTextIgnoringCase(std::u16string_view left, std::u16string_view right);

}  // namespace ppc::kernel
