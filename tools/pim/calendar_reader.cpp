// iCalendar files read in two readings: the outline first, then each item as it ends.
#include "calendar_reader.h"

#include <libical/ical.h>

#include <optional>

#include "calendar_changed_occurrences.h"
#include "calendar_components.h"
#include "calendar_item_reader.h"
#include "calendar_nesting.h"
#include "calendar_outline.h"
#include "content_lines.h"
#include "kernel/unicode_text.h"
#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;

InputError TooLarge(int line, const std::string& what) {
    return InputError(line, what + " is larger than the " + SizeText(kLargestItem) + " pim import reads of one");
}

bool IsItem(std::string_view component) { return component == "VEVENT" || component == "VTODO"; }

// An item as libical read it from the component that ended.
struct EndedItem {
    ReadItem item;
    std::optional<double> recurrenceId;  // of a changed occurrence
    bool cancelled = false;
};

// The second reading of the file. Each component of a calendar is read by
// libical on its own, as it ends, so that a large file is never held as
// components; the calendar's time zones stand beside it. An item is handed
// over at once, but a changed occurrence and its series only at the end,
// together.
class ItemsReading {
public:
    ItemsReading(CalendarOutline& outline, ImportNotes& notes, const std::function<void(ReadItem&)>& each)
        : outline_(outline), notes_(notes), each_(each) {}

    void Take(const ContentLine& line, std::string_view unfolded) {
        if (outline_.passedLines.contains(line.line)) return;
        nesting_.Take(line);
        if (line.name == "BEGIN" && nesting_.Depth() == 1) OpenCalendar(line.line);
        if (line.name == "BEGIN" && nesting_.Depth() == 2) BeginComponent(line.line);
        if (skipping_) {
            skipping_ = nesting_.Depth() >= 2;
            return;
        }
        Hold(line, unfolded);
        const auto& closed = nesting_.Closed();
        if (closed && nesting_.Depth() == 1) ComponentEnded(closed->component);
    }
    // After the last line: what the file's end and the first reading tell,
    // and the series with their changed occurrences.
    void Finish() {
        if (const auto cutShort = nesting_.Finish()) {
            notes_.Add(*cutShort, "the VCALENDAR that begins here has no END: the file may be cut short; "
                                  "the items in it that end are kept");
        }
        for (const auto& [line, fault] : outline_.faults) notes_.Skip(fault.first, line, fault.second);
        ApplyChangedOccurrences(changes_, changedSeries_, notes_);
        for (ReadItem& series : changedSeries_) each_(series);
    }

private:
    // A VCALENDAR begins: its time zones, which the first reading gathered.
    void OpenCalendar(int line) {
        HeldLines zones;
        zones.text = "BEGIN:VCALENDAR\n" + std::move(outline_.zones.at(calendars_++).text) + "END:VCALENDAR\n";
        calendar_ = ParseLines(zones);
        if (!calendar_) throw InputError(line, "libical cannot read the time zones of this VCALENDAR");
    }
    void BeginComponent(int line) {
        where_.begin = line;
        where_.properties.clear();  // its room kept for the next component's
        where_.extensionValues.clear();
        skipping_ = outline_.faults.contains(line);
        held_.text.clear();
    }
    // The line for libical, and where an item's property stands.
    void Hold(const ContentLine& line, std::string_view unfolded) {
        const auto& closed = nesting_.Closed();
        if ((nesting_.Depth() >= 2 || (closed && nesting_.Depth() == 1)) && !held_.Add(unfolded)) {
            throw TooLarge(where_.begin,
                           "the " + (nesting_.Depth() >= 2 ? nesting_.OpenAt(2)->component : closed->component) +
                               " that begins here");
        }
        if (line.name != "BEGIN" && line.name != "END" && nesting_.Depth() == 2 &&
            IsItem(nesting_.Innermost().component)) {
            where_.properties.emplace_back(line.name, line.line);
            if (line.name.rfind("X-", 0) == 0) where_.extensionValues[line.line] = line.value;
        }
    }
    // A component of the VCALENDAR ended: read, and handed on if an item.
    void ComponentEnded(const std::string& component) {
        if (component == "VTIMEZONE") {
            held_.text.clear();  // read with its calendar
            return;
        }
        const size_t componentBytes = held_.text.size();
        std::optional<EndedItem> ended;
        try {
            ReadComponent(component, ended);
        } catch (const InputError& fault) {
            // The item's own fault: it is left out, the rest of the file read on.
            notes_.Skip(fault, where_.begin, component);
            return;
        }
        if (ended) HandOver(*ended, componentBytes);
    }
    // The item the held lines are into `ended`, or nothing for a component
    // that is none the store keeps, with a note. The item is made where it
    // stays: a record is large to move.
    void ReadComponent(const std::string& name, std::optional<EndedItem>& ended) {
        OwnedComponent component = ParseLines(held_);
        if (!component) throw InputError(where_.begin, "libical cannot read the " + name + " that begins here");
        const icalcomponent_kind kind = icalcomponent_isa(component.get());
        if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
            if (IsItem(name)) throw InputError(where_.begin, "libical cannot read the " + name + " that begins here");
            if (kind != ICAL_VTIMEZONE_COMPONENT) {
                notes_.Add(nesting_.FirstLine(),
                           ComponentName(component.get()) + " is not kept (the store has appointments and tasks)");
            }
            return;
        }
        if (kind == ICAL_VTODO_COMPONENT &&
            icalcomponent_get_first_property(component.get(), ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            notes_.Add(where_.begin,
                       "a changed occurrence of a task (RECURRENCE-ID) is not kept (the store's tasks do not repeat)");
            return;
        }
        ItemReader reader(calendar_.get(), component.get(), where_, notes_);
        // Braces read in order: the item before what its reading found.
        ended.emplace(EndedItem{ReadItem{reader.Read(), where_.begin}, reader.RecurrenceId(), reader.Cancelled()});
    }
    // To `each` at once, or held until the end with the others of its series.
    void HandOver(EndedItem& ended, size_t componentBytes) {
        const bool series = ended.item.record.kind == ItemKind::Appointment && !outline_.changedSeries.empty() &&
                            outline_.changedSeries.contains(kernel::ToUtf8(ended.item.record.uid));
        if (ended.recurrenceId || series) {
            heldUntilTheEnd_ += componentBytes;
            if (heldUntilTheEnd_ > kLargestItem) throw TooMuchHeld(where_.begin, kChangesHeld);
        }
        if (ended.recurrenceId) {
            changes_.push_back({std::move(ended.item.record), *ended.recurrenceId, ended.cancelled, where_.begin});
        } else if (series) {
            changedSeries_.push_back(std::move(ended.item));
        } else {
            each_(ended.item);
        }
    }

    CalendarOutline& outline_;
    ImportNotes& notes_;
    const std::function<void(ReadItem&)>& each_;
    // The first reading told the faults; this one mends the nesting as it did.
    Nesting nesting_{false, [](const InputError&, const Nesting::Open*) {}};
    OwnedComponent calendar_;  // the time zones of the VCALENDAR being read
    size_t calendars_ = 0;
    ItemLines where_;
    bool skipping_ = false;  // the component being read has a fault the first reading found
    HeldLines held_;         // the lines of the component being read
    std::vector<ChangedOccurrence> changes_;
    std::vector<ReadItem> changedSeries_;
    size_t heldUntilTheEnd_ = 0;  // of the changes and series, as text
};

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
    ItemsReading reading(outline, notes, each);
    ForEachContentLine(
        source, false, [&](ContentLine& line, std::string_view unfolded) { reading.Take(line, unfolded); },
        [](const InputError&) {});
    reading.Finish();
}

ReadFile ReadCalendar(std::string_view fileBytes) {
    ReadFile file;
    ForEachCalendarItem(fileBytes, file.notes, [&](ReadItem& item) { file.items.push_back(std::move(item)); });
    return file;
}

}  // namespace ppc::pim
