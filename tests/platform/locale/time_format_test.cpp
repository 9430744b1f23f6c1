// GetTimeFormat: the locale's time, pictures and the thinning flags.
#include <gtest/gtest.h>

#include <string>

#include "ce/kernel.h"
#include "kernel/unicode_text.h"

namespace {

// Checks GetTimeFormat for the user locale with given times, both with the locale's own picture
// and with pictures of the caller's. Format passes the flags and picture on and gives back the
// text or "error N", so results and failures compare as strings. The short-buffer test calls the
// function directly, since it needs to see the count and the buffer.
constexpr DWORD kNoMinutesOrSeconds = 0x01;
constexpr DWORD kNoSeconds = 0x02;
constexpr DWORD kNoTimeMarker = 0x04;
constexpr DWORD kForce24Hours = 0x08;

std::string Format(DWORD flags, const SYSTEMTIME& time, const char16_t* picture) {
    char16_t buffer[64];
    const int count = GetTimeFormat(LOCALE_USER_DEFAULT, flags, &time, picture, buffer, 64);
    if (count == 0) {
        return "error " + std::to_string(GetLastError());
    }
    return ppc::kernel::ToUtf8(buffer);
}

TEST(TimeFormatTest, FormatsTimes) {
    const SYSTEMTIME afternoon{2024, 3, 2, 5, 14, 7, 9, 0};
    const SYSTEMTIME midnight{2024, 3, 2, 5, 0, 0, 5, 0};
    const SYSTEMTIME noon{2024, 3, 2, 5, 12, 30, 0, 0};
    // Hours 0 and 12 both show as 12 and differ only in AM and PM. Dropping a part drops its
    // separator too: without the marker, "tt h:mm" gives "2:07" with no leading space, and without
    // seconds the default gives "2:07 PM".
    const struct {
        const SYSTEMTIME* time;
        DWORD flags;
        const char16_t* picture;
        const char* expected;
    } cases[] = {
        {&afternoon, 0, nullptr, "2:07:09 PM"},
        {&midnight, 0, nullptr, "12:00:05 AM"},
        {&noon, 0, nullptr, "12:30:00 PM"},
        {&afternoon, 0, u"HH:mm:ss", "14:07:09"},
        {&afternoon, 0, u"h hh H HH m mm s ss t tt", "2 02 14 14 7 07 9 09 P PM"},
        {&afternoon, 0, u"'at' h 'o''clock'", "at 2 o'clock"},
        {&afternoon, kNoSeconds, nullptr, "2:07 PM"},
        {&afternoon, kNoMinutesOrSeconds, nullptr, "2 PM"},
        {&afternoon, kNoTimeMarker, nullptr, "2:07:09"},
        {&afternoon, kForce24Hours | kNoTimeMarker, nullptr, "14:07:09"},
        {&afternoon, kNoTimeMarker, u"tt h:mm", "2:07"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Format(entry.flags, *entry.time, entry.picture), entry.expected)
            << (entry.picture ? ppc::kernel::ToUtf8(entry.picture) : "default") << " flags " << entry.flags;
    }
}

TEST(TimeFormatTest, RefusesInvalidTimesAndFlags) {
    const SYSTEMTIME hour24{2024, 3, 2, 5, 24, 0, 0, 0};
    const SYSTEMTIME minute60{2024, 3, 2, 5, 1, 60, 0, 0};
    EXPECT_EQ(Format(0, hour24, nullptr), "error " + std::to_string(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Format(0, minute60, nullptr), "error " + std::to_string(ERROR_INVALID_PARAMETER));
    const SYSTEMTIME valid{2024, 3, 2, 5, 1, 0, 0, 0};
    // 0x100 is none of the four flags above, and an unknown flag is refused even with a valid
    // time.
    EXPECT_EQ(Format(0x100, valid, nullptr), "error 1004");
}

TEST(TimeFormatTest, ShortBufferFailsUntouched) {
    const SYSTEMTIME time{2024, 3, 2, 5, 14, 7, 9, 0};
    // Ten characters and the terminator make 11.
    EXPECT_EQ(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &time, nullptr, nullptr, 0), 11);  // "2:07:09 PM"
    char16_t buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Ten places would hold the text without its terminator, so nothing may be written, not even a
    // part.
    EXPECT_EQ(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(buffer[10], u'#');
}

}  // namespace
