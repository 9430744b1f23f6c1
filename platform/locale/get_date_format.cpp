// GetDateFormat: a date as text, from a picture or the locale's own.
#include <string>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"
#include "locale/locale_settings.h"
#include "locale/picture.h"
#include "locale/us_english.h"

using namespace ppc::locale;

namespace {

// Turns a date into text in three stages: the arguments are checked, a picture is chosen, and
// FormatDatePicture and CopyFormatted produce the result. The checks come first, so a refused call
// leaves the buffer untouched and returns 0. A given picture is used as it stands; otherwise the
// user's setting or the built-in one serves.
std::string Describe(LCID locale, DWORD flags) {
    return "locale=" + std::to_string(locale) + ", flags=" + std::to_string(flags);
}

}  // namespace

int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer, int size) {
    if (size < 0 || (size > 0 && buffer == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsKnownLocale(locale)) {
        ppc::kernel::NotImplemented("GetDateFormat", Describe(locale, flags));
        return 0;
    }
    constexpr DWORD kKnownFlags = DATE_SHORTDATE | DATE_LONGDATE | kLocaleNoUserOverride;
    if ((picture != nullptr && flags != 0) || (flags & ~kKnownFlags) != 0 ||
        ((flags & DATE_SHORTDATE) != 0 && (flags & DATE_LONGDATE) != 0)) {
        SetLastError(kErrorInvalidFlags);
        return 0;
    }
    SYSTEMTIME now{};
    if (date == nullptr) {
        GetLocalTime(&now);
        date = &now;
    }
    if (!IsValidDate(*date)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view chosen;
    // The user's own pictures win for the user's locale, as on the device.
    std::optional<std::u16string> user;
    if (picture != nullptr) {
        chosen = picture;
    } else {
        const bool longDate = (flags & DATE_LONGDATE) != 0;
        if (locale == LOCALE_USER_DEFAULT && (flags & kLocaleNoUserOverride) == 0) {
            user = UserPicture(longDate ? u"sLongDate" : u"sShortDate");
        }
        chosen = user ? std::u16string_view(*user) : std::u16string_view(longDate ? kLongDate : kShortDate);
    }
    return CopyFormatted(FormatDatePicture(chosen, *date), buffer, size);
}
