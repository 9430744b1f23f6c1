// The time zones of an iCalendar file: their rules checked, a TZID found, and times moved into the device's zone.
#include "calendar_time_zones.h"

#include <ctime>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/store_dates.h"
#include "recurrence_rule.h"

namespace ppc::pim {
namespace {

// libical expands a time zone's rules into every change of offset from
// their DTSTART up to the times it converts: an hourly rule from 1601 took
// 21 seconds and a minutely one did not end. Zones change their offset once
// a year, so a rule must repeat yearly and change it at most a dozen times
// a year.
constexpr long kMostOffsetChangesInAYear = 12;

// A calendar time as an automation date, or nothing beyond the calendar.
std::optional<double> DateOfCivil(int year, int month, int day, int hour, int minute, int second) {
    if (!com::IsValidDate(year, month, day)) return std::nullopt;
    return com::AutomationDate(year, month, day, hour, minute, second);
}

}  // namespace

void ZoneRules::Clear() {
    zone.clear();
    rules.clear();
}

void ZoneRules::Take(const ContentLine& line, size_t depth) {
    if (depth == 2 && line.name == "TZID") zone = line.value;
    if (depth == 3 && line.name == "RRULE") rules.emplace_back(line.value, line.line);
}

void ZoneRules::Check() const {
    for (const auto& [text, line] : rules) {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
        if (rule.freq == ICAL_NO_RECURRENCE) continue;  // unreadable: libical leaves it out as well
        if (rule.freq != ICAL_YEARLY_RECURRENCE) {
            throw InputError(line, "the time zone \"" + zone + "\" changes its offset by a rule that repeats " +
                                       icalrecur_freq_to_string(rule.freq) + ": a time zone's RRULE must be FREQ=YEARLY");
        }
        if (rule.count > 0 && rule.count <= kMostOffsetChangesInAYear) continue;
        if (MostMatchesInAYear(rule) > kMostOffsetChangesInAYear) {
            throw InputError(line, "the time zone \"" + zone + "\" changes its offset more than " +
                                       std::to_string(kMostOffsetChangesInAYear) + " times a year by this RRULE");
        }
    }
}

icaltimezone* ZoneNamed(icalcomponent* calendar, const char* tzid) {
    if (icaltimezone* zone = icalcomponent_get_timezone(calendar, tzid)) return zone;
    // Zones named as in the tz database ("Europe/Berlin"), as many
    // calendars write them without a VTIMEZONE. A TZID that begins with "/"
    // is globally unique: the zone's name follows a prefix of its maker, as
    // libical's "/freeassociation.sourceforge.net/Europe/Berlin" (and
    // "/freeassociation.sourceforge.net/Tzfile/", "/softwarestudio.org/
    // Olson_20011030_5/" before it), so each name after a "/" is tried.
    const std::string name = tzid;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str())) return zone;
    if (name.front() == '/') {
        for (size_t slash = 0; slash != std::string::npos; slash = name.find('/', slash + 1)) {
            if (slash + 1 >= name.size()) break;
            if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str() + slash + 1)) return zone;
        }
    }
    return nullptr;
}

void NoteUnknownZone(const char* tzid, ImportNotes& notes, int line) {
    const std::string unknown = std::string("unknown time zone \"") + tzid +
                                "\": the file has no VTIMEZONE for it and it is not a zone of the tz database";
    if (notes.Strict()) throw InputError(line, unknown);
    notes.Add(line, unknown + "; its times are read as floating times (the device's own)");
}

std::optional<double> DeviceTime(icaltimetype time, icaltimezone* zone) {
    if (icaltime_is_null_time(time)) return std::nullopt;
    std::optional<double> date;
    if (time.is_date || (zone == nullptr && !icaltime_is_utc(time))) {
        date = time.is_date ? DateOfCivil(time.year, time.month, time.day, 0, 0, 0)
                            : DateOfCivil(time.year, time.month, time.day, time.hour, time.minute, time.second);
    } else if (com::IsValidDate(time.year, time.month, time.day)) {
        const time_t instant = icaltime_as_timet_with_zone(time, zone != nullptr ? zone : icaltimezone_get_utc_timezone());
        struct tm local {};
        if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
        date = DateOfCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
    }
    if (!date || !pimstore::IsStoreDate(*date)) return std::nullopt;
    return date;
}

std::u16string ZoneDefinition(icaltimezone* zone, icalproperty* start) {
    icalcomponent* component = icaltimezone_get_component(zone);
    if (component == nullptr) return {};
    char* made = icalcomponent_as_ical_string_r(component);
    std::string text = made != nullptr ? made : "";
    icalmemory_free_buffer(made);
    icalparameter* parameter = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
    const char* tzid = parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
    if (tzid != nullptr && *tzid != 0) {
        const size_t at = text.find("\r\nTZID:");
        if (at != std::string::npos) {
            size_t end = text.find("\r\n", at + 2);
            while (end != std::string::npos && end + 2 < text.size() && text[end + 2] == ' ') end = text.find("\r\n", end + 2);
            text.replace(at + 7, end - at - 7, tzid);
        }
    }
    return kernel::ToUtf16(text);
}

}  // namespace ppc::pim
