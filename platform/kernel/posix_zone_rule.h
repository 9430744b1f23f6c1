// A zone's rule as a POSIX TZ string gives it ("CET-1CEST,M3.5.0,M10.5.0/3"): what a tz database file says for the years after its last listed change.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ppc::kernel {

// One end of summer time: a day of the year, and the local time of that
// day at which the clocks change.
struct ZoneChangeDay {
    enum class Kind { MonthWeekDay, JulianWithoutLeapDay, DayOfYear } kind = Kind::MonthWeekDay;
    int month = 0;  // 1..12, for MonthWeekDay
    int week = 0;   // 1..5, 5 the month's last
    int day = 0;    // weekday 0..6 (Sunday 0), or the day of the year
    int32_t seconds = 7200;  // the local time of the change, -167 to 167 hours
    bool operator==(const ZoneChangeDay&) const = default;
};

struct PosixZoneRule {
    // Seconds east of UTC (the string itself counts west).
    int32_t standardOffset = 0;
    std::optional<int32_t> summerOffset;  // with `summerStarts` and `summerEnds`
    ZoneChangeDay summerStarts;  // at the standard time's local time
    ZoneChangeDay summerEnds;    // at the summer time's local time

    // Nothing for a string that is not a rule, or one with summer time but
    // no days for it (left to the implementation by POSIX).
    static std::optional<PosixZoneRule> Parse(std::string_view text);
    // The offset from UTC at `universal` (seconds since 1970, UTC).
    int32_t OffsetAt(int64_t universal) const;
    bool operator==(const PosixZoneRule&) const = default;
};

}  // namespace ppc::kernel
