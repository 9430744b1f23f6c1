// One VEVENT or VTODO, as libical read it, made an appointment or a task of the store.
#include "calendar_item_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "calendar_components.h"
#include "calendar_time_zones.h"
#include "com/automation_date.h"
#include "content_lines.h"
#include "kernel/unicode_text.h"
#include "pimstore/occurrence_times.h"
#include "pimstore/recurrence.h"
#include "pimstore/store_dates.h"
#include "vcard_writer.h"
#include "recurrence_rule.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// libical's texts, which are NULL when a property has no value.
std::u16string Wide(const char* text) { return text != nullptr ? kernel::ToUtf16(text) : std::u16string(); }

// libical's text of a property (folded, ending in CRLF) with `value` in
// place of its value, folded again at 75 octets, never inside a UTF-8
// sequence; nothing when libical's value is not `value` with "\," and "\;"
// unescaped, as it reads an X- property's.
std::optional<std::string> WithValueAsWritten(std::string_view written, std::string_view value) {
    std::string line;
    for (size_t at = 0; at < written.size(); ++at) {
        if (written.compare(at, 2, "\r\n") == 0) {
            if (at + 2 < written.size() && (written[at + 2] == ' ' || written[at + 2] == '\t')) ++at;
            ++at;
            continue;
        }
        line += written[at];
    }
    bool quoted = false;
    size_t colon = 0;
    while (colon < line.size() && (quoted || line[colon] != ':')) {
        if (line[colon] == '"') quoted = !quoted;
        ++colon;
    }
    if (colon == line.size()) return std::nullopt;
    std::string unescaped;
    for (size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '\\' && at + 1 < value.size() && (value[at + 1] == ',' || value[at + 1] == ';')) ++at;
        unescaped += value[at];
    }
    if (line.compare(colon + 1, std::string::npos, unescaped) != 0) return std::nullopt;
    line.replace(colon + 1, std::string::npos, value);
    return FoldedLine(line);
}

std::string TextOf(icalproperty* property) {
    const char* text = icalproperty_get_value_as_string(property);
    return text != nullptr ? text : "";
}

// 64-bit FNV-1a of libical's text of the item: a stable name for an item
// that came without a UID.
std::string ContentUid(icalcomponent* item) {
    const char* text = icalcomponent_as_ical_string(item);
    uint64_t hash = 14695981039346656037ull;
    for (const char* at = text; at != nullptr && *at != 0; ++at) {
        hash ^= uint8_t(*at);
        hash *= 1099511628211ull;
    }
    char uid[40];
    std::snprintf(uid, sizeof uid, "ical-%016llx", static_cast<unsigned long long>(hash));
    return uid;
}

// A property's name as libical's icalproperty_get_property_name gives it,
// without the copy that call makes into its ring of buffers for each.
std::string_view NameOf(icalproperty* property) {
    const icalproperty_kind kind = icalproperty_isa(property);
    if (kind == ICAL_X_PROPERTY) {
        if (const char* name = icalproperty_get_x_name(property)) return name;
    }
    // libical finds a kind's name by a walk of its table: each is looked
    // up once.
    static std::vector<const char*> names;
    const size_t index = size_t(kind);
    if (index >= names.size()) names.resize(index + 1, nullptr);
    if (names[index] == nullptr) {
        const char* name = icalproperty_kind_to_string(kind);
        names[index] = name != nullptr ? name : "";
    }
    return names[index];
}

}  // namespace

ItemRecord ItemReader::Read() {
    MatchLines();
    event_ = icalcomponent_isa(item_) == ICAL_VEVENT_COMPONENT;
    occurrence_ = icalcomponent_get_first_property(item_, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    record_.kind = event_ ? ItemKind::Appointment : ItemKind::Task;
    RefuseUnreadableValues();
    for (const auto& entry : propertyLines_) ReadProperty(entry.first);
    if (event_) ReadEnd();
    ReadInnerComponents();
    ReadRule();
    KeepSeriesOnlyFields();
    record_.Text(TextField::Categories) = JoinedCategories();
    if (record_.uid.empty()) record_.uid = kernel::ToUtf16(ContentUid(item_));
    return std::move(record_);
}

// Pairs libical's properties with the file's lines. libical keeps them in
// file order, one for each line, but splits a line of several values
// (EXDATE:a,b) into one property each, and puts an X-LIC-ERROR where a
// line did not parse.
void ItemReader::MatchLines() {
    size_t next = 0;
    for (icalproperty* property = icalcomponent_get_first_property(item_, ICAL_ANY_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(item_, ICAL_ANY_PROPERTY)) {
        const std::string_view name = NameOf(property);
        int line = lines_.begin;
        if (next < lines_.properties.size() &&
            (EqualsIgnoringCase(name, lines_.properties[next].first) ||
             icalproperty_isa(property) == ICAL_XLICERROR_PROPERTY)) {
            line = lines_.properties[next++].second;
        } else if (next > 0) {
            line = lines_.properties[next - 1].second;
        }
        propertyLines_.emplace_back(property, line);
    }
}

// The values libical could not read (its X-LIC-ERRORs), before anything is
// read: an item with one is not stored. An unknown property is only passed
// over, and an empty value read as empty.
void ItemReader::RefuseUnreadableValues() {
    for (const auto& [property, line] : propertyLines_) {
        if (icalproperty_isa(property) != ICAL_XLICERROR_PROPERTY) continue;
        const std::string message = TextOf(property);
        icalparameter* type = icalproperty_get_first_parameter(property, ICAL_XLICERRORTYPE_PARAMETER);
        const bool unknownName = type != nullptr &&
                                 icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR &&
                                 message.find("property name") != std::string::npos;
        const int at = line;  // clang 14 cannot capture a structured binding
        const auto own = std::find_if(lines_.properties.begin(), lines_.properties.end(),
                                      [at](const auto& entry) { return entry.second == at; });
        const std::string name = own != lines_.properties.end() ? own->first : "a property";
        if (unknownName) {
            notes_.Add(line, "unknown property " + name + " is not kept");
            continue;
        }
        if (message.rfind("No value for", 0) == 0) continue;  // "SUMMARY:", as some programs write: empty
        throw InputError(line, "the value of " + name + " cannot be read (" + message + ")");
    }
}

// A property into its field, or kept as written; those read with others
// (the rule and its exceptions, the categories, a DURATION) are gathered.
void ItemReader::ReadProperty(icalproperty* property) {
    switch (icalproperty_isa(property)) {
    case ICAL_SUMMARY_PROPERTY:
        record_.Text(TextField::Subject) = Wide(icalproperty_get_summary(property));
        break;
    case ICAL_DESCRIPTION_PROPERTY:
        if (event_) {
            record_.Text(TextField::Body) = Wide(icalproperty_get_description(property));
        } else {
            Keep(property, "DESCRIPTION of a task is not kept (the store has no field for it)");
        }
        break;
    case ICAL_RECURRENCEID_PROPERTY:  // only events come here with one
        ReadRecurrenceId(property);
        break;
    case ICAL_LOCATION_PROPERTY:
        if (event_) {
            record_.Text(TextField::Location) = Wide(icalproperty_get_location(property));
        } else {
            Keep(property, "LOCATION of a task is not kept (the store has none)");
        }
        break;
    case ICAL_CATEGORIES_PROPERTY: {
        const char* text = icalproperty_get_categories(property);
        if (text != nullptr && *text != 0) categories_.emplace_back(text);
        break;
    }
    case ICAL_UID_PROPERTY:
        record_.uid = Wide(icalproperty_get_uid(property));
        break;
    case ICAL_DTSTART_PROPERTY:
        record_.start = TimeOf(property, "DTSTART", &startZone_, &allDay_);
        break;
    case ICAL_DTEND_PROPERTY:
        if (event_) record_.end = TimeOf(property, "DTEND");
        break;
    case ICAL_DUE_PROPERTY:
        if (!event_) record_.due = TimeOf(property, "DUE");
        break;
    case ICAL_SEQUENCE_PROPERTY:
        Keep(property, "SEQUENCE of a changed occurrence is not kept (its series' is)");
        break;
    case ICAL_DURATION_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_CREATED_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_XLICERROR_PROPERTY:
        break;  // read below, or bookkeeping of the sender
    case ICAL_STATUS_PROPERTY:
        ReadStatus(property);
        break;
    case ICAL_COMPLETED_PROPERTY:
        record_.complete = true;
        break;
    case ICAL_PERCENTCOMPLETE_PROPERTY:
        record_.complete = record_.complete || icalproperty_get_percentcomplete(property) >= 100;
        break;
    case ICAL_RRULE_PROPERTY:
        TakeRule(property);
        break;
    case ICAL_EXDATE_PROPERTY:
        exceptions_.push_back(property);
        break;
    default: {
        const char* name = icalproperty_get_property_name(property);
        const std::string text = name != nullptr ? name : "?";
        Keep(property, text + " of a changed occurrence is not kept (the store has no field for it)");
    }
    }
}

void ItemReader::ReadRecurrenceId(icalproperty* property) {
    recurrenceId_ = TimeOf(property, "RECURRENCE-ID");
    if (icalparameter* range = icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER);
        range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
        Note(property, "a change to later occurrences too (RANGE=THISANDFUTURE) is kept for this one only");
    }
}

void ItemReader::ReadStatus(icalproperty* property) {
    const icalproperty_status status = icalproperty_get_status(property);
    if (!event_) {
        record_.complete = record_.complete || status == ICAL_STATUS_COMPLETED;
    } else if (status == ICAL_STATUS_CANCELLED) {
        // A cancelled occurrence of a series is one taken out of it.
        if (occurrence_) {
            cancelled_ = true;
        } else {
            Note(property, "STATUS:CANCELLED of an event is not kept (the store keeps it as planned)");
        }
    } else {
        Keep(property, "STATUS of a changed occurrence is not kept (its series' is)");  // TENTATIVE, CONFIRMED
    }
}

void ItemReader::TakeRule(icalproperty* property) {
    if (rule_ != nullptr) {
        Note(property, "a second RRULE is not kept (the store holds one rule)");
    } else {
        rule_ = property;
    }
}

// An event's end: its DTEND, else its DTSTART and DURATION, else its
// DTSTART, which it must have.
void ItemReader::ReadEnd() {
    if (!record_.start) throw InputError(lines_.begin, "the VEVENT that begins here has no DTSTART");
    if (!record_.end) {
        icalproperty* duration = icalcomponent_get_first_property(item_, ICAL_DURATION_PROPERTY);
        if (duration != nullptr) {
            // In days, without libical's int of seconds, which a long
            // duration overflows.
            const icaldurationtype length = icalproperty_get_duration(duration);
            const double days = double(length.weeks) * 7 + double(length.days) +
                                (double(length.hours) * 3600 + double(length.minutes) * 60 + double(length.seconds)) /
                                    86400.0;
            record_.end = com::DateOfElapsedDays(com::ElapsedDays(*record_.start) + (length.is_neg ? -days : days));
        } else {
            record_.end = allDay_ ? *record_.start + 1 : *record_.start;  // a date is one whole day
        }
    }
    if (!pimstore::IsStoreDate(*record_.end)) {
        throw InputError(lines_.begin, "the VEVENT that begins here ends " + pimstore::OutsideStoreDates());
    }
    if (com::ElapsedDays(*record_.end) < com::ElapsedDays(*record_.start)) {
        throw InputError(lines_.begin, "the VEVENT that begins here ends before it starts");
    }
}

// The components inside the item: an event's alarms, of which one may
// become its reminder; nothing else is the store's.
void ItemReader::ReadInnerComponents() {
    for (icalcomponent* inner = icalcomponent_get_first_component(item_, ICAL_ANY_COMPONENT); inner != nullptr;
         inner = icalcomponent_get_next_component(item_, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(inner) != ICAL_VALARM_COMPONENT) {
            notes_.Add(lines_.begin,
                       ComponentName(inner) + " inside a " + (event_ ? "VEVENT" : "VTODO") + " is not kept");
        } else if (event_) {
            ReadReminder(inner);
        } else {
            KeepComponent(inner, "reminders (VALARM) of a task are not kept (the store has none)");
        }
    }
}

// The first alarm shown a while before the event's start becomes its reminder.
void ItemReader::ReadReminder(icalcomponent* alarm) {
    // What the store cannot hold as its reminder is kept as it came.
    if (reminder_) {
        KeepComponent(alarm, "a second reminder (VALARM) is not kept (the store holds one)");
        return;
    }
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (trigger == nullptr) {
        KeepComponent(alarm, "a reminder (VALARM) without a TRIGGER is not kept");
        return;
    }
    const icaltriggertype when = icalproperty_get_trigger(trigger);
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    if (!icaltime_is_null_time(when.time)) {
        KeepComponent(alarm, "a reminder (VALARM) at a fixed time is not kept (the store's are before the start)");
        return;
    }
    if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END) {
        KeepComponent(alarm, "a reminder (VALARM) before the end is not kept (the store's are before the start)");
        return;
    }
    const icaldurationtype before = when.duration;
    // In minutes, without libical's int of seconds, which a long duration overflows.
    const double minutes = double(before.weeks) * 7 * 1440 + double(before.days) * 1440 + double(before.hours) * 60 +
                           double(before.minutes) + double(before.seconds) / 60;
    if (!before.is_neg && minutes > 0) {
        KeepComponent(alarm, "a reminder (VALARM) after the start is not kept (the store's are before it)");
        return;
    }
    if (minutes > pimstore::MostReminderMinutes) {
        KeepComponent(alarm, "a reminder (VALARM) more than a year before the start is not kept");
        return;
    }
    record_.reminderSet = true;
    record_.reminderMinutes = int32_t(std::lround(minutes));
    reminder_ = true;
}

// The RRULE, with its EXDATEs, as the series' pattern when the store can
// hold it; only a series that is an event has one.
void ItemReader::ReadRule() {
    if (occurrence_ && (rule_ != nullptr || !exceptions_.empty())) {
        Note(rule_ != nullptr ? rule_ : exceptions_.front(),
             "RRULE and EXDATE of a changed occurrence are not kept (its series' hold)");
        rule_ = nullptr;
        exceptions_.clear();
    }
    if (rule_ != nullptr && !event_) {
        Note(rule_, "RRULE of a task is not kept (the store's tasks do not repeat)");
        rule_ = nullptr;
    }
    if (rule_ == nullptr) {
        if (!exceptions_.empty()) Note(exceptions_.front(), "EXDATE without a rule the store holds is not kept");
        return;
    }
    const icalrecurrencetype recurrence = icalproperty_get_rrule(rule_);
    std::optional<double> until;
    if (!icaltime_is_null_time(recurrence.until)) {
        until = DeviceTime(recurrence.until, icaltime_is_utc(recurrence.until) ? nullptr : startZone_);
        if (!until) throw InputError(LineOf(rule_), "the UNTIL of RRULE is " + pimstore::OutsideStoreDates());
    }
    // How far the start's calendar day moved into the device's zone.
    const icaltimetype own = icalproperty_get_dtstart(icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY));
    const int dayShift = int(com::DayOfDate(*record_.start) - com::DayNumber(own.year, own.month, own.day));
    RuleOutcome outcome = RecurrenceOfRule(recurrence, *record_.start, until, allDay_, dayShift);
    if (!outcome.pattern) {
        Note(rule_, "a rule the store cannot hold, kept as its first occurrence: " + outcome.refused);
        return;
    }
    ReadExceptions(*outcome.pattern);
    record_.recurrence = std::move(outcome.pattern);
}

// The EXDATEs as the pattern's deleted days, in order, each once: the days
// their occurrences have on the series' own clock, as the pattern keeps them.
void ItemReader::ReadExceptions(pimstore::Recurrence& pattern) {
    pimstore::ItemRecord timed;
    timed.start = record_.start;
    if (event_ && startZone_ != nullptr && !allDay_) {
        timed.timeZone = ZoneDefinition(startZone_, icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY));
    }
    const pimstore::OccurrenceTimes times(timed);
    for (icalproperty* exception : exceptions_) {
        const auto day = TimeOf(exception, "EXDATE", nullptr);
        pattern.deletedDays.push_back(times.DayOfStart(*day));
    }
    auto& days = pattern.deletedDays;
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
}

// What a changed occurrence leaves to its series: whether the event takes
// whole days (DTSTART a date), the properties kept as written, and the
// zone its start was written in.
void ItemReader::KeepSeriesOnlyFields() {
    if (occurrence_) return;
    if (event_) record_.allDay = allDay_;
    record_.keptProperties = kernel::ToUtf16(kept_);
    if (event_ && startZone_ != nullptr && !allDay_) {
        record_.timeZone = ZoneDefinition(startZone_, icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY));
    }
}

// Every CATEGORIES' names, in order, joined by ", ".
std::u16string ItemReader::JoinedCategories() const {
    std::string joined;
    for (const std::string& list : categories_) {
        for (std::string_view part : SplitUnescaped(list, ',')) {
            std::string category(part);
            const size_t first = category.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            joined += (joined.empty() ? "" : ", ") + category.substr(first);
        }
    }
    return kernel::ToUtf16(joined);
}

int ItemReader::LineOf(icalproperty* property) const {
    for (const auto& [known, line] : propertyLines_) {
        if (known == property) return line;
    }
    return lines_.begin;
}

icaltimezone* ItemReader::ZoneOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (parameter == nullptr) return nullptr;
    const char* tzid = icalparameter_get_tzid(parameter);
    if (tzid == nullptr || *tzid == 0) return nullptr;
    if (icaltimezone* zone = ZoneNamed(calendar_, tzid)) return zone;
    NoteUnknownZone(tzid, notes_, LineOf(property));
    return nullptr;
}

std::optional<double> ItemReader::TimeOf(icalproperty* property, const char* what, icaltimezone** zone, bool* isDate) {
    if (property == nullptr) return std::nullopt;
    icaltimezone* own = ZoneOf(property);
    const icalvalue* value = icalproperty_get_value(property);
    const icaltimetype time = value != nullptr ? icalvalue_get_datetime(value) : icaltime_null_time();
    const auto date = DeviceTime(time, own);
    if (!date) {
        throw InputError(LineOf(property), std::string(what) + " " + TextOf(property) + " is " +
                                               pimstore::OutsideStoreDates());
    }
    if (zone != nullptr) *zone = own;
    if (isDate != nullptr) *isDate = time.is_date;
    return date;
}

void ItemReader::Keep(icalproperty* property, const std::string& note) {
    if (occurrence_) {
        Note(property, note);
        return;
    }
    char* text = icalproperty_as_ical_string_r(property);
    if (text == nullptr) return;
    std::optional<std::string> asWritten;
    if (icalproperty_isa(property) == ICAL_X_PROPERTY) {
        if (const auto value = lines_.extensionValues.find(LineOf(property)); value != lines_.extensionValues.end()) {
            asWritten = WithValueAsWritten(text, value->second);
        }
    }
    kept_ += asWritten ? *asWritten : std::string(text);
    icalmemory_free_buffer(text);
}

void ItemReader::KeepComponent(icalcomponent* component, const std::string& note) {
    if (occurrence_) {
        notes_.Add(lines_.begin, note);
        return;
    }
    char* text = icalcomponent_as_ical_string_r(component);
    if (text != nullptr) kept_ += text;
    icalmemory_free_buffer(text);
}

}  // namespace ppc::pim
