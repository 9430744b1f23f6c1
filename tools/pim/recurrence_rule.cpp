/*
 * Translates repetition both ways between an iCalendar rule, as libical has parsed it, and the
 * store's Recurrence. Reading turns a rule into a pattern or into the reason why the store cannot
 * hold it; writing spells a pattern so that reading it back finds the same days. Both directions
 * share the same conventions: weekday bits from Sunday as bit 0, instance 5 for the last, and
 * month 0 for any month. A separate estimate bounds how many times a rule can match in a year,
 * without building a pattern.
 */
#include "recurrence_rule.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "com/automation_date.h"
#include "pimstore/recurrence.h"

namespace ppc::pim {
namespace {

using pimstore::Recurrence;
using pimstore::RecurrenceType;

// Indexed by the same day number as the bits of a weekday mask, 0 for Sunday.
constexpr const char* DayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Copies one of libical's fixed arrays up to the marker that ends it. A completely filled array
// has no marker, so the size is tested first. A part the rule does not have gives an empty list.
template <size_t Size>
std::vector<int> Values(const short (&list)[Size]) {
    std::vector<int> values;
    for (size_t index = 0; index < Size && list[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) values.push_back(list[index]);
    return values;
}

struct WeekdayPosition {
    int day;       // 0 Sunday .. 6 Saturday
    int position;  // 0 none, 1..5, -1..-5
};

// The shortest and longest a month can be; a month-day past the shortest
// is skipped by a rule in short months, while the store moves it to the
// month's last day.
int ShortestMonth(int month) { return month == 0 ? 28 : com::DaysInMonth(2001, month); }
// 2000 is a leap year and 2001 is not, so for a named month the two functions differ only in
// February: 28 and 29.
int LongestMonth(int month) { return month == 0 ? 31 : com::DaysInMonth(2000, month); }

// The month-day the store's pattern stands for: d, -1 for the month's last
// day, or "28..d" with BYSETPOS=-1 for "day d, or the last day of a shorter
// month". Nothing when the store cannot hold it. `month` 0: any month.
std::optional<int> StoreDayOfMonth(const std::vector<int>& monthDays, const std::vector<int>& setPositions, int month,
                                   int fallbackDay) {
    // Without BYMONTHDAY the rule falls on the day of its start. A monthly start on the 30th is
    // refused, since the rule skips February and the store would not; a yearly one in April
    // passes, because April always has 30 days.
    if (monthDays.empty()) {
        if (!setPositions.empty()) return std::nullopt;
        return fallbackDay <= ShortestMonth(month) ? std::optional<int>(fallbackDay) : std::nullopt;
    }
    if (setPositions.empty()) {
        if (monthDays.size() != 1) return std::nullopt;
        // A single day must exist in every month concerned: 15 passes, 31 passes for a yearly rule
        // in March, but not for a monthly one.
        const int day = monthDays[0];
        if (day == -1) return LongestMonth(month);  // the store moves it back in shorter months
        if (day >= 1 && day <= ShortestMonth(month)) return day;
        return std::nullopt;
    }
    // The list has to begin at the shortest month's last day and run without gaps, so that the
    // last listed day a month has is either the wanted day or the month's own last day. "28,29,30"
    // gives 30: the 30th in April, the 28th or 29th in February. The list is not sorted here;
    // another order is refused.
    if (setPositions.size() != 1 || setPositions[0] != -1 || monthDays.front() != ShortestMonth(month)) return std::nullopt;
    for (size_t index = 1; index < monthDays.size(); ++index) {
        if (monthDays[index] != monthDays[index - 1] + 1) return std::nullopt;
    }
    const int last = monthDays.back();
    return last <= LongestMonth(month) ? std::optional<int>(last) : std::nullopt;
}

// The counterpart of StoreDayOfMonth, and the two must change together. For any month, 15 gives
// "BYMONTHDAY=15", 31 gives "BYMONTHDAY=-1", and 30 gives "BYMONTHDAY=28,29,30;BYSETPOS=-1".
std::string MonthDayText(int dayOfMonth, int month) {
    if (dayOfMonth <= ShortestMonth(month)) return "BYMONTHDAY=" + std::to_string(dayOfMonth);
    if (dayOfMonth >= LongestMonth(month)) return "BYMONTHDAY=-1";
    std::string days;
    for (int day = ShortestMonth(month); day <= dayOfMonth; ++day) days += (days.empty() ? "" : ",") + std::to_string(day);
    return "BYMONTHDAY=" + days + ";BYSETPOS=-1";
}

// Instance 0 means no position, as in weekly patterns. Mask 4 with instance 2 gives "BYDAY=2TU".
// Several days need BYSETPOS, since a position on each day would pick one of each: mask 62 with
// instance 5 gives "BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", the last working day.
std::string WeekdaysText(int mask, int instance) {
    std::string days;
    int count = 0;
    for (int day = 0; day < 7; ++day) {
        if ((mask >> day) & 1) {
            days += (days.empty() ? "" : ",") + std::string(DayNames[day]);
            ++count;
        }
    }
    if (instance == 0) return "BYDAY=" + days;
    const std::string position = instance == 5 ? "-1" : std::to_string(instance);
    if (count == 1) return "BYDAY=" + position + days;
    return "BYDAY=" + days + ";BYSETPOS=" + position;
}

// Joins the day of one date to the time of another: an end on 30 June 2024 and a start at 09:00
// give "20240630T090000". Without the time, only the eight digits of the day are written.
std::string DateText(double date, bool withTime, double timeOf) {
    const auto day = com::CivilTimeOfDate(double(com::DayOfDate(date)));
    const auto time = com::CivilTimeOfDate(timeOf);
    char text[24];
    if (withTime && time) {
        std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", day->year, day->month, day->day, time->hour,
                      time->minute, time->second);
    } else {
        std::snprintf(text, sizeof text, "%04d%02d%02d", day->year, day->month, day->day);
    }
    return text;
}

}  // namespace

// First refuses the parts no pattern can express, then picks the pattern type by frequency, turns
// the weekdays by dayShift, sets the end, and last asks the store's own code whether the start is
// an occurrence. Each refusal returns a reason and no pattern.
RuleOutcome RecurrenceOfRule(const icalrecurrencetype& rule, double start, std::optional<double> until, bool allDay,
                             int dayShift) {
    auto refuse = [](std::string why) { return RuleOutcome{std::nullopt, std::move(why)}; };
    const auto civil = com::CivilTimeOfDate(start);
    if (!civil) return refuse("its start is out of the store's range");
    if (!Values(rule.by_second).empty() || !Values(rule.by_minute).empty() || !Values(rule.by_hour).empty()) {
        return refuse("it repeats within a day (BYHOUR, BYMINUTE or BYSECOND)");
    }
    if (!Values(rule.by_year_day).empty() || !Values(rule.by_week_no).empty()) {
        return refuse("it names days of the year or weeks (BYYEARDAY, BYWEEKNO)");
    }
    if (rule.rscale != nullptr) return refuse("it uses another calendar (RSCALE)");
    if (rule.interval < 1 || rule.interval > 999) return refuse("its interval is beyond the store's 1 to 999");

    std::vector<WeekdayPosition> days;
    for (int value : Values(rule.by_day)) {
        // libical packs the weekday and its position into one number and counts weekdays from 1
        // for Sunday, hence the minus 1.
        const int day = int(icalrecurrencetype_day_day_of_week(short(value))) - 1;
        if (day < 0 || day > 6) return refuse("it names a weekday that is none");
        days.push_back({day, icalrecurrencetype_day_position(short(value))});
    }
    const std::vector<int> monthDays = Values(rule.by_month_day), months = Values(rule.by_month),
                           setPositions = Values(rule.by_set_pos);
    int mask = 0;
    bool positioned = false;
    for (const WeekdayPosition& day : days) {
        // A weekday listed twice sets one bit, but still counts twice in days.size().
        mask |= 1 << day.day;
        positioned = positioned || day.position != 0;
    }
    // A weekday with a position ("2TU"), or weekdays picked by BYSETPOS: the
    // store's "instance" (1 to 4, or 5 for the last).
    auto instanceOf = [&]() -> std::optional<int> {
        int position = 0;
        if (positioned) {
            // A position on a weekday is accepted for a single weekday and without BYSETPOS;
            // "1MO,3MO" would need two patterns.
            if (days.size() != 1 || !setPositions.empty()) return std::nullopt;
            position = days[0].position;
        } else {
            if (setPositions.size() != 1) return std::nullopt;
            position = setPositions[0];
        }
        // A position of 5 is refused although the store has an instance 5: the rule means a fifth
        // such day, which many months lack, while the store means the last one. Only -1 becomes 5.
        if (position >= 1 && position <= 4) return position;
        if (position == -1) return 5;
        return std::nullopt;
    };

    Recurrence pattern;
    pattern.interval = rule.interval;
    pattern.patternStart = start;  // as the store's own patterns keep it
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (!monthDays.empty() || !months.empty() || !setPositions.empty()) {
            return refuse("a daily rule limited to months or month days");
        }
        if (days.empty()) {
            pattern.type = RecurrenceType::Daily;
        } else if (rule.interval == 1 && !positioned) {
            pattern.type = RecurrenceType::Weekly;  // every day that is one of these weekdays
            pattern.dayOfWeekMask = mask;
        } else {
            return refuse("a daily rule limited to weekdays, with an interval");
        }
        break;
    case ICAL_WEEKLY_RECURRENCE: {
        if (!monthDays.empty() || !months.empty() || !setPositions.empty() || positioned) {
            return refuse("a weekly rule limited to months, month days or positions");
        }
        pattern.type = RecurrenceType::Weekly;
        // Without BYDAY a weekly rule repeats on the weekday of its start.
        pattern.dayOfWeekMask = days.empty() ? 1 << civil->dayOfWeek : mask;
        // The store's weeks begin on Sunday; with an interval, a rule whose
        // weeks begin on another day picks other weeks when its days lie on
        // both sides of that day.
        const int weekStart = rule.week_start >= ICAL_SUNDAY_WEEKDAY && rule.week_start <= ICAL_SATURDAY_WEEKDAY
                                  ? int(rule.week_start) - 1
                                  : 1;
        // The days that come before the rule's week start in a week counted from Sunday. With
        // weeks from Monday, SU and TU (mask 5) give 1, a part of the mask, and are refused at an
        // interval of 2. TU and TH give 0, and SU alone gives the whole mask; both pass, since
        // their days stay together in one week.
        const int before = pattern.dayOfWeekMask & ((1 << weekStart) - 1);
        if (rule.interval > 1 && before != 0 && before != pattern.dayOfWeekMask) {
            return refuse("its weeks begin on " + std::string(DayNames[weekStart]) +
                          " and its days lie on both sides of it; the store's weeks begin on Sunday");
        }
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        if (!months.empty()) return refuse("a monthly rule limited to some months");
        if (days.empty()) {
            // Month 0, because the day has to work in all twelve months.
            const auto day = StoreDayOfMonth(monthDays, setPositions, 0, civil->day);
            if (!day) return refuse("its month days are not one day the store can hold (1 to 28, or the last day)");
            pattern.type = RecurrenceType::Monthly;
            pattern.dayOfMonth = *day;
        } else {
            const auto instance = instanceOf();
            if (!monthDays.empty() || !instance) return refuse("its weekdays in the month are not one the store can hold");
            pattern.type = RecurrenceType::MonthNth;
            pattern.dayOfWeekMask = mask;
            pattern.instance = *instance;
        }
        break;
    case ICAL_YEARLY_RECURRENCE: {
        if (months.size() > 1) return refuse("a yearly rule in several months");
        // Without BYMONTH the rule keeps to the month of its start.
        const int month = months.empty() ? civil->month : months[0];
        if (month < 1 || month > 12) return refuse("its month is not one of the twelve");
        pattern.monthOfYear = month;
        if (days.empty()) {
            const auto day = StoreDayOfMonth(monthDays, setPositions, month, civil->day);
            if (!day) return refuse("its day in the month is not one the store can hold");
            pattern.type = RecurrenceType::Yearly;
            pattern.dayOfMonth = *day;
        } else {
            const auto instance = instanceOf();
            // Without BYMONTH a weekday's position counts through the whole year, which a pattern
            // tied to one month cannot express.
            if (months.empty() || !monthDays.empty() || !instance) {
                return refuse("its weekdays in the year are not one the store can hold");
            }
            pattern.type = RecurrenceType::YearNth;
            pattern.dayOfWeekMask = mask;
            pattern.instance = *instance;
        }
        break;
    }
    default: {
        // libical names no frequency it could not read.
        const char* frequency = icalrecur_freq_to_string(rule.freq);
        if (frequency == nullptr) return refuse("it names no frequency the store can hold");
        return refuse(std::string("FREQ=") + frequency + " repeats within a day");
    }
    }
    if (dayShift != 0) {
        if (pattern.type == RecurrenceType::Weekly) {
            // Brings the shift into 0 to 6, then rotates the seven bits. A shift of -1 becomes 6,
            // and Monday (mask 2) becomes 2 << 6 = 128 and 2 >> 1 = 1; keeping the low seven bits
            // leaves 1, Sunday.
            const int shift = ((dayShift % 7) + 7) % 7;
            pattern.dayOfWeekMask = ((pattern.dayOfWeekMask << shift) | (pattern.dayOfWeekMask >> (7 - shift))) & 127;
        } else if (pattern.type != RecurrenceType::Daily) {
            return refuse("its days fall on other days in the device's time zone");
        }
    }
    if (rule.count > 0) {
        if (rule.count > 999999) return refuse("it has more than 999999 occurrences");
        pattern.occurrences = rule.count;
    } else if (until) {
        // The last day with an occurrence at or before UNTIL.
        int64_t lastDay = com::DayOfDate(*until);
        // With a start at 09:00, an UNTIL of 10 June 08:00 comes before that day's occurrence, so
        // 9 June is the last day. All-day items have no time to compare.
        if (!allDay && com::SecondsOfDay(*until) < com::SecondsOfDay(start)) --lastDay;
        if (lastDay < com::DayOfDate(start)) return refuse("it ends before it begins");
        pattern.patternEnd = double(lastDay);
    }
    // Must come after the shift and the end, as it tests the finished pattern. A start on a
    // Wednesday with BYDAY=TU is refused here.
    if (!pimstore::IsUsablePattern(pattern) || !pimstore::OccurrenceOn(pattern, start, start)) {
        return refuse("its first occurrence does not fall on its rule");
    }
    return {pattern, {}};
}

// The days it matches are those every day part allows, at the times its
// hour, minute and second parts list.
long MostMatchesInAYear(const icalrecurrencetype& rule) {
    // An upper bound, not an exact count. For BYMONTH=1,2 with BYDAY=SU the limits are 366, then 2
    // months of 31 days = 62, then 5 Sundays in each of 2 months = 10, so the result is 10.
    const long months = long(Values(rule.by_month).size());
    const long weeks = long(Values(rule.by_week_no).size()), yearDays = long(Values(rule.by_year_day).size());
    const long monthDays = long(Values(rule.by_month_day).size());
    const std::vector<int> weekDays = Values(rule.by_day);
    long days = months > 0 ? months : 1;  // the day of DTSTART, in each month listed
    // Each part can only narrow the days, so the smallest of the separate limits still holds for
    // all of them together.
    if (weeks > 0 || yearDays > 0 || monthDays > 0 || !weekDays.empty()) {
        days = 366;
        if (months > 0) days = std::min(days, 31 * months);
        if (weeks > 0) days = std::min(days, 7 * weeks);
        if (yearDays > 0) days = std::min(days, yearDays);
        // Without BYMONTH a month day can come twelve times: BYMONTHDAY=1,15 gives at most 24.
        if (monthDays > 0) days = std::min(days, monthDays * (months > 0 ? months : 12));
        if (!weekDays.empty()) {
            long matched = 0;  // "2SU": one a month listed, or one a year; "SU": every one
            for (const int weekDay : weekDays) {
                const bool numbered = icalrecurrencetype_day_position(short(weekDay)) != 0;
                matched += numbered ? std::max(months, 1L) : (months > 0 ? 5 * months : 53);
            }
            days = std::min(days, matched);
        }
    }
    const long setPositions = long(Values(rule.by_set_pos).size());
    if (setPositions > 0) days = std::min(days, setPositions);
    // A time part that is missing counts as one time; BYHOUR=9,17 doubles the days.
    return days * std::max(long(Values(rule.by_hour).size()), 1L) * std::max(long(Values(rule.by_minute).size()), 1L) *
           std::max(long(Values(rule.by_second).size()), 1L);
}

// The counterpart of RecurrenceOfRule: a spelling changed here must remain one that it accepts.
std::string RuleOfRecurrence(const Recurrence& pattern, double start, bool allDay) {
    std::string rule;
    switch (pattern.type) {
    case RecurrenceType::Daily:
        rule = "FREQ=DAILY";
        break;
    case RecurrenceType::Weekly:
        // The store's weeks begin on Sunday and iCalendar's on Monday unless told otherwise. With
        // WKST=SU, RecurrenceOfRule finds no day before the week start and accepts any interval
        // from 1 to 999.
        rule = "FREQ=WEEKLY;" + WeekdaysText(pattern.dayOfWeekMask, 0) + ";WKST=SU";
        break;
    case RecurrenceType::Monthly:
        rule = "FREQ=MONTHLY;" + MonthDayText(pattern.dayOfMonth, 0);
        break;
    case RecurrenceType::MonthNth:
        rule = "FREQ=MONTHLY;" + WeekdaysText(pattern.dayOfWeekMask, pattern.instance);
        break;
    case RecurrenceType::Yearly:
        rule = "FREQ=YEARLY;BYMONTH=" + std::to_string(pattern.monthOfYear) + ";" +
               MonthDayText(pattern.dayOfMonth, pattern.monthOfYear);
        break;
    case RecurrenceType::YearNth:
        rule = "FREQ=YEARLY;BYMONTH=" + std::to_string(pattern.monthOfYear) + ";" +
               WeekdaysText(pattern.dayOfWeekMask, pattern.instance);
        break;
    }
    // An interval of 1 is iCalendar's default and is left out.
    if (pattern.interval != 1) rule += ";INTERVAL=" + std::to_string(pattern.interval);
    // iCalendar allows UNTIL or COUNT, not both, so an end date wins. It carries the start's time,
    // which keeps the last day's occurrence in and makes the reading above arrive at the same day.
    if (pattern.patternEnd) {
        rule += ";UNTIL=" + DateText(*pattern.patternEnd, !allDay, start);
    } else if (pattern.occurrences > 0) {
        rule += ";COUNT=" + std::to_string(pattern.occurrences);
    }
    return rule;
}

}  // namespace ppc::pim
