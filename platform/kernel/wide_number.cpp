// Numbers read from 16-bit strings, and the white space they skip.
#include <cstdint>
#include <limits>

#include "ce/wstring.h"

namespace {

// Parses signed and unsigned 32-bit values out of text in one pass: skip white space, take one
// optional sign, then gather digits in a 64-bit integer. The limits come from fixed 32-bit types,
// so results stay in the device's range even where the host's long is wider. Signed parsing is
// decimal only, while wcstoul takes a base and can report where it stopped.
constexpr long kLongMax = std::numeric_limits<int32_t>::max();
constexpr long kLongMin = std::numeric_limits<int32_t>::min();
constexpr unsigned long kUnsignedLongMax = std::numeric_limits<uint32_t>::max();

int DigitValue(WCHAR unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
    // Above the highest base, 36, so any other unit, the terminator included, ends the digit loop.
    return 99;
}

}  // namespace

int iswspace(WCHAR character) {
    switch (character) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return 1;
        default:
            return character >= 0x2000 && character <= 0x200A;
    }
}

// The device's long is 32 bits: out-of-range values clamp to its limits.
long _wtol(const WCHAR* text) {
    while (iswspace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = *text++ == u'-';
    }
    int64_t magnitude = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        // Stop growing once past any 32-bit value; more digits only confirm it.
        if (magnitude <= kLongMax + 1L) {
            magnitude = magnitude * 10 + (*text - u'0');
        }
    }
    // Negating in 64 bits lets "-2147483648" reach kLongMin exactly, without clamping.
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > kLongMax) return kLongMax;
    if (value < kLongMin) return kLongMin;
    return static_cast<long>(value);
}

int _wtoi(const WCHAR* text) { return static_cast<int>(_wtol(text)); }

unsigned long wcstoul(const WCHAR* text, WCHAR** end, int base) {
    const WCHAR* cursor = text;
    while (iswspace(*cursor)) {
        ++cursor;
    }
    bool negative = false;
    if (*cursor == u'+' || *cursor == u'-') {
        negative = *cursor++ == u'-';
    }
    // A digit must follow the prefix: "0xg" reads as 0 and stops at the x.
    const bool hexPrefix = cursor[0] == u'0' && (cursor[1] == u'x' || cursor[1] == u'X') && DigitValue(cursor[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        cursor += 2;
        base = 16;
    } else if (base == 0) {
        base = cursor[0] == u'0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end != nullptr) *end = const_cast<WCHAR*>(text);
        return 0;
    }
    const WCHAR* digits = cursor;
    uint64_t value = 0;
    bool overflow = false;
    for (; DigitValue(*cursor) < base; ++cursor) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(*cursor));
        if (value > kUnsignedLongMax) {
            overflow = true;
            // Clamping keeps the next multiplication within 64 bits; the flag tells overflow from
            // an exact 4294967295.
            value = kUnsignedLongMax;
        }
    }
    // Without digits, the end goes back to the very start, before any white space or sign.
    if (end != nullptr) {
        *end = const_cast<WCHAR*>(cursor == digits ? text : cursor);
    }
    if (overflow) {
        return kUnsignedLongMax;
    }
    // The minus sign wraps modulo 2^32, so "-1" gives 4294967295; an overflow ignores the sign.
    return negative ? static_cast<uint32_t>(-static_cast<uint32_t>(value)) : static_cast<unsigned long>(value);
}
