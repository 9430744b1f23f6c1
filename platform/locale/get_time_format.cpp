// GetTimeFormat: a time of day as text, from a picture or the locale's own.
#include <string>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"
#include "locale/locale_settings.h"
#include "locale/picture.h"
#include "locale/us_english.h"

using namespace ppc::locale;

// Turns a time of day into text: it checks the arguments, takes the current local time when none
// is given, then lets FormatTimePicture build the text and CopyFormatted deliver or measure it.
// The range check must precede the formatting, which prints the fields as they are. A refused call
// returns 0 and leaves the buffer untouched.
int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer, int size) {
    if (size < 0 || (size > 0 && buffer == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsKnownLocale(locale)) {
        ppc::kernel::NotImplemented("GetTimeFormat",
                                    "locale=" + std::to_string(locale) + ", flags=" + std::to_string(flags));
        return 0;
    }
    // Unlike dates, the thinning flags apply to a given picture too.
    constexpr DWORD kKnownFlags = kTimeNoMinutesOrSeconds | kTimeNoSeconds | kTimeNoTimeMarker |
                                  kTimeForce24HourFormat | kLocaleNoUserOverride;
    if ((flags & ~kKnownFlags) != 0) {
        SetLastError(kErrorInvalidFlags);
        return 0;
    }
    SYSTEMTIME now{};
    if (time == nullptr) {
        GetLocalTime(&now);
        time = &now;
    }
    if (!IsValidTime(*time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The flags thin the default picture as well: with kTimeNoSeconds, 14:05:09 becomes "2:05 PM".
    const std::u16string chosen = picture != nullptr ? std::u16string(picture) : std::u16string(kTime);
    return CopyFormatted(FormatTimePicture(chosen, *time, flags), buffer, size);
}
