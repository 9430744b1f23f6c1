// One item of the store as it sits in its row: what the item objects read
// once and copy from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::pimstore {

enum class ItemKind : int { Appointment = 1, Contact = 2, Task = 3 };

// Trace and tool name of a kind: contact, appointment, task.
std::string_view KindName(ItemKind kind);
std::optional<ItemKind> KindOfNumber(int64_t number);

enum class TextField : int {
    FirstName,
    LastName,
    CompanyName,
    JobTitle,
    FileAs,
    MobileTelephoneNumber,
    HomeTelephoneNumber,
    Home2TelephoneNumber,
    BusinessTelephoneNumber,
    Email1Address,
    Email2Address,
    Email3Address,
    Categories,
    Subject,
    Location,
    Body,  // an appointment's notes
};
inline constexpr int TextFieldCount = 16;

enum class RecurrenceType : int { Daily = 0, Weekly = 1, Monthly = 2, MonthNth = 3, Yearly = 5, YearNth = 6 };

// The longest reminder an appointment may have: a year before its start.
inline constexpr int32_t MostReminderMinutes = 525600;

// One occurrence of a series changed on its own (an exception), kept by the
// calendar day it originally fell on. Its start and end are its own; each
// other field holds its own value, or nothing where it has the series'.
// Categories and the pattern are the series' alone, as on the handheld.
struct OccurrenceException {
    int64_t originalDay = 0;  // com::DayNumber
    double start = 0;
    double end = 0;
    std::optional<std::u16string> subject;
    std::optional<std::u16string> location;
    std::optional<std::u16string> body;
    std::optional<bool> reminderSet;
    std::optional<int32_t> reminderMinutes;
    bool operator==(const OccurrenceException&) const = default;
};

// A recurring appointment's pattern. Dates are automation dates; the
// occurrences take the time of day of the appointment's start.
struct Recurrence {
    RecurrenceType type = RecurrenceType::Daily;
    int32_t interval = 1;
    int32_t dayOfWeekMask = 0;  // bit 0 Sunday .. bit 6 Saturday
    int32_t dayOfMonth = 0;
    int32_t monthOfYear = 0;
    int32_t instance = 0;  // 1..4, 5 = last
    double patternStart = 0;
    std::optional<double> patternEnd;  // end by date
    int32_t occurrences = 0;           // end by count when > 0 and no end date
    // Day numbers (com::DayNumber) of occurrences taken out of the series,
    // in ascending order.
    std::vector<int64_t> deletedDays;
    // Changed occurrences, in ascending order of their original days; none
    // on a deleted day.
    std::vector<OccurrenceException> exceptions;
    bool operator==(const Recurrence&) const = default;
};

struct ItemRecord {
    uint32_t oid = 0;  // 0 until saved
    ItemKind kind = ItemKind::Contact;
    std::array<std::u16string, TextFieldCount> texts;
    std::optional<double> start;  // appointment start, task start date
    std::optional<double> end;    // appointment end
    std::optional<double> due;    // task due date
    bool complete = false;
    // An appointment's reminder; the minutes are kept while it is off.
    bool reminderSet = false;
    int32_t reminderMinutes = 0;
    std::optional<Recurrence> recurrence;
    // The identifier other calendars and address books know the item by
    // (vCard and iCalendar UID): the one it came with, or a random UUID
    // given when it was first saved. Importing it again finds it by this.
    std::u16string uid;
    // A contact's vCard properties that the store has no field for, as the
    // content lines they came in (unfolded, joined by CRLF; empty for none),
    // written back when it is exported. Nothing when they were not read (a
    // walk leaves them out): saving such a record keeps the stored ones.
    std::optional<std::u16string> keptProperties;

    std::u16string& Text(TextField field) { return texts[size_t(field)]; }
    const std::u16string& Text(TextField field) const { return texts[size_t(field)]; }
    bool operator==(const ItemRecord&) const = default;
};

}  // namespace ppc::pimstore
