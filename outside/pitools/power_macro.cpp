/*
 * Expands macros in one pass from left to right, copying the other characters unchanged.
 * Replacement values go straight to the output and are not scanned again, and the date and time
 * come from a single clock reading, so they agree even around midnight.
 */
#include "power_macro.h"

#include <windows.h>

#include <array>

namespace pitools {
namespace {

std::u16string Today(const SYSTEMTIME& now) {
    // The 64 characters include the terminator; if formatting fails, %DATE% expands to nothing.
    std::array<WCHAR, 64> date{};
    if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date.data(), int(date.size())) <= 0)
        return {};
    return date.data();
}

std::u16string TimeNow(const SYSTEMTIME& now) {
    const auto twoDigits = [](int value) {
        return std::u16string{char16_t(u'0' + value / 10 % 10), char16_t(u'0' + value % 10)};
    };
    return twoDigits(now.wHour) + u":" + twoDigits(now.wMinute);
}

}  // namespace

std::u16string ExpandMacros(std::u16string_view text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    struct Macro {
        std::u16string_view name;
        std::u16string value;
    };
    const Macro macros[] = {{u"%DATE%", Today(now)}, {u"%TIME%", TimeNow(now)}, {u"%%", u"%"}};
    std::u16string expanded;
    while (!text.empty()) {
        bool replaced = false;
        for (const Macro& macro : macros) {
            // In "%%DATE%" the first two characters match "%%", and the rest is copied, giving a
            // literal "%DATE%".
            if (text.starts_with(macro.name)) {
                expanded += macro.value;
                text.remove_prefix(macro.name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            expanded += text.front();
            text.remove_prefix(1);
        }
    }
    return expanded;
}

}  // namespace pitools
