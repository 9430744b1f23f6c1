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

char16_t UpperCase(char16_t unit);
char16_t LowerCase(char16_t unit);
// Whether two texts are the same but for case, unit by unit (as the device
// compares file names).
bool SameTextIgnoringCase(std::u16string_view left, std::u16string_view right);

}  // namespace ppc::kernel
