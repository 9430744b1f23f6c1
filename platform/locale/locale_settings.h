// Which locales the device formats for, and the pictures the user chose.
#pragma once

#include <optional>
#include <string>

#include "ce/kernel.h"

namespace ppc::locale {

// The platform's codes that the locale calls use.
inline constexpr DWORD kLocaleNoUserOverride = 0x80000000;
inline constexpr LCID kUnitedStatesEnglish = 0x0409;
inline constexpr DWORD kErrorInvalidFlags = 1004;

// LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0x0409 all are United
// States English, the only locale of the device.
bool IsKnownLocale(LCID locale);

// The user's own picture from HKEY_CURRENT_USER "Control Panel\International"
// (e.g. "sShortDate"), when set as a non-empty text.
std::optional<std::u16string> UserPicture(const char16_t* valueName);

// Copies `text` and its terminator as GetDateFormat does: the count with the
// terminator; size 0 asks for that count; a short buffer fails untouched.
int CopyFormatted(const std::u16string& text, LPWSTR buffer, int size);

}  // namespace ppc::locale
