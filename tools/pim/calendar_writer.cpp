#include "calendar_writer.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/occurrences.h"
#include "recurrence_rule.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

// No zone is set, so times come out as floating local times, with neither a Z nor a TZID. With
// `asDate` the hour, minute and second stay zero and only the date is written.
icaltimetype TimeOf(double date, bool asDate) {
    icaltimetype time = icaltime_null_time();
    const auto civil = com::CivilTimeOfDate(date);
    time.year = civil->year;
    time.month = civil->month;
    time.day = civil->day;
    time.is_date = asDate ? 1 : 0;
    if (!asDate) {
        time.hour = civil->hour;
        time.minute = civil->minute;
        time.second = civil->second;
    }
    return time;
}

bool AtMidnight(double date) { return com::SecondsOfDay(date) == 0; }

// The zone an appointment's times are written in, or none (floating).
struct Zone {
    icaltimezone* zone = nullptr;
    std::string tzid;
    // How many days later a series' start falls in the zone than on the
    // device: its pattern's days are the device's.
    int dayShift = 0;
};

// The same instant as a device time (the host's local time) on the wall
// clock of `zone`, as a time without a zone of its own: TZID says it.
std::optional<icaltimetype> ZonedTime(double date, const Zone& zone) {
    const auto civil = com::CivilTimeOfDate(date);
    if (!civil) return std::nullopt;
    struct tm local {};
    local.tm_year = civil->year - 1900;
    local.tm_mon = civil->month - 1;
    local.tm_mday = civil->day;
    local.tm_hour = civil->hour;
    local.tm_min = civil->minute;
    local.tm_sec = civil->second;
    local.tm_isdst = -1;
    const time_t instant = std::mktime(&local);
    icaltimetype time = icaltime_from_timet_with_zone(instant, 0, zone.zone);
    time.zone = nullptr;
    return time;
}

// A DTSTART, DTEND, EXDATE or RECURRENCE-ID of `time`: in the zone with
// its TZID when there is one, floating otherwise.
icalproperty* TimeProperty(icalproperty* (*make)(icaltimetype), icaltimetype time, const Zone* zone) {
    icalproperty* property = make(time);
    if (zone != nullptr && !time.is_date) icalproperty_add_parameter(property, icalparameter_new_tzid(zone->tzid.c_str()));
    return property;
}

// A device time as written: on the zone's wall clock, or as it stands.
icaltimetype WrittenTime(double date, bool asDate, const Zone* zone) {
    if (zone != nullptr && !asDate) {
        if (const auto zoned = ZonedTime(date, *zone)) return *zoned;
    }
    return TimeOf(date, asDate);
}

std::string Utf8(const ItemRecord& record, TextField field) { return kernel::ToUtf8(record.Text(field)); }

// Splits the comma-separated list into one CATEGORIES property per name, trimming spaces and
// dropping blank pieces: "Work, , Home" gives "Work" and "Home".
void AddCategories(icalcomponent* component, const ItemRecord& record) {
    const std::string categories = Utf8(record, TextField::Categories);
    size_t at = 0;
    // `<=` lets an empty list or a trailing comma yield one last empty piece, which the blank test
    // drops; `at` then passes the size and the loop ends.
    while (at <= categories.size()) {
        size_t comma = categories.find(',', at);
        if (comma == std::string::npos) comma = categories.size();
        std::string category = categories.substr(at, comma - at);
        const size_t first = category.find_first_not_of(' ');
        if (first != std::string::npos) {
            category = category.substr(first, category.find_last_not_of(' ') - first + 1);
            icalcomponent_add_property(component, icalproperty_new_categories(category.c_str()));
        }
        at = comma + 1;
    }
}

// A reminder as the one alarm of the event: shown the minutes before its start.
void AddReminder(icalcomponent* event, const ItemRecord& record) {
    if (!record.reminderSet) return;
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger{};
    // A null time tells libical that the trigger is the duration, not a moment.
    trigger.time = icaltime_null_time();
    // Negative means before the start: 15 minutes become -900 seconds.
    trigger.duration = icaldurationtype_from_int(-record.reminderMinutes * 60);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // A display alarm must say something.
    const std::string text = record.Text(TextField::Subject).empty() ? "Reminder" : Utf8(record, TextField::Subject);
    icalcomponent_add_property(alarm, icalproperty_new_description(text.c_str()));
    icalcomponent_add_component(event, alarm);
}

// What a series and each of its changed occurrences say alike.
icalcomponent* NewEvent(const ItemRecord& record, icaltimetype stamp, const Zone* zone) {
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(kernel::ToUtf8(record.uid).c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    // libical reads no empty SUMMARY back: an empty subject is written as none.
    if (!record.Text(TextField::Subject).empty()) {
        icalcomponent_add_property(event, icalproperty_new_summary(Utf8(record, TextField::Subject).c_str()));
    }
    if (!record.Text(TextField::Location).empty()) {
        icalcomponent_add_property(event, icalproperty_new_location(Utf8(record, TextField::Location).c_str()));
    }
    if (!record.Text(TextField::Body).empty()) {
        icalcomponent_add_property(event, icalproperty_new_description(Utf8(record, TextField::Body).c_str()));
    }
    const bool allDay = IsAllDay(record);
    const double start = record.start.value_or(0);
    icalcomponent_add_property(event, TimeProperty(icalproperty_new_dtstart, WrittenTime(start, allDay, zone), zone));
    icalcomponent_add_property(event,
                               TimeProperty(icalproperty_new_dtend, WrittenTime(record.end.value_or(start), allDay, zone), zone));
    return event;
}

// Where an occurrence of the series on `day` starts as the pattern makes it.
double PatternStartOn(const ItemRecord& series, int64_t day, bool allDay) {
    return com::DateOfDay(day, allDay ? 0 : com::SecondsOfDay(*series.start));
}

// Where an occurrence of a series in a zone starts on the device's `day` as
// the pattern makes it: the wall-clock time of the series' start in its
// zone, on that day as the zone has it.
icaltimetype ZonedPatternStartOn(const ItemRecord& series, int64_t day, const Zone& zone) {
    icaltimetype time = *ZonedTime(*series.start, zone);
    const com::CivilDate date = com::DateOfDayNumber(day + zone.dayShift);
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
    return time;
}

icaltimetype PatternTimeOn(const ItemRecord& series, int64_t day, bool allDay, const Zone* zone) {
    if (zone != nullptr && !allDay) return ZonedPatternStartOn(series, day, *zone);
    return TimeOf(PatternStartOn(series, day, allDay), allDay);
}

// The rule with its UNTIL in UTC, as a rule of a start in a zone must have it.
std::string RuleInZone(std::string rule, const ItemRecord& series, const Zone& zone) {
    const size_t at = rule.find(";UNTIL=");
    if (at == std::string::npos || !series.recurrence->patternEnd) return rule;
    const icaltimetype last = ZonedPatternStartOn(series, com::DayOfDate(*series.recurrence->patternEnd), zone);
    const time_t instant = icaltime_as_timet_with_zone(last, zone.zone);
    struct tm universal {};
    gmtime_r(&instant, &universal);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", universal.tm_year + 1900, universal.tm_mon + 1,
                  universal.tm_mday, universal.tm_hour, universal.tm_min, universal.tm_sec);
    const size_t end = rule.find(';', at + 1);
    return rule.substr(0, at) + ";UNTIL=" + text + (end == std::string::npos ? "" : rule.substr(end));
}

icalcomponent* EventOf(const ItemRecord& record, icaltimetype stamp, const Zone* zone) {
    icalcomponent* event = NewEvent(record, stamp, zone);
    const bool allDay = IsAllDay(record);
    const double start = record.start.value_or(0);
    if (const auto& pattern = record.recurrence) {
        std::string rule;
        if (zone != nullptr) {
            // A weekly rule's days as the zone has them (see ZoneOf).
            pimstore::Recurrence zoned = *pattern;
            const int shift = ((zone->dayShift % 7) + 7) % 7;
            zoned.dayOfWeekMask = ((zoned.dayOfWeekMask << shift) | (zoned.dayOfWeekMask >> (7 - shift))) & 127;
            rule = RuleInZone(RuleOfRecurrence(zoned, start, allDay), record, *zone);
        } else {
            rule = RuleOfRecurrence(*pattern, start, allDay);
        }
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.c_str())));
        for (int64_t day : pattern->deletedDays) {
            icalcomponent_add_property(event,
                                       TimeProperty(icalproperty_new_exdate, PatternTimeOn(record, day, allDay, zone), zone));
        }
    }
    AddCategories(event, record);
    AddReminder(event, record);
    return event;
}

// A changed occurrence: the whole occurrence as it is, named by the start
// the pattern gives it on its original day (RECURRENCE-ID).
icalcomponent* OccurrenceEventOf(const ItemRecord& series, const pimstore::OccurrenceException& exception,
                                 icaltimetype stamp, const Zone* zone) {
    const bool allDay = IsAllDay(series);
    const double original = PatternStartOn(series, exception.originalDay, allDay);
    const ItemRecord occurrence = pimstore::OccurrenceRecord(series, exception.originalDay, original, &exception);
    icalcomponent* event = NewEvent(occurrence, stamp, zone);
    icalcomponent_add_property(
        event, TimeProperty(icalproperty_new_recurrenceid, PatternTimeOn(series, exception.originalDay, allDay, zone), zone));
    AddCategories(event, series);
    AddReminder(event, occurrence);
    return event;
}

icalcomponent* TaskOf(const ItemRecord& record, icaltimetype stamp) {
    icalcomponent* task = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(task, icalproperty_new_uid(kernel::ToUtf8(record.uid).c_str()));
    icalcomponent_add_property(task, icalproperty_new_dtstamp(stamp));
    if (!record.Text(TextField::Subject).empty()) {
        icalcomponent_add_property(task, icalproperty_new_summary(Utf8(record, TextField::Subject).c_str()));
    }
    // Start and due are optional, and one that falls at midnight is written as a date without a
    // time.
    if (record.start) icalcomponent_add_property(task, icalproperty_new_dtstart(TimeOf(*record.start, AtMidnight(*record.start))));
    if (record.due) icalcomponent_add_property(task, icalproperty_new_due(TimeOf(*record.due, AtMidnight(*record.due))));
    icalcomponent_add_property(task, icalproperty_new_status(record.complete ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    AddCategories(task, record);
    return task;
}

}  // namespace

bool IsAllDay(const ItemRecord& appointment) {
    return appointment.allDay.value_or(true) && appointment.start && appointment.end &&
           AtMidnight(*appointment.start) && AtMidnight(*appointment.end) && *appointment.end > *appointment.start;
}

namespace {

// libical's text of a component, which it allocates.
std::string TextOf(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text != nullptr ? text : "";
    icalmemory_free_buffer(text);
    return result;
}

// A zone of its VTIMEZONE, or nothing when libical cannot read it.
icaltimezone* ZoneOfDefinition(const std::string& definition) {
    icalcomponent* component = icalcomponent_new_from_string(definition.c_str());
    if (component == nullptr) return nullptr;
    if (icalcomponent_isa(component) != ICAL_VTIMEZONE_COMPONENT) {
        icalcomponent_free(component);
        return nullptr;
    }
    icaltimezone* zone = icaltimezone_new();
    if (zone == nullptr || icaltimezone_set_component(zone, component) == 0) {
        if (zone != nullptr) icaltimezone_free(zone, 1);
        icalcomponent_free(component);
        return nullptr;
    }
    return zone;  // it owns the component
}

// How many days later the appointment starts in the zone than on the device.
int DayShiftInZone(const ItemRecord& appointment, const Zone& zone) {
    const auto zoned = ZonedTime(*appointment.start, zone);
    return zoned ? int(com::DayNumber(zoned->year, zoned->month, zoned->day) - com::DayOfDate(*appointment.start)) : 0;
}

}  // namespace

CalendarOutput::CalendarOutput(std::ostream& out)
    : out_(out), stamp_(icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone())) {
    // The calendar's head as libical writes it, up to where its components
    // would go; they follow as it writes each of them alone.
    const std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Brannik//pim//EN"));
    std::string text = TextOf(calendar.get());
    const size_t end = text.rfind("END:VCALENDAR");
    end_ = text.substr(end);
    text.resize(end);
    out_ << text;
}

void CalendarOutput::Add(const ItemRecord& record) {
    auto write = [&](icalcomponent* made, bool withKept = false) {
        const std::unique_ptr<icalcomponent, ComponentFree> component(made);
        std::string text = TextOf(component.get());
        if (withKept && record.keptProperties && !record.keptProperties->empty()) {
            // The properties the store has no field for, as they came, at
            // the end of the item.
            std::string kept = kernel::ToUtf8(*record.keptProperties);
            if (kept.size() < 2 || kept.compare(kept.size() - 2, 2, "\r\n") != 0) kept += "\r\n";
            const size_t end = text.rfind("END:");
            if (end != std::string::npos) text.insert(end, kept);
        }
        out_ << text;
    };
    if (record.kind == ItemKind::Task) {
        write(TaskOf(record, stamp_), true);
        return;
    }
    std::optional<Zone> zone;
    if (record.timeZone && !record.timeZone->empty() && record.start && !IsAllDay(record)) {
        auto found = zones_.find(*record.timeZone);
        if (found == zones_.end()) {
            std::string definition = kernel::ToUtf8(*record.timeZone);
            found = zones_.emplace(*record.timeZone, ZoneOfDefinition(definition)).first;
            if (found->second) {
                if (definition.size() < 2 || definition.compare(definition.size() - 2, 2, "\r\n") != 0) definition += "\r\n";
                out_ << definition;
            }
        }
        if (found->second) {
            zone = Zone{found->second.get(), icaltimezone_get_tzid(found->second.get())};
            zone->dayShift = DayShiftInZone(record, *zone);
        }
        // FIXME: a monthly or yearly series whose start falls on another day
        // in its zone would need its month days moved with it (an import
        // refuses such a rule); it is written floating, in the device's time.
        if (zone && zone->dayShift != 0 && record.recurrence &&
            record.recurrence->type != pimstore::RecurrenceType::Daily &&
            record.recurrence->type != pimstore::RecurrenceType::Weekly) {
            zone.reset();
        }
    }
    const Zone* written = zone ? &*zone : nullptr;
    write(EventOf(record, stamp_, written), true);
    if (record.recurrence && record.start) {
        for (const pimstore::OccurrenceException& exception : record.recurrence->exceptions) {
            write(OccurrenceEventOf(record, exception, stamp_, written));
        }
    }
}

void CalendarOutput::Finish() { out_ << end_; }

std::string CalendarOfItems(std::span<const ItemRecord> items) {
    std::ostringstream text;
    CalendarOutput calendar(text);
    for (const ItemRecord& record : items) calendar.Add(record);
    calendar.Finish();
    return text.str();
}

}  // namespace ppc::pim
