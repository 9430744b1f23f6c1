#include "locale/locale_settings.h"

#include <algorithm>
#include <vector>

#include "ce/registry.h"

namespace ppc::locale {

bool IsKnownLocale(LCID locale) {
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == kUnitedStatesEnglish;
}

std::optional<std::u16string> UserPicture(const char16_t* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::u16string> picture;
    if (RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size >= sizeof(char16_t)) {
        std::vector<BYTE> bytes(size);
        if (RegQueryValueEx(key, valueName, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
            std::u16string text(size / sizeof(char16_t), u'\0');
            std::copy_n(bytes.data(), text.size() * sizeof(char16_t), reinterpret_cast<BYTE*>(text.data()));
            text.resize(std::min(text.find(u'\0'), text.size()));
            if (!text.empty()) {
                picture = std::move(text);
            }
        }
    }
    RegCloseKey(key);
    return picture;
}

int CopyFormatted(const std::u16string& text, LPWSTR buffer, int size) {
    const auto needed = static_cast<int>(text.size() + 1);
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}

}  // namespace ppc::locale
