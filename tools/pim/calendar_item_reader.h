// One VEVENT or VTODO, as libical read it, made an appointment or a task of the store.
#pragma once

#include <libical/ical.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import_notes.h"
#include "pimstore/item_record.h"

namespace ppc::pim {

// Where an item component and its own properties stand in the file, in
// the order libical keeps them.
struct ItemLines {
    int begin = 0;
    std::vector<std::pair<std::string, int>> properties;  // name, line
    // The values of its X- properties as written, escapes and all, by line:
    // libical's text of one drops the backslash of "\," and "\;".
    std::map<int, std::string> extensionValues;
};

// Reads one item of `calendar`, whose time zones its times may name. A
// fault of the item throws InputError with its line; what the store cannot
// keep is told to `notes`, or kept with the item as written.
class ItemReader {
public:
    ItemReader(icalcomponent* calendar, icalcomponent* item, const ItemLines& lines, ImportNotes& notes)
        : calendar_(calendar), item_(item), lines_(lines), notes_(notes) {}

    // The item; for one changed occurrence of a series (RECURRENCE-ID), what
    // the occurrence is. Once for each reader.
    pimstore::ItemRecord Read();
    // The start of the occurrence it changes, in the device's time, when it
    // is a changed occurrence; and whether that occurrence was cancelled.
    std::optional<double> RecurrenceId() const { return recurrenceId_; }
    bool Cancelled() const { return cancelled_; }

private:
    // The steps of Read(), in their order.
    void MatchLines();
    void RefuseUnreadableValues();
    void ReadProperty(icalproperty* property);
    void ReadEnd();
    void ReadInnerComponents();
    void ReadRule();
    void KeepSeriesOnlyFields();
    std::u16string JoinedCategories() const;

    // Properties and components that take more than a field.
    void ReadRecurrenceId(icalproperty* property);
    void ReadStatus(icalproperty* property);
    void TakeRule(icalproperty* property);
    void ReadReminder(icalcomponent* alarm);
    void ReadExceptions(pimstore::Recurrence& pattern);

    int LineOf(icalproperty* property) const;
    icaltimezone* ZoneOf(icalproperty* property);
    std::optional<double> TimeOf(icalproperty* property, const char* what, icaltimezone** zone = nullptr,
                                 bool* isDate = nullptr);
    void Note(icalproperty* property, const std::string& message) { notes_.Add(LineOf(property), message); }
    // Keeps a property the store has no field for with the item, as libical
    // writes it, to be written back; a changed occurrence keeps none (its
    // series' item holds them), which `note` then says.
    void Keep(icalproperty* property, const std::string& note);
    // The same for a component inside the item (an alarm the store cannot hold).
    void KeepComponent(icalcomponent* component, const std::string& note);

    icalcomponent* calendar_;
    icalcomponent* item_;
    const ItemLines& lines_;
    ImportNotes& notes_;
    std::vector<std::pair<icalproperty*, int>> propertyLines_;

    pimstore::ItemRecord record_;
    bool event_ = false;       // a VEVENT, else a VTODO
    bool occurrence_ = false;  // a changed occurrence of a series
    std::optional<double> recurrenceId_;
    bool cancelled_ = false;
    // What the properties gave beyond the record's fields, read after them.
    std::vector<std::string> categories_;  // each CATEGORIES, still escaped
    icaltimezone* startZone_ = nullptr;
    bool allDay_ = false;  // DTSTART a date
    icalproperty* rule_ = nullptr;
    std::vector<icalproperty*> exceptions_;  // EXDATE
    bool reminder_ = false;                  // an alarm became the reminder
    std::string kept_;  // the kept content lines, each ending in CRLF
};

}  // namespace ppc::pim
