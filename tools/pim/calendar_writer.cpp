#include "calendar_writer.h"

#include <libical/ical.h>

#include <cmath>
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

std::string Utf8(const ItemRecord& record, TextField field) { return kernel::ToUtf8(record.Text(field)); }

void AddCategories(icalcomponent* component, const ItemRecord& record) {
    const std::string categories = Utf8(record, TextField::Categories);
    size_t at = 0;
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
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(-record.reminderMinutes * 60);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // A display alarm must say something.
    const std::string text = record.Text(TextField::Subject).empty() ? "Reminder" : Utf8(record, TextField::Subject);
    icalcomponent_add_property(alarm, icalproperty_new_description(text.c_str()));
    icalcomponent_add_component(event, alarm);
}

// What a series and each of its changed occurrences say alike.
icalcomponent* NewEvent(const ItemRecord& record, icaltimetype stamp) {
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
    icalcomponent_add_property(event, icalproperty_new_dtstart(TimeOf(start, allDay)));
    icalcomponent_add_property(event, icalproperty_new_dtend(TimeOf(record.end.value_or(start), allDay)));
    return event;
}

// Where an occurrence of the series on `day` starts as the pattern makes it.
double PatternStartOn(const ItemRecord& series, int64_t day, bool allDay) {
    return com::DateOfDay(day, allDay ? 0 : com::SecondsOfDay(*series.start));
}

icalcomponent* EventOf(const ItemRecord& record, icaltimetype stamp) {
    icalcomponent* event = NewEvent(record, stamp);
    const bool allDay = IsAllDay(record);
    const double start = record.start.value_or(0);
    if (const auto& pattern = record.recurrence) {
        const std::string rule = RuleOfRecurrence(*pattern, start, allDay);
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.c_str())));
        for (int64_t day : pattern->deletedDays) {
            icalcomponent_add_property(event, icalproperty_new_exdate(TimeOf(PatternStartOn(record, day, allDay), allDay)));
        }
    }
    AddCategories(event, record);
    AddReminder(event, record);
    return event;
}

// A changed occurrence: the whole occurrence as it is, named by the start
// the pattern gives it on its original day (RECURRENCE-ID).
icalcomponent* OccurrenceEventOf(const ItemRecord& series, const pimstore::OccurrenceException& exception,
                                 icaltimetype stamp) {
    const bool allDay = IsAllDay(series);
    const double original = PatternStartOn(series, exception.originalDay, allDay);
    const ItemRecord occurrence = pimstore::OccurrenceRecord(series, exception.originalDay, original, &exception);
    icalcomponent* event = NewEvent(occurrence, stamp);
    icalcomponent_add_property(event, icalproperty_new_recurrenceid(TimeOf(original, allDay)));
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
    if (record.start) icalcomponent_add_property(task, icalproperty_new_dtstart(TimeOf(*record.start, AtMidnight(*record.start))));
    if (record.due) icalcomponent_add_property(task, icalproperty_new_due(TimeOf(*record.due, AtMidnight(*record.due))));
    icalcomponent_add_property(task, icalproperty_new_status(record.complete ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    AddCategories(task, record);
    return task;
}

}  // namespace

bool IsAllDay(const ItemRecord& appointment) {
    return appointment.start && appointment.end && AtMidnight(*appointment.start) && AtMidnight(*appointment.end) &&
           *appointment.end > *appointment.start;
}

namespace {

// libical's text of a component, which it allocates.
std::string TextOf(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text != nullptr ? text : "";
    icalmemory_free_buffer(text);
    return result;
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
    auto write = [&](icalcomponent* made) {
        const std::unique_ptr<icalcomponent, ComponentFree> component(made);
        out_ << TextOf(component.get());
    };
    if (record.kind == ItemKind::Task) {
        write(TaskOf(record, stamp_));
        return;
    }
    write(EventOf(record, stamp_));
    if (record.recurrence && record.start) {
        for (const pimstore::OccurrenceException& exception : record.recurrence->exceptions) {
            write(OccurrenceEventOf(record, exception, stamp_));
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
