#include "pimstore/occurrence_times.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "com/automation_date.h"
#include "kernel/device_zone.h"
#include "kernel/zone_database.h"
#include "pimstore/recurrence.h"

namespace ppc::pimstore {
namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t DayNumberOf1970 = 25569;  // 1 January 1970 as a com::DayNumber

int64_t DaysOf(int64_t seconds) { return seconds / SecondsPerDay - (seconds % SecondsPerDay < 0 ? 1 : 0); }

// A device time as seconds since 1970 on its clock, and back.
int64_t LocalSeconds(double date) {
    return (com::DayOfDate(date) - DayNumberOf1970) * SecondsPerDay + com::SecondsOfDay(date);
}
double DateOfLocal(int64_t local) {
    const int64_t days = DaysOf(local);
    return com::DateOfDay(days + DayNumberOf1970, int(local - days * SecondsPerDay));
}

// The TZID of a VTIMEZONE as the store keeps it: its line unfolded.
std::string TzidOf(const std::u16string& definition) {
    std::string unfolded;
    unfolded.reserve(definition.size());
    for (size_t at = 0; at < definition.size(); ++at) {
        const char16_t unit = definition[at];
        if (unit == u'\r' && at + 2 < definition.size() && definition[at + 1] == u'\n' &&
            (definition[at + 2] == u' ' || definition[at + 2] == u'\t')) {
            at += 2;  // a folded line goes on
            continue;
        }
        unfolded += unit < 0x80 ? char(unit) : '\x7f';  // a zone file's name is ASCII
    }
    size_t begin = 0;
    while (begin < unfolded.size()) {
        size_t end = unfolded.find('\n', begin);
        if (end == std::string::npos) end = unfolded.size();
        std::string_view line(unfolded.data() + begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, 5) == "TZID:" || line.substr(0, 5) == "TZID;") {
            const size_t colon = line.find(':');
            return std::string(line.substr(colon + 1));
        }
        begin = end + 1;
    }
    return {};
}

}  // namespace

std::shared_ptr<const kernel::ZoneRules> SeriesZone(const ItemRecord& series) {
    if (!series.timeZone || series.timeZone->empty()) return nullptr;
    const std::string tzid = TzidOf(*series.timeZone);
    std::shared_ptr<const kernel::ZoneRules> zone = kernel::ZoneNamed(tzid);
    // A maker's globally unique prefix: each name after a "/" is tried.
    for (size_t slash = 0; !zone && !tzid.empty() && tzid.front() == '/' && slash != std::string::npos;
         slash = tzid.find('/', slash + 1)) {
        zone = kernel::ZoneNamed(std::string_view(tzid).substr(slash + 1));
    }
    // FIXME: a zone the tz database does not hold (a VTIMEZONE of a name of
    // its maker's own) keeps the device's time of day; its own rules could
    // be read from the VTIMEZONE.
    if (!zone) return nullptr;
    if (const auto device = kernel::DeviceZone(); device && *device == *zone) return nullptr;
    return zone;
}

OccurrenceTimes::OccurrenceTimes(const ItemRecord& series) {
    if (!series.start || !com::CivilTimeOfDate(*series.start)) {
        seconds_ = series.start ? com::SecondsOfDay(*series.start) : 0;
        return;
    }
    zone_ = SeriesZone(series);
    if (!zone_) {
        seconds_ = com::SecondsOfDay(*series.start);
        return;
    }
    const int64_t universal = kernel::UniversalOfDeviceLocal(LocalSeconds(*series.start));
    const int64_t wall = universal + zone_->OffsetAt(universal);
    const int64_t zoneDays = DaysOf(wall);
    seconds_ = int(wall - zoneDays * SecondsPerDay);
    dayShift_ = zoneDays + DayNumberOf1970 - com::DayOfDate(*series.start);
}

double OccurrenceTimes::StartOn(int64_t day) const {
    if (!zone_) return com::DateOfDay(day, seconds_);
    const int64_t wall = (day + dayShift_ - DayNumberOf1970) * SecondsPerDay + seconds_;
    return DateOfLocal(kernel::DeviceLocalOf(zone_->UniversalOf(wall)));
}

int64_t OccurrenceTimes::DayOfStart(double start) const {
    if (!zone_) return com::DayOfDate(start);
    const int64_t universal = kernel::UniversalOfDeviceLocal(LocalSeconds(start));
    return DaysOf(universal + zone_->OffsetAt(universal)) + DayNumberOf1970 - dayShift_;
}

std::optional<DayOccurrence> OccurrenceFallingOn(const ItemRecord& series, double date) {
    if (!series.recurrence || !series.start) return std::nullopt;
    const Recurrence& pattern = *series.recurrence;
    const OccurrenceTimes times(series);
    if (!times.Zoned()) {
        const auto start = OccurrenceOn(pattern, *series.start, date);
        if (!start) return std::nullopt;
        return DayOccurrence{com::DayOfDate(date), *start};
    }
    if (!com::CivilTimeOfDate(date)) return std::nullopt;
    const int64_t wanted = com::DayOfDate(date);
    std::vector<int64_t> near;
    for (int64_t day = wanted - MostDaysAway; day <= wanted + MostDaysAway; ++day) near.push_back(day);
    std::optional<DayOccurrence> found;
    for (int64_t day : PatternDaysAmong(pattern, near)) {
        if (std::binary_search(pattern.deletedDays.begin(), pattern.deletedDays.end(), day)) continue;
        const double start = times.StartOn(day);
        // Two occurrences on one day (the week the zones' clocks change
        // apart): the one of that day's pattern is the day's.
        if (com::DayOfDate(start) == wanted && (!found || day == wanted)) found = DayOccurrence{day, start};
    }
    return found;
}

}  // namespace ppc::pimstore
