#include "calendar_reader.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "com/automation_date.h"
#include "content_lines.h"
#include "kernel/unicode_text.h"
#include "pimstore/occurrences.h"
#include "pimstore/recurrence.h"
#include "recurrence_rule.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// libical's texts, which are NULL when a property has no value.
std::u16string Wide(const char* text) { return text != nullptr ? kernel::ToUtf16(text) : std::u16string(); }

// A component's name for the notes; libical names no component of its own
// making (BEGIN:FOO, or a BEGIN line it could not read).
std::string ComponentName(icalcomponent* component) {
    const char* name = icalcomponent_kind_to_string(icalcomponent_isa(component));
    return name != nullptr ? name : "a component of an unknown kind";
}

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Where each item component and its own properties stand in the file, in
// the order libical keeps them.
struct ItemLines {
    int begin = 0;
    std::vector<std::pair<std::string, int>> properties;  // name, line
};

// Checks the nesting of BEGIN and END and notes the lines of each VEVENT's
// and VTODO's own properties (not those of its VALARMs).
std::vector<ItemLines> CheckStructure(const std::vector<ContentLine>& lines) {
    std::vector<ItemLines> items;
    std::vector<std::pair<std::string, int>> open;  // component, its BEGIN line
    for (const ContentLine& line : lines) {
        if (open.empty() && !(line.name == "BEGIN" && EqualsIgnoringCase(line.value, "VCALENDAR"))) {
            throw InputError(line.line, items.empty() && line.line == lines.front().line
                                            ? "not an iCalendar file: it must begin with BEGIN:VCALENDAR"
                                            : line.name + " outside a VCALENDAR");
        }
        if (line.name == "BEGIN") {
            const std::string component = UpperAscii(line.value);
            if (component.empty()) throw InputError(line.line, "BEGIN names no component");
            if (open.size() == 1 && (component == "VEVENT" || component == "VTODO")) items.push_back({line.line, {}});
            open.emplace_back(component, line.line);
        } else if (line.name == "END") {
            if (UpperAscii(line.value) != open.back().first) {
                throw InputError(line.line, "END:" + line.value + " closes the " + open.back().first +
                                                " that begins on line " + std::to_string(open.back().second));
            }
            open.pop_back();
        } else if (open.size() == 2 && (open.back().first == "VEVENT" || open.back().first == "VTODO")) {
            items.back().properties.emplace_back(line.name, line.line);
        }
    }
    if (!open.empty()) {
        throw InputError(open.back().second, "the " + open.back().first + " that begins here has no END");
    }
    return items;
}

// The device's time (the host's local time) of an iCalendar time: dates as
// midnight, floating times as they stand, others through their zone.
std::optional<double> DeviceTime(icaltimetype time, icaltimezone* zone) {
    if (icaltime_is_null_time(time)) return std::nullopt;
    if (time.is_date || (zone == nullptr && !icaltime_is_utc(time))) {
        if (!com::IsValidDate(time.year, time.month, time.day) || time.year < 100 || time.year > 9999) return std::nullopt;
        return com::AutomationDate(time.year, time.month, time.day, time.is_date ? 0 : time.hour,
                                   time.is_date ? 0 : time.minute, time.is_date ? 0 : time.second);
    }
    if (time.year < 100 || time.year > 9999) return std::nullopt;
    const time_t instant = icaltime_as_timet_with_zone(time, zone != nullptr ? zone : icaltimezone_get_utc_timezone());
    struct tm local {};
    if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
    const int year = local.tm_year + 1900;
    if (year < 100 || year > 9999) return std::nullopt;
    return com::AutomationDate(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

class ItemReader {
public:
    ItemReader(icalcomponent* calendar, icalcomponent* item, const ItemLines& lines, ReadFile& file)
        : calendar_(calendar), item_(item), lines_(lines), file_(file) {}

    // The item; for one changed occurrence of a series (RECURRENCE-ID), what
    // the occurrence is.
    pimstore::ItemRecord Read();
    // The start of the occurrence it changes, in the device's time, when it
    // is a changed occurrence; and whether that occurrence was cancelled.
    std::optional<double> RecurrenceId() const { return recurrenceId_; }
    bool Cancelled() const { return cancelled_; }

private:
    std::optional<double> recurrenceId_;
    bool cancelled_ = false;
    void ReadReminder(icalcomponent* alarm, pimstore::ItemRecord& record, bool& found);
    icalcomponent* calendar_;
    icalcomponent* item_;
    const ItemLines& lines_;
    ReadFile& file_;
    std::vector<std::pair<icalproperty*, int>> propertyLines_;

    int LineOf(icalproperty* property) const {
        for (const auto& [known, line] : propertyLines_) {
            if (known == property) return line;
        }
        return lines_.begin;
    }
    void MatchLines();
    icaltimezone* ZoneOf(icalproperty* property);
    std::optional<double> TimeOf(icalproperty* property, const char* what, icaltimezone** zone = nullptr,
                                 bool* isDate = nullptr);
    std::string TextOf(icalproperty* property) const {
        const char* text = icalproperty_get_value_as_string(property);
        return text != nullptr ? text : "";
    }
    void Note(icalproperty* property, const std::string& message) { file_.notes.Add(LineOf(property), message); }
};

// Pairs libical's properties with the file's lines. libical keeps them in
// file order, one for each line, but splits a line of several values
// (EXDATE:a,b) into one property each, and puts an X-LIC-ERROR where a
// line did not parse.
void ItemReader::MatchLines() {
    size_t next = 0;
    for (icalproperty* property = icalcomponent_get_first_property(item_, ICAL_ANY_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(item_, ICAL_ANY_PROPERTY)) {
        const char* name = icalproperty_get_property_name(property);
        const std::string upper = UpperAscii(name != nullptr ? name : "");
        int line = lines_.begin;
        if (next < lines_.properties.size() &&
            (upper == lines_.properties[next].first || icalproperty_isa(property) == ICAL_XLICERROR_PROPERTY)) {
            line = lines_.properties[next++].second;
        } else if (next > 0) {
            line = lines_.properties[next - 1].second;
        }
        propertyLines_.emplace_back(property, line);
    }
}

icaltimezone* ItemReader::ZoneOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (parameter == nullptr) return nullptr;
    const char* tzid = icalparameter_get_tzid(parameter);
    if (tzid == nullptr || *tzid == 0) return nullptr;
    if (icaltimezone* zone = icalcomponent_get_timezone(calendar_, tzid)) return zone;
    // Zones named as in the tz database ("Europe/Berlin"), as many
    // calendars write them without a VTIMEZONE; "/" before them as some do.
    std::string name = tzid;
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str())) return zone;
    throw InputError(LineOf(property), std::string("unknown time zone \"") + tzid +
                                           "\": the file has no VTIMEZONE for it and it is not a zone of the tz database");
}

std::optional<double> ItemReader::TimeOf(icalproperty* property, const char* what, icaltimezone** zone, bool* isDate) {
    if (property == nullptr) return std::nullopt;
    icaltimezone* own = ZoneOf(property);
    const icalvalue* value = icalproperty_get_value(property);
    const icaltimetype time = value != nullptr ? icalvalue_get_datetime(value) : icaltime_null_time();
    const auto date = DeviceTime(time, own);
    if (!date) {
        throw InputError(LineOf(property), std::string(what) + " " + TextOf(property) +
                                               " is beyond the store's dates (years 100 to 9999)");
    }
    if (zone != nullptr) *zone = own;
    if (isDate != nullptr) *isDate = time.is_date;
    return date;
}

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

// The first alarm shown a while before the event's start becomes its reminder.
void ItemReader::ReadReminder(icalcomponent* alarm, ItemRecord& record, bool& found) {
    if (found) {
        file_.notes.Add(lines_.begin, "a second reminder (VALARM) is not kept (the store holds one)");
        return;
    }
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (trigger == nullptr) {
        file_.notes.Add(lines_.begin, "a reminder (VALARM) without a TRIGGER is not kept");
        return;
    }
    const icaltriggertype when = icalproperty_get_trigger(trigger);
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    if (!icaltime_is_null_time(when.time)) {
        file_.notes.Add(lines_.begin, "a reminder (VALARM) at a fixed time is not kept (the store's are before the start)");
        return;
    }
    if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END) {
        file_.notes.Add(lines_.begin, "a reminder (VALARM) before the end is not kept (the store's are before the start)");
        return;
    }
    const icaldurationtype before = when.duration;
    // In minutes, without libical's int of seconds, which a long duration overflows.
    const double minutes = double(before.weeks) * 7 * 1440 + double(before.days) * 1440 + double(before.hours) * 60 +
                           double(before.minutes) + double(before.seconds) / 60;
    if (!before.is_neg && minutes > 0) {
        file_.notes.Add(lines_.begin, "a reminder (VALARM) after the start is not kept (the store's are before it)");
        return;
    }
    if (minutes > pimstore::MostReminderMinutes) {
        file_.notes.Add(lines_.begin, "a reminder (VALARM) more than a year before the start is not kept");
        return;
    }
    record.reminderSet = true;
    record.reminderMinutes = int32_t(std::lround(minutes));
    found = true;
}

ItemRecord ItemReader::Read() {
    MatchLines();
    const bool event = icalcomponent_isa(item_) == ICAL_VEVENT_COMPONENT;
    const bool occurrence = icalcomponent_get_first_property(item_, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    ItemRecord record;
    record.kind = event ? ItemKind::Appointment : ItemKind::Task;
    const char* kind = event ? "VEVENT" : "VTODO";
    // Faults first: nothing of a file with one is stored.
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
            file_.notes.Add(line, "unknown property " + name + " is not kept");
            continue;
        }
        if (message.rfind("No value for", 0) == 0) continue;  // "SUMMARY:", as some programs write: empty
        throw InputError(line, "the value of " + name + " cannot be read (" + message + ")");
    }
    std::vector<std::string> categories;
    icaltimezone* startZone = nullptr;
    bool allDay = false;
    std::optional<double> untilLocal;
    icalproperty* rule = nullptr;
    std::vector<icalproperty*> exceptions;
    for (const auto& [property, line] : propertyLines_) {
        switch (icalproperty_isa(property)) {
        case ICAL_SUMMARY_PROPERTY:
            record.Text(TextField::Subject) = Wide(icalproperty_get_summary(property));
            break;
        case ICAL_DESCRIPTION_PROPERTY:
            if (event) {
                record.Text(TextField::Body) = Wide(icalproperty_get_description(property));
            } else {
                Note(property, "DESCRIPTION of a task is not kept (the store has no field for it)");
            }
            break;
        case ICAL_RECURRENCEID_PROPERTY:  // only events come here with one
            recurrenceId_ = TimeOf(property, "RECURRENCE-ID");
            if (icalparameter* range = icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER);
                range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
                Note(property, "a change to later occurrences too (RANGE=THISANDFUTURE) is kept for this one only");
            }
            break;
        case ICAL_LOCATION_PROPERTY:
            if (event) {
                record.Text(TextField::Location) = Wide(icalproperty_get_location(property));
            } else {
                Note(property, "LOCATION of a task is not kept (the store has none)");
            }
            break;
        case ICAL_CATEGORIES_PROPERTY: {
            const char* text = icalproperty_get_categories(property);
            if (text != nullptr && *text != 0) categories.emplace_back(text);
            break;
        }
        case ICAL_UID_PROPERTY:
            record.uid = Wide(icalproperty_get_uid(property));
            break;
        case ICAL_DTSTART_PROPERTY:
            record.start = TimeOf(property, "DTSTART", &startZone, &allDay);
            break;
        case ICAL_DTEND_PROPERTY:
            if (event) record.end = TimeOf(property, "DTEND");
            break;
        case ICAL_DUE_PROPERTY:
            if (!event) record.due = TimeOf(property, "DUE");
            break;
        case ICAL_DURATION_PROPERTY:
        case ICAL_DTSTAMP_PROPERTY:
        case ICAL_CREATED_PROPERTY:
        case ICAL_LASTMODIFIED_PROPERTY:
        case ICAL_SEQUENCE_PROPERTY:
        case ICAL_XLICERROR_PROPERTY:
            break;  // read below, or bookkeeping of the sender
        case ICAL_STATUS_PROPERTY:
            if (!event) {
                record.complete = record.complete || icalproperty_get_status(property) == ICAL_STATUS_COMPLETED;
            } else if (icalproperty_get_status(property) == ICAL_STATUS_CANCELLED) {
                // A cancelled occurrence of a series is one taken out of it.
                if (occurrence) {
                    cancelled_ = true;
                } else {
                    Note(property, "STATUS:CANCELLED of an event is not kept (the store keeps it as planned)");
                }
            }
            break;
        case ICAL_COMPLETED_PROPERTY:
            record.complete = true;
            break;
        case ICAL_PERCENTCOMPLETE_PROPERTY:
            record.complete = record.complete || icalproperty_get_percentcomplete(property) >= 100;
            break;
        case ICAL_RRULE_PROPERTY:
            if (rule != nullptr) {
                Note(property, "a second RRULE is not kept (the store holds one rule)");
            } else {
                rule = property;
            }
            break;
        case ICAL_EXDATE_PROPERTY:
            exceptions.push_back(property);
            break;
        default: {
            const char* name = icalproperty_get_property_name(property);
            const std::string text = name != nullptr ? name : "?";
            Note(property, text + " is not kept (the store has no field for it)");
        }
        }
    }
    if (!record.start && event) throw InputError(lines_.begin, "the VEVENT that begins here has no DTSTART");
    if (event) {
        if (!record.end) {
            icalproperty* duration = icalcomponent_get_first_property(item_, ICAL_DURATION_PROPERTY);
            if (duration != nullptr) {
                // In days, without libical's int of seconds, which a long
                // duration overflows.
                const icaldurationtype length = icalproperty_get_duration(duration);
                const double days = double(length.weeks) * 7 + double(length.days) +
                                    (double(length.hours) * 3600 + double(length.minutes) * 60 + double(length.seconds)) /
                                        86400.0;
                record.end = *record.start + (length.is_neg ? -days : days);
            } else {
                record.end = allDay ? *record.start + 1 : *record.start;  // a date is one whole day
            }
        }
        if (*record.end < *record.start) {
            throw InputError(lines_.begin, "the VEVENT that begins here ends before it starts");
        }
        if (*record.end > com::LatestDate) {
            throw InputError(lines_.begin, "the VEVENT that begins here ends beyond the store's dates (years 100 to 9999)");
        }
    }
    bool reminder = false;
    for (icalcomponent* inner = icalcomponent_get_first_component(item_, ICAL_ANY_COMPONENT); inner != nullptr;
         inner = icalcomponent_get_next_component(item_, ICAL_ANY_COMPONENT)) {
        const bool alarm = icalcomponent_isa(inner) == ICAL_VALARM_COMPONENT;
        if (alarm && event) {
            ReadReminder(inner, record, reminder);
            continue;
        }
        file_.notes.Add(lines_.begin, alarm ? "reminders (VALARM) of a task are not kept (the store has none)"
                                            : ComponentName(inner) +
                                                  " inside a " + kind + " is not kept");
    }
    if (occurrence && (rule != nullptr || !exceptions.empty())) {
        Note(rule != nullptr ? rule : exceptions.front(),
             "RRULE and EXDATE of a changed occurrence are not kept (its series' hold)");
        rule = nullptr;
        exceptions.clear();
    }
    if (rule != nullptr && !event) {
        Note(rule, "RRULE of a task is not kept (the store's tasks do not repeat)");
        rule = nullptr;
    }
    if (rule != nullptr) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        std::optional<double> until;
        if (!icaltime_is_null_time(recurrence.until)) {
            until = DeviceTime(recurrence.until, icaltime_is_utc(recurrence.until) ? nullptr : startZone);
            if (!until) throw InputError(LineOf(rule), "the UNTIL of RRULE is beyond the store's dates");
        }
        // How far the start's calendar day moved into the device's zone.
        const icaltimetype own = icalproperty_get_dtstart(icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY));
        const int dayShift = int(com::DayOfDate(*record.start) - com::DayNumber(own.year, own.month, own.day));
        RuleOutcome outcome = RecurrenceOfRule(recurrence, *record.start, until, allDay, dayShift);
        if (outcome.pattern) {
            for (icalproperty* exception : exceptions) {
                const auto day = TimeOf(exception, "EXDATE", nullptr);
                outcome.pattern->deletedDays.push_back(com::DayOfDate(*day));
            }
            auto& days = outcome.pattern->deletedDays;
            std::sort(days.begin(), days.end());
            days.erase(std::unique(days.begin(), days.end()), days.end());
            record.recurrence = std::move(outcome.pattern);
        } else {
            Note(rule, "a rule the store cannot hold, kept as its first occurrence: " + outcome.refused);
        }
    } else if (!exceptions.empty()) {
        Note(exceptions.front(), "EXDATE without a rule the store holds is not kept");
    }
    std::string joined;
    for (const std::string& list : categories) {
        for (std::string_view part : SplitUnescaped(list, ',')) {
            std::string category(part);
            const size_t first = category.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            joined += (joined.empty() ? "" : ", ") + category.substr(first);
        }
    }
    record.Text(TextField::Categories) = kernel::ToUtf16(joined);
    if (record.uid.empty()) record.uid = kernel::ToUtf16(ContentUid(item_));
    return record;
}

// A changed or cancelled occurrence, kept until its series has been read.
struct ChangedOccurrence {
    ItemRecord record;
    double recurrenceId;
    bool cancelled;
    int line;
};

// Makes each changed occurrence an exception (or, cancelled, a deleted
// occurrence) of its series in the file, found by its UID.
void ApplyChangedOccurrences(std::vector<ChangedOccurrence>& changes, ReadFile& file) {
    for (ChangedOccurrence& change : changes) {
        auto series = std::find_if(file.items.begin(), file.items.end(), [&](const ReadItem& item) {
            return item.record.kind == ItemKind::Appointment && item.record.uid == change.record.uid;
        });
        if (series == file.items.end()) {
            file.notes.Add(change.line, "a changed occurrence (RECURRENCE-ID) whose series is not in the file is not kept");
            continue;
        }
        ItemRecord& master = series->record;
        const int64_t day = com::DayOfDate(change.recurrenceId);
        if (!master.recurrence || !master.start) {
            file.notes.Add(change.line, "a changed occurrence of an event kept without its rule is not kept");
            continue;
        }
        pimstore::Recurrence& pattern = *master.recurrence;
        auto& deleted = pattern.deletedDays;
        if (std::binary_search(deleted.begin(), deleted.end(), day) ||
            !pimstore::PatternOccurrenceOn(pattern, *master.start, day)) {
            file.notes.Add(change.line, "a changed occurrence on a day its series does not have is not kept");
            continue;
        }
        std::erase_if(pattern.exceptions,
                      [&](const pimstore::OccurrenceException& exception) { return exception.originalDay == day; });
        if (change.cancelled) {
            deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), day), day);
            continue;
        }
        const std::u16string& categories = change.record.Text(TextField::Categories);
        if (!categories.empty() && categories != master.Text(TextField::Categories)) {
            file.notes.Add(change.line, "CATEGORIES of a changed occurrence are not kept (its series' hold)");
        }
        if (auto exception = pimstore::ExceptionOf(master, day, change.record)) {
            const auto at = std::find_if(pattern.exceptions.begin(), pattern.exceptions.end(),
                                         [&](const pimstore::OccurrenceException& kept) { return kept.originalDay > day; });
            pattern.exceptions.insert(at, std::move(*exception));
        }
    }
}

}  // namespace

bool LooksLikeCalendar(std::string_view fileBytes) {
    const auto text = TextOfFileBytes(fileBytes.substr(0, 4096));
    if (!text) return false;
    const size_t start = text->find_first_not_of(" \t\r\n");
    return start != std::string::npos && UpperAscii(text->substr(start, 15)) == "BEGIN:VCALENDAR";
}

ReadFile ReadCalendar(std::string_view fileBytes) {
    const auto text = TextOfFileBytes(fileBytes);
    if (!text) throw InputError(1, "the file begins as UTF-16 but does not decode as it");
    if (const auto bad = InvalidUtf8At(*text)) {
        const int line = 1 + int(std::count(text->begin(), text->begin() + long(*bad), '\n'));
        throw InputError(line, "the text is not valid UTF-8, as iCalendar files must be");
    }
    if (text->find('\0') != std::string::npos) {
        const int line = 1 + int(std::count(text->begin(), text->begin() + long(text->find('\0')), '\n'));
        throw InputError(line, "the text holds a NUL character, which the store cannot keep");
    }
    const std::vector<ContentLine> lines = ReadContentLines(*text, false);
    if (lines.empty()) throw InputError(1, "the file is empty: it holds no VCALENDAR");
    const std::vector<ItemLines> itemLines = CheckStructure(lines);

    // A value of the wrong kind is a refusal of the file, never an abort.
    icalerror_set_errors_are_fatal(0);
    ReadFile file;
    Component root(icalparser_parse_string(text->c_str()));
    if (!root) throw InputError(1, "libical cannot read the file");
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else {
        for (icalcomponent* each = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             each != nullptr; each = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
            calendars.push_back(each);
        }
    }
    size_t index = 0;
    std::vector<ChangedOccurrence> changes;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); item != nullptr;
             item = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(item);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
                if (kind != ICAL_VTIMEZONE_COMPONENT) {
                    file.notes.Add(lines.front().line, ComponentName(item) +
                                                           " is not kept (the store has appointments and tasks)");
                }
                continue;
            }
            if (index >= itemLines.size()) throw InputError(1, "libical found more items than the file holds");
            const ItemLines& where = itemLines[index++];
            if (kind == ICAL_VTODO_COMPONENT && icalcomponent_get_first_property(item, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
                file.notes.Add(where.begin, "a changed occurrence of a task (RECURRENCE-ID) is not kept (the store's tasks do not repeat)");
                continue;
            }
            ItemReader reader(calendar, item, where, file);
            ItemRecord record = reader.Read();
            if (const auto recurrenceId = reader.RecurrenceId()) {
                changes.push_back({std::move(record), *recurrenceId, reader.Cancelled(), where.begin});
            } else {
                file.items.push_back({std::move(record), where.begin});
            }
        }
    }
    // A series may come after its changed occurrences.
    ApplyChangedOccurrences(changes, file);
    return file;
}

}  // namespace ppc::pim
