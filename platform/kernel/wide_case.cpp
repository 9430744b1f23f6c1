// Case mapping and case-blind comparison of 16-bit strings.
#include "ce/wstring.h"
#include "kernel/case_mapping.h"

using ppc::kernel::LowerCase;
using ppc::kernel::UpperCase;

// Changes and compares 16-bit strings one unit at a time through the shared case tables. The
// string versions work in place and return their argument.
WCHAR towupper(WCHAR character) { return UpperCase(character); }

WCHAR towlower(WCHAR character) { return LowerCase(character); }

// The length first, then a loop of known count over mostly ASCII units.
WCHAR* _wcsupr(WCHAR* text) {
    const size_t length = wcslen(text);
    for (size_t index = 0; index < length; ++index) {
        text[index] = UpperCase(text[index]);
    }
    return text;
}

WCHAR* _wcslwr(WCHAR* text) {
    const size_t length = wcslen(text);
    for (size_t index = 0; index < length; ++index) {
        text[index] = LowerCase(text[index]);
    }
    return text;
}

// The largest size_t serves as "no limit", so only a difference or the terminator ends the
// comparison.
int _wcsicmp(const WCHAR* left, const WCHAR* right) { return _wcsnicmp(left, right, static_cast<size_t>(-1)); }

int _wcsnicmp(const WCHAR* left, const WCHAR* right, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        const WCHAR leftUpper = UpperCase(left[index]);
        const WCHAR rightUpper = UpperCase(right[index]);
        if (leftUpper != rightUpper) {
            // Order follows the uppercase values: "_" (0x5F) sorts after "a", which is compared as
            // 0x41.
            return leftUpper < rightUpper ? -1 : 1;
        }
        if (leftUpper == 0) {
            break;
        }
    }
    return 0;
}
