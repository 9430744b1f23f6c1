// Date and time pictures ("dddd, MMMM dd, yyyy", "h:mm:ss tt") turned into
// text for United States English.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ce/kernel.h"

namespace ppc::locale {

// Flags of GetTimeFormat that thin out a time picture (the platform's values).
inline constexpr uint32_t kTimeNoMinutesOrSeconds = 0x01;
inline constexpr uint32_t kTimeNoSeconds = 0x02;
inline constexpr uint32_t kTimeNoTimeMarker = 0x04;
inline constexpr uint32_t kTimeForce24HourFormat = 0x08;

// d dd ddd dddd, M MM MMM MMMM, y yy yyyy, g gg; 'quoted text', '' a quote;
// anything else is copied. The date must be valid.
std::u16string FormatDatePicture(std::u16string_view picture, const SYSTEMTIME& date);
// h hh H HH m mm s ss t tt; quoting as for dates.
std::u16string FormatTimePicture(std::u16string_view picture, const SYSTEMTIME& time, uint32_t flags);

// Day of the week (0 = Sunday) of a valid date.
int DayOfWeek(int year, int month, int day);
bool IsValidDate(const SYSTEMTIME& date);
bool IsValidTime(const SYSTEMTIME& time);

}  // namespace ppc::locale
