/*
 * Turns the text of a POSIX zone rule into a PosixZoneRule and works out from it the offset from
 * UTC at an instant. Parse moves a RuleText cursor once from left to right over the string and
 * gives up at the first part that does not fit. OffsetAt then has LocalChange place both changes
 * of one year on the wall clock, takes them to UTC and compares the instant with them. The rule is
 * all that passes between the two steps.
 */
#include "kernel/posix_zone_rule.h"

#include <cctype>
#include <chrono>

namespace ppc::kernel {
namespace {

using namespace std::chrono;

constexpr int64_t SecondsPerDay = 86400;

// Reads the text from the front, as the string's grammar goes.
class RuleText {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit RuleText(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    bool Next(char wanted) const { return at_ < text_.size() && text_[at_] == wanted; }
    // A mismatch leaves the position alone, so optional signs and separators can simply be tried.
    // The longer reads below do not rewind when they fail, so a caller has to stop there.
    bool Take(char wanted) {
        if (at_ < text_.size() && text_[at_] == wanted) {
            ++at_;
            return true;
        }
        return false;
    }
    // A zone's abbreviation: three or more letters, or "<...>" of letters,
    // digits and signs.
    bool Name() {
        if (Take('<')) {
            // Counted from after the bracket: "<+03>" has exactly the three characters needed.
            const size_t begin = at_;
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '+' ||
                                          text_[at_] == '-')) {
                ++at_;
            }
            return at_ - begin >= 3 && Take('>');
        }
        const size_t begin = at_;
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
        return at_ - begin >= 3;
    }
    bool StartsName() const {
        return at_ < text_.size() && (text_[at_] == '<' || std::isalpha(static_cast<unsigned char>(text_[at_])));
    }
    // [+-]hh[:mm[:ss]], hours up to `mostHours`.
    std::optional<int32_t> Time(int mostHours) {
        int sign = 1;
        if (Take('-')) {
            sign = -1;
        } else {
            Take('+');
        }
        // Three digits, because the time of a change may reach 167 hours; `mostHours` holds zone
        // offsets to 24.
        const auto hours = Number(3);
        if (!hours || *hours > mostHours) return std::nullopt;
        int32_t seconds = *hours * 3600;
        // Minutes, then seconds; the first missing colon ends the time.
        for (int32_t unit : {60, 1}) {
            if (!Take(':')) break;
            const auto part = Number(2);
            if (!part || *part > 59) return std::nullopt;
            seconds += *part * unit;
        }
        // The sign covers the whole time: "-1:30" is -(3600 + 1800) = -5400.
        return sign * seconds;
    }
    // Digits beyond `mostDigits` stay unread, for the caller's next check to reject. The callers
    // ask for three at most, so `value` cannot overflow.
    std::optional<int> Number(size_t mostDigits) {
        const size_t begin = at_;
        int value = 0;
        while (at_ < text_.size() && at_ - begin < mostDigits && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + (text_[at_++] - '0');
        }
        if (at_ == begin) return std::nullopt;
        return value;
    }
    // Mm.w.d, Jn or n, then an optional /time.
    std::optional<ZoneChangeDay> ChangeDay() {
        ZoneChangeDay change;
        if (Take('M')) {
            const auto month = Number(2);
            if (!month || *month < 1 || *month > 12 || !Take('.')) return std::nullopt;
            const auto week = Number(1);
            if (!week || *week < 1 || *week > 5 || !Take('.')) return std::nullopt;
            const auto day = Number(1);
            if (!day || *day > 6) return std::nullopt;
            change.month = *month;
            change.week = *week;
            change.day = *day;
        } else {
            const bool julian = Take('J');
            const auto day = Number(3);
            if (!day || (julian && (*day < 1 || *day > 365)) || (!julian && *day > 365)) return std::nullopt;
            change.kind = julian ? ZoneChangeDay::Kind::JulianWithoutLeapDay : ZoneChangeDay::Kind::DayOfYear;
            change.day = *day;
        }
        // Without a time the change keeps the default of 7200 seconds, 02:00.
        if (Take('/')) {
            const auto time = Time(167);
            if (!time) return std::nullopt;
            change.seconds = *time;
        }
        return change;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

int64_t DaysSince1970(int year, int month, int day) {
    return sys_days(year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)),
                                   std::chrono::day(unsigned(day))))
        .time_since_epoch()
        .count();
}

bool IsLeapYear(int year) { return std::chrono::year(year).is_leap(); }

// The local time of the change in `year`, in seconds since 1970 of that
// zone's wall clock.
int64_t LocalChange(const ZoneChangeDay& change, int year) {
    int64_t day = 0;
    switch (change.kind) {
    case ZoneChangeDay::Kind::MonthWeekDay: {
        const int64_t first = DaysSince1970(year, change.month, 1);
        const int firstWeekday = int(weekday(sys_days(days(first))).c_encoding());
        // The first such weekday of the month, then whole weeks on. For M10.5.0 in 2024, October 1
        // is a Tuesday (2), so (0 - 2 + 7) % 7 = 5 gives October 6; four weeks more give November
        // 3, which the loop below takes back to October 27.
        day = first + (change.day - firstWeekday + 7) % 7 + int64_t(change.week - 1) * 7;
        const unsigned length = unsigned(year_month_day_last(std::chrono::year(year),
                                                             month_day_last(std::chrono::month(unsigned(change.month))))
                                             .day());
        while (day >= first + length) day -= 7;  // week 5: the last such weekday
        break;
    }
    case ZoneChangeDay::Kind::JulianWithoutLeapDay:
        // This count leaves out February 29, so day 60 is March 1 in every year; from there on a
        // leap year needs one day more.
        day = DaysSince1970(year, 1, 1) + change.day - 1 + ((IsLeapYear(year) && change.day >= 60) ? 1 : 0);
        break;
    case ZoneChangeDay::Kind::DayOfYear:
        // Counted from 0, with February 29 included.
        day = DaysSince1970(year, 1, 1) + change.day;
        break;
    }
    // The seconds may be negative or exceed a day, which moves the change to a neighbouring date.
    return day * SecondsPerDay + change.seconds;
}

}  // namespace

std::optional<PosixZoneRule> PosixZoneRule::Parse(std::string_view text) {
    RuleText read(text);
    PosixZoneRule rule;
    if (!read.Name()) return std::nullopt;
    const auto standard = read.Time(24);
    if (!standard) return std::nullopt;
    // The string counts west as positive: "CET-1" reads as -3600 and becomes 3600 east.
    rule.standardOffset = -*standard;
    if (read.AtEnd()) return rule;
    if (!read.StartsName() || !read.Name()) return std::nullopt;
    // Summer time is one hour ahead of standard time unless the string gives its own offset.
    rule.summerOffset = rule.standardOffset + 3600;
    if (!read.AtEnd() && !read.Next(',')) {
        const auto summer = read.Time(24);
        if (!summer) return std::nullopt;
        rule.summerOffset = -*summer;
    }
    // The days of the change: required here, since the default is no one's.
    if (!read.Take(',')) return std::nullopt;
    const auto starts = read.ChangeDay();
    if (!starts || !read.Take(',')) return std::nullopt;
    const auto ends = read.ChangeDay();
    // Text left over after the second change makes the whole string invalid.
    if (!ends || !read.AtEnd()) return std::nullopt;
    rule.summerStarts = *starts;
    rule.summerEnds = *ends;
    return rule;
}

int32_t PosixZoneRule::OffsetAt(int64_t universal) const {
    if (!summerOffset) return standardOffset;
    // The year as the standard time has it: both changes of that year,
    // each at the local time of the clocks it changes.
    const int64_t local = universal + standardOffset;
    int64_t dayNumber = local / SecondsPerDay;
    // Division rounds toward zero, so instants before 1970 need the day below: -1 second belongs
    // to day -1, not day 0.
    if (local % SecondsPerDay < 0) --dayNumber;
    const int year = int(year_month_day(sys_days(days(dayNumber))).year());
    // Each change is taken to UTC with the offset in force just before it. For
    // "CET-1CEST,M3.5.0,M10.5.0/3", 02:00 less one hour and 03:00 less two hours both give 01:00
    // UTC.
    const int64_t starts = LocalChange(summerStarts, year) - standardOffset;
    const int64_t ends = LocalChange(summerEnds, year) - *summerOffset;
    // The starting instant already counts as summer, the ending one no longer does.
    const bool summer = starts < ends ? universal >= starts && universal < ends   // northern: summer within the year
                                      : universal < ends || universal >= starts;  // southern: across the new year
    return summer ? *summerOffset : standardOffset;
}

}  // namespace ppc::kernel
