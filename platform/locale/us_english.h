// What the device knows of United States English, its only locale.
#pragma once

#include <string_view>

namespace ppc::locale {

// Holds the names, markers and default pictures that the formatters look up by position, so the
// order is fixed: days start at Sunday, DayOfWeek's 0, and months are found at their number less
// one.
inline constexpr std::u16string_view kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                    u"Thursday", u"Friday", u"Saturday"};
inline constexpr std::u16string_view kShortDayNames[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
inline constexpr std::u16string_view kMonthNames[] = {u"January", u"February", u"March",     u"April",
                                                      u"May",     u"June",     u"July",      u"August",
                                                      u"September", u"October", u"November", u"December"};
inline constexpr std::u16string_view kShortMonthNames[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
inline constexpr std::u16string_view kEra = u"A.D.";
// A single "t" in a picture shows just the first letter of the marker.
inline constexpr std::u16string_view kMorning = u"AM";
inline constexpr std::u16string_view kAfternoon = u"PM";

// 5 March 2024 gives "3/5/2024" here and "Tuesday, March 05, 2024" with kLongDate.
inline constexpr std::u16string_view kShortDate = u"M/d/yyyy";
inline constexpr std::u16string_view kLongDate = u"dddd, MMMM dd, yyyy";
inline constexpr std::u16string_view kTime = u"h:mm:ss tt";

}  // namespace ppc::locale
