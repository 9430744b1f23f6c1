// Case mapping and case-blind comparison of 16-bit strings.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ce/wstring.h"
#include "kernel/case_mapping.h"

using ppc::kernel::LowerCase;
using ppc::kernel::UpperCase;

namespace {

// Maps the `length` units of `text` with `map`, units from `first` to
// `last` (ASCII letters) moved by `delta`. Searches map mostly ASCII texts:
// eight units at a time when all eight are ASCII, one by one otherwise. Only
// the text's own units are read, whatever its address.
template <char16_t (*Map)(char16_t)>
void MapUnits(WCHAR* text, size_t length, short first, short last, short delta) {
    size_t index = 0;
#if defined(__SSE2__)
    const __m128i beyondAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i belowFirst = _mm_set1_epi16(short(first - 1));
    const __m128i aboveLast = _mm_set1_epi16(short(last + 1));
    const __m128i moved = _mm_set1_epi16(delta);
    for (; index + 8 <= length; index += 8) {
        auto* place = reinterpret_cast<__m128i*>(text + index);
        const __m128i units = _mm_loadu_si128(place);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, beyondAscii), zero)) != 0xFFFF) {
            for (size_t unit = index; unit < index + 8; ++unit) text[unit] = Map(text[unit]);
            continue;
        }
        // ASCII units compare the same signed or not.
        const __m128i letters =
            _mm_and_si128(_mm_cmpgt_epi16(units, belowFirst), _mm_cmplt_epi16(units, aboveLast));
        _mm_storeu_si128(place, _mm_add_epi16(units, _mm_and_si128(letters, moved)));
    }
#else
    (void)first, (void)last, (void)delta;
#endif
    for (; index < length; ++index) text[index] = Map(text[index]);
}

}  // namespace

// Changes and compares 16-bit strings one unit at a time through the shared case tables. The
// string versions work in place and return their argument.
WCHAR towupper(WCHAR character) { return UpperCase(character); }

WCHAR towlower(WCHAR character) { return LowerCase(character); }

// The length first, then a loop of known count over mostly ASCII units.
WCHAR* _wcsupr(WCHAR* text) {
    MapUnits<UpperCase>(text, wcslen(text), u'a', u'z', -0x20);
    return text;
}

WCHAR* _wcslwr(WCHAR* text) {
    MapUnits<LowerCase>(text, wcslen(text), u'A', u'Z', 0x20);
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
