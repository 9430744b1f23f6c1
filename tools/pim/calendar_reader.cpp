#include "calendar_reader.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <map>
#include <set>

#include "com/automation_date.h"
#include "content_lines.h"
#include "read_limits.h"
#include "kernel/unicode_text.h"
#include "pimstore/occurrences.h"
#include "pimstore/recurrence.h"
#include "pimstore/store_dates.h"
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

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};

// Unfolded content lines, each ended by "\n" (which no line holds), as
// they are kept for libical.
struct HeldLines {
    std::string text;
    // False once they are more than the largest item.
    bool Add(std::string_view line) {
        text += line;
        text += '\n';
        return text.size() <= kLargestItem;
    }
};

InputError TooLarge(int line, const std::string& what) {
    return InputError(line, what + " is larger than the " + SizeText(kLargestItem) + " pim import reads of one");
}

// What is held until the end of the file (every calendar's time zones; the
// changed occurrences and their series) is bounded as one item is.
InputError TooMuchHeld(int line, const std::string& what) {
    return InputError(line, what + " are more than the " + SizeText(kLargestItem) +
                                " pim import holds of them until the end of the file");
}
constexpr const char* kChangesHeld =
    "the changed occurrences (RECURRENCE-ID) and their series, to the one that begins here,";

// libical's component of lines that hold one whole component (or calendar):
// they are handed over one at a time, unfolded, since its reading of a
// string looks for the end of a line again for every 80 bytes of it, which
// took minutes for a line of 40 MB.
Component ParseLines(HeldLines& lines) {
    const std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
    Component component;
    size_t at = 0;
    while (at < lines.text.size()) {
        const size_t end = lines.text.find('\n', at);
        lines.text[end] = '\0';
        if (icalcomponent* done = icalparser_add_line(parser.get(), lines.text.data() + at)) {
            if (component) {
                icalcomponent_free(done);  // not for balanced lines, as the nesting checked them
            } else {
                component.reset(done);
            }
        }
        at = end + 1;
    }
    lines.text.clear();
    return component;
}

// Where an item component and its own properties stand in the file, in
// the order libical keeps them.
struct ItemLines {
    int begin = 0;
    std::vector<std::pair<std::string, int>> properties;  // name, line
};

// Follows the nesting of BEGIN and END over the content lines, as both
// readings of the file do. Strict, a fault in it refuses the file; else the
// fault is handed on, blamed on the component open inside the VCALENDAR (an
// item, whose own fault it is) or on its line alone, and the nesting mends
// itself the same way in both readings: an END that closes the wrong
// component closes the one it names if one is open, else the innermost
// (never the VCALENDAR), and the file's end closes what is open.
class Nesting {
public:
    // The component a BEGIN opened, with its line.
    struct Open {
        std::string component;
        int line;
    };
    // `item` is the component open inside the VCALENDAR, or null for a line
    // outside any.
    using FaultHandler = std::function<void(const InputError& fault, const Open* item)>;

    Nesting(bool strict, FaultHandler fault) : strict_(strict), fault_(std::move(fault)) {}

    void Take(const ContentLine& line) {
        if (!started_) {
            started_ = true;
            firstLine_ = line.line;
        }
        closed_.reset();
        if (open_.empty() && !(line.name == "BEGIN" && EqualsIgnoringCase(line.value, "VCALENDAR"))) {
            throw InputError(line.line, line.line == firstLine_ ? "not an iCalendar file: it must begin with BEGIN:VCALENDAR"
                                                                : line.name + " outside a VCALENDAR");
        }
        if (line.name == "BEGIN") {
            std::string component = UpperAscii(line.value);
            if (component.empty()) return Fault(InputError(line.line, "BEGIN names no component"));
            if (open_.size() >= kDeepestNesting) {
                throw InputError(line.line, "components nested more than " + std::to_string(kDeepestNesting) +
                                                " deep (in the " + open_.back().component + " on line " +
                                                std::to_string(open_.back().line) + ")");
            }
            open_.push_back({std::move(component), line.line});
        } else if (line.name == "END") {
            const std::string component = UpperAscii(line.value);
            if (component != open_.back().component) {
                Fault(InputError(line.line, "END:" + line.value + " closes the " + open_.back().component +
                                                " that begins on line " + std::to_string(open_.back().line)));
                const auto named = std::find_if(open_.rbegin(), open_.rend(),
                                                [&](const Open& open) { return open.component == component; });
                if (named != open_.rend()) {
                    open_.erase(named.base(), open_.end());
                } else if (open_.size() == 1) {
                    return;  // an END of nothing inside the VCALENDAR alone: passed over
                }  // else the END of a misnamed one: it closes the innermost

            }
            closed_ = std::move(open_.back());
            open_.pop_back();
        }
    }
    // A fault of the line being read, blamed as the nesting's own are.
    void Fault(const InputError& fault) {
        if (strict_) throw fault;
        fault_(fault, OpenAt(2));
    }
    // At the end of the file; the line of the VCALENDAR when the file ends
    // inside it (cut short), whose items that ended are kept.
    std::optional<int> Finish() {
        if (!started_) throw InputError(1, "the file is empty: it holds no VCALENDAR");
        if (open_.empty()) return std::nullopt;
        if (strict_ || open_.size() >= 2) {
            Fault(InputError(open_.back().line, "the " + open_.back().component + " that begins here has no END"));
        }
        const int calendar = open_.front().line;
        open_.clear();
        return calendar;
    }
    // How many components are open after the line: 1 inside a VCALENDAR, 2
    // inside one of its components.
    size_t Depth() const { return open_.size(); }
    const Open& Innermost() const { return open_.back(); }
    // The component open at `depth` (1 is the VCALENDAR), if one is.
    const Open* OpenAt(size_t depth) const { return depth >= 1 && depth <= open_.size() ? &open_[depth - 1] : nullptr; }
    // The component the line ended, if it was an END.
    const std::optional<Open>& Closed() const { return closed_; }
    int FirstLine() const { return firstLine_; }

private:
    std::vector<Open> open_;
    std::optional<Open> closed_;
    bool started_ = false;
    int firstLine_ = 0;
    bool strict_;
    FaultHandler fault_;
};

bool IsItem(std::string_view component) { return component == "VEVENT" || component == "VTODO"; }

// libical expands a time zone's rules into every change of offset from
// their DTSTART up to the times it converts: an hourly rule from 1601 took
// 21 seconds and a minutely one did not end. Zones change their offset once
// a year, so a rule must repeat yearly and change it at most a dozen times
// a year.
constexpr long kMostOffsetChangesInAYear = 12;

void CheckZoneRules(const std::vector<std::pair<std::string, int>>& rules, const std::string& zone) {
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

// What a first reading of the file's lines finds before any item is read:
// its nesting checked, each calendar's time zones (a VTIMEZONE may follow
// the events that name it), the UIDs of series that have changed
// occurrences in the file (which may come before their series), and the
// faults of items and lines, which the second reading passes over.
struct CalendarOutline {
    std::vector<HeldLines> zones;  // each calendar's VTIMEZONEs
    std::set<std::string> changedSeries;
    size_t zoneBytes = 0, seriesBytes = 0;  // held in them
    // The first fault of each faulty component, by the line it begins on,
    // and of each line outside any, by its own: with the component's name,
    // empty for a line.
    std::map<int, std::pair<InputError, std::string>> faults;
    std::set<int> passedLines;  // read as content lines, but taken out for a fault
};

CalendarOutline Outline(TextSource& source, bool strict) {
    CalendarOutline outline;
    Nesting nesting(strict, [&](const InputError& fault, const Nesting::Open* item) {
        if (item != nullptr) {
            outline.faults.try_emplace(item->line, fault, item->component);
        } else {
            outline.faults.try_emplace(fault.line, fault, std::string());
        }
    });
    std::string uid;
    bool changesOccurrence = false;
    // The VTIMEZONE being read: its lines, kept once it ended without a
    // fault; its TZID and the RRULEs of its STANDARD and DAYLIGHT with their
    // lines, checked when it ends (the TZID may follow).
    HeldLines zoneLines;
    std::string zone;
    std::vector<std::pair<std::string, int>> zoneRules;
    auto each = [&](ContentLine& line, std::string_view unfolded) {
        if (InvalidUtf8At(unfolded)) {
            outline.passedLines.insert(line.line);
            return nesting.Fault(InputError(line.line, "the text is not valid UTF-8, as iCalendar files must be"));
        }
        if (unfolded.find('\0') != std::string_view::npos) {
            outline.passedLines.insert(line.line);
            return nesting.Fault(InputError(line.line, "the text holds a NUL character, which the store cannot keep"));
        }
        nesting.Take(line);
        if (line.name == "BEGIN" && nesting.Depth() == 1) outline.zones.emplace_back();
        if (line.name == "BEGIN" && nesting.Depth() == 2) {
            uid.clear();
            changesOccurrence = false;
            zoneLines.text.clear();
            zone.clear();
            zoneRules.clear();
        }
        const Nesting::Open* outer = nesting.OpenAt(2);
        const auto& closed = nesting.Closed();
        if ((outer != nullptr && outer->component == "VTIMEZONE") ||
            (closed && nesting.Depth() == 1 && closed->component == "VTIMEZONE")) {
            zoneLines.Add(unfolded);
            outline.zoneBytes += unfolded.size() + 1;
            if (outline.zoneBytes > kLargestItem) {
                throw TooMuchHeld(outer != nullptr ? outer->line : closed->line,
                                  "the time zones of the file, to the one that begins here,");
            }
        }
        if (outer != nullptr && outer->component == "VTIMEZONE") {
            if (nesting.Depth() == 2 && line.name == "TZID") zone = line.value;
            if (nesting.Depth() == 3 && line.name == "RRULE") zoneRules.emplace_back(line.value, line.line);
        }
        if (nesting.Depth() == 2 && nesting.Innermost().component == "VEVENT") {
            if (line.name == "UID") uid = Unescape(line.value);
            if (line.name == "RECURRENCE-ID") changesOccurrence = true;
        }
        if (closed && nesting.Depth() == 1) {
            if (closed->component == "VTIMEZONE") {
                CheckZoneRules(zoneRules, zone);
                // A faulty zone is left out: the times in it are read as
                // those of an unknown zone.
                if (!outline.faults.contains(closed->line)) outline.zones.back().text += zoneLines.text;
                zoneLines.text.clear();
            }
            if (closed->component == "VEVENT" && changesOccurrence && outline.changedSeries.insert(uid).second) {
                outline.seriesBytes += uid.size() + sizeof(std::string);
                if (outline.seriesBytes > kLargestItem) throw TooMuchHeld(closed->line, kChangesHeld);
            }
        }
    };
    ForEachContentLine(source, false, each, [&](const InputError& fault) { nesting.Fault(fault); });
    nesting.Finish();
    return outline;
}

// A calendar time as an automation date, or nothing beyond the calendar.
std::optional<double> DateOfCivil(int year, int month, int day, int hour, int minute, int second) {
    if (!com::IsValidDate(year, month, day)) return std::nullopt;
    return com::AutomationDate(year, month, day, hour, minute, second);
}

// The device's time (the host's local time) of an iCalendar time: dates as
// midnight, floating times as they stand, others through their zone;
// nothing for a time outside the dates the store holds there.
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

// The VTIMEZONE of the zone a start was written in, as the store keeps it
// for the export: libical's text of it, named by the TZID the start gave
// (a tz database zone's own is libical's, with a prefix of its maker).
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

class ItemReader {
public:
    ItemReader(icalcomponent* calendar, icalcomponent* item, const ItemLines& lines, ImportNotes& notes)
        : calendar_(calendar), item_(item), lines_(lines), notes_(notes) {}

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
    ImportNotes& notes_;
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
    void Note(icalproperty* property, const std::string& message) { notes_.Add(LineOf(property), message); }
    // Keeps a property the store has no field for with the item, as libical
    // writes it, to be written back; a changed occurrence keeps none (its
    // series' item holds them), which `note` then says.
    void Keep(icalproperty* property, const std::string& note) {
        if (occurrence_) {
            Note(property, note);
            return;
        }
        char* text = icalproperty_as_ical_string_r(property);
        if (text != nullptr) kept_ += text;
        icalmemory_free_buffer(text);
    }
    // The same for a component inside the item (an alarm the store cannot hold).
    void KeepComponent(icalcomponent* component, const std::string& note) {
        if (occurrence_) {
            notes_.Add(lines_.begin, note);
            return;
        }
        char* text = icalcomponent_as_ical_string_r(component);
        if (text != nullptr) kept_ += text;
        icalmemory_free_buffer(text);
    }
    bool occurrence_ = false;
    std::string kept_;  // the kept content lines, each ending in CRLF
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
    const std::string unknown = std::string("unknown time zone \"") + tzid +
                                "\": the file has no VTIMEZONE for it and it is not a zone of the tz database";
    if (notes_.Strict()) throw InputError(LineOf(property), unknown);
    Note(property, unknown + "; its times are read as floating times (the device's own)");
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
    // What the store cannot hold as its reminder is kept as it came.
    if (found) {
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
    record.reminderSet = true;
    record.reminderMinutes = int32_t(std::lround(minutes));
    found = true;
}

ItemRecord ItemReader::Read() {
    MatchLines();
    const bool event = icalcomponent_isa(item_) == ICAL_VEVENT_COMPONENT;
    const bool occurrence = icalcomponent_get_first_property(item_, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    occurrence_ = occurrence;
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
            notes_.Add(line, "unknown property " + name + " is not kept");
            continue;
        }
        if (message.rfind("No value for", 0) == 0) continue;  // "SUMMARY:", as some programs write: empty
        throw InputError(line, "the value of " + name + " cannot be read (" + message + ")");
    }
    std::vector<std::string> categories;
    icaltimezone* startZone = nullptr;
    bool allDay = false;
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
                Keep(property, "DESCRIPTION of a task is not kept (the store has no field for it)");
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
                Keep(property, "LOCATION of a task is not kept (the store has none)");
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
            if (!event) {
                record.complete = record.complete || icalproperty_get_status(property) == ICAL_STATUS_COMPLETED;
            } else if (icalproperty_get_status(property) == ICAL_STATUS_CANCELLED) {
                // A cancelled occurrence of a series is one taken out of it.
                if (occurrence) {
                    cancelled_ = true;
                } else {
                    Note(property, "STATUS:CANCELLED of an event is not kept (the store keeps it as planned)");
                }
            } else {
                Keep(property, "STATUS of a changed occurrence is not kept (its series' is)");  // TENTATIVE, CONFIRMED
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
            Keep(property, text + " of a changed occurrence is not kept (the store has no field for it)");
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
                record.end = com::DateOfElapsedDays(com::ElapsedDays(*record.start) + (length.is_neg ? -days : days));
            } else {
                record.end = allDay ? *record.start + 1 : *record.start;  // a date is one whole day
            }
        }
        if (!pimstore::IsStoreDate(*record.end)) {
            throw InputError(lines_.begin, "the VEVENT that begins here ends " + pimstore::OutsideStoreDates());
        }
        if (com::ElapsedDays(*record.end) < com::ElapsedDays(*record.start)) {
            throw InputError(lines_.begin, "the VEVENT that begins here ends before it starts");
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
        if (alarm) {
            KeepComponent(inner, "reminders (VALARM) of a task are not kept (the store has none)");
            continue;
        }
        notes_.Add(lines_.begin, alarm ? "reminders (VALARM) of a task are not kept (the store has none)"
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
            if (!until) throw InputError(LineOf(rule), "the UNTIL of RRULE is " + pimstore::OutsideStoreDates());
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
    if (event && !occurrence) record.allDay = allDay;  // DTSTART a date: whole days
    if (!occurrence) record.keptProperties = kernel::ToUtf16(kept_);
    if (event && !occurrence && startZone != nullptr && !allDay) {
        record.timeZone = ZoneDefinition(startZone, icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY));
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
// occurrence) of its series in the file, found by its UID among the series
// held back for them.
void ApplyChangedOccurrences(std::vector<ChangedOccurrence>& changes, std::vector<ReadItem>& series,
                             ImportNotes& notes) {
    for (ChangedOccurrence& change : changes) {
        auto found = std::find_if(series.begin(), series.end(), [&](const ReadItem& item) {
            return item.record.kind == ItemKind::Appointment && item.record.uid == change.record.uid;
        });
        if (found == series.end()) {
            notes.Add(change.line, "a changed occurrence (RECURRENCE-ID) whose series is not in the file is not kept");
            continue;
        }
        ItemRecord& master = found->record;
        const int64_t day = com::DayOfDate(change.recurrenceId);
        if (!master.recurrence || !master.start) {
            notes.Add(change.line, "a changed occurrence of an event kept without its rule is not kept");
            continue;
        }
        pimstore::Recurrence& pattern = *master.recurrence;
        auto& deleted = pattern.deletedDays;
        if (std::binary_search(deleted.begin(), deleted.end(), day) ||
            !pimstore::PatternOccurrenceOn(pattern, *master.start, day)) {
            notes.Add(change.line, "a changed occurrence on a day its series does not have is not kept");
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
            notes.Add(change.line, "CATEGORIES of a changed occurrence are not kept (its series' hold)");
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

void ForEachCalendarItem(std::string_view fileBytes, ImportNotes& notes, const std::function<void(ReadItem&)>& each) {
    TextOfBytes source(fileBytes);
    ForEachCalendarItem(source, notes, each);
}

void ForEachCalendarItem(TextSource& source, ImportNotes& notes, const std::function<void(ReadItem&)>& each) {
    CalendarOutline outline = Outline(source, notes.Strict());
    source.Rewind();

    // A value of the wrong kind is a refusal of the file, never an abort.
    icalerror_set_errors_are_fatal(0);
    // Each component of a calendar is read by libical on its own, as it
    // ends, so that a large file is never held as components; the
    // calendar's time zones stand beside it.
    Component calendar;
    size_t calendars = 0;
    // The first reading told the faults; this one mends the nesting as it did.
    Nesting nesting(false, [](const InputError&, const Nesting::Open*) {});
    ItemLines where;
    bool skipping = false;  // the component being read has a fault the first reading found
    std::vector<ChangedOccurrence> changes;
    std::vector<ReadItem> changedSeries;
    HeldLines held;  // the lines of the component being read
    size_t heldUntilTheEnd = 0;  // of the changes and series below, as text
    auto eachLine = [&](ContentLine& line, std::string_view unfolded) {
        if (outline.passedLines.contains(line.line)) return;
        nesting.Take(line);
        if (line.name == "BEGIN" && nesting.Depth() == 1) {
            HeldLines zones;
            zones.text = "BEGIN:VCALENDAR\n" + std::move(outline.zones.at(calendars++).text) + "END:VCALENDAR\n";
            calendar = ParseLines(zones);
            if (!calendar) throw InputError(line.line, "libical cannot read the time zones of this VCALENDAR");
        }
        if (line.name == "BEGIN" && nesting.Depth() == 2) {
            where = {line.line, {}};
            skipping = outline.faults.contains(line.line);
            held.text.clear();
        }
        if (skipping) {
            skipping = nesting.Depth() >= 2;
            return;
        }
        const auto& closed = nesting.Closed();
        if ((nesting.Depth() >= 2 || (closed && nesting.Depth() == 1)) && !held.Add(unfolded)) {
            throw TooLarge(where.begin, "the " + (nesting.Depth() >= 2 ? nesting.OpenAt(2)->component : closed->component) +
                                            " that begins here");
        }
        if (line.name != "BEGIN" && line.name != "END" && nesting.Depth() == 2 && IsItem(nesting.Innermost().component)) {
            where.properties.emplace_back(line.name, line.line);
        }
        if (!closed || nesting.Depth() != 1) return;
        if (closed->component == "VTIMEZONE") {
            held.text.clear();
            return;
        }
        const size_t componentBytes = held.text.size();
        std::optional<ReadItem> item;
        std::optional<double> recurrenceId;
        bool cancelled = false;
        try {
            Component component = ParseLines(held);
            if (!component) {
                throw InputError(where.begin, "libical cannot read the " + closed->component + " that begins here");
            }
            const icalcomponent_kind kind = icalcomponent_isa(component.get());
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
                if (IsItem(closed->component)) {
                    throw InputError(where.begin, "libical cannot read the " + closed->component + " that begins here");
                }
                if (kind != ICAL_VTIMEZONE_COMPONENT) {
                    notes.Add(nesting.FirstLine(),
                              ComponentName(component.get()) + " is not kept (the store has appointments and tasks)");
                }
                return;
            }
            if (kind == ICAL_VTODO_COMPONENT &&
                icalcomponent_get_first_property(component.get(), ICAL_RECURRENCEID_PROPERTY) != nullptr) {
                notes.Add(where.begin,
                          "a changed occurrence of a task (RECURRENCE-ID) is not kept (the store's tasks do not repeat)");
                return;
            }
            ItemReader reader(calendar.get(), component.get(), where, notes);
            item = ReadItem{reader.Read(), where.begin};
            recurrenceId = reader.RecurrenceId();
            cancelled = reader.Cancelled();
        } catch (const InputError& fault) {
            // The item's own fault: it is left out, the rest of the file read on.
            notes.Skip(fault, where.begin, closed->component);
            return;
        }
        const bool series = item->record.kind == ItemKind::Appointment &&
                            outline.changedSeries.contains(kernel::ToUtf8(item->record.uid));
        if (recurrenceId || series) {
            heldUntilTheEnd += componentBytes;
            if (heldUntilTheEnd > kLargestItem) throw TooMuchHeld(where.begin, kChangesHeld);
        }
        if (recurrenceId) {
            changes.push_back({std::move(item->record), *recurrenceId, cancelled, where.begin});
        } else if (series) {
            changedSeries.push_back(std::move(*item));  // handed over with its changes, at the end
        } else {
            each(*item);
        }
    };
    ForEachContentLine(source, false, eachLine, [](const InputError&) {});
    if (const auto cutShort = nesting.Finish()) {
        notes.Add(*cutShort, "the VCALENDAR that begins here has no END: the file may be cut short; "
                             "the items in it that end are kept");
    }
    for (const auto& [line, fault] : outline.faults) notes.Skip(fault.first, line, fault.second);
    ApplyChangedOccurrences(changes, changedSeries, notes);
    for (ReadItem& series : changedSeries) each(series);
}

ReadFile ReadCalendar(std::string_view fileBytes) {
    ReadFile file;
    ForEachCalendarItem(fileBytes, file.notes, [&](ReadItem& item) { file.items.push_back(std::move(item)); });
    return file;
}

}  // namespace ppc::pim
