/*
 * Decides which fields the viewer and the editor show for each kind of item, and turns dates,
 * reminders and recurrences into text. The editor fills its controls from the Editable functions
 * and reads them back through the matching Parse functions, so the two sides of a pair must agree
 * on their format. The parsers keep a blank field apart from a malformed one: the first is saved
 * as no value, the second is refused.
 */
#include "pimstore/item_fields.h"

#include <cstdio>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"

namespace ppc::pimstore {
namespace {

using Date = FieldRow::Date;

// Row order is the order on the screen, and a row's index also gives the editor's control its id.
constexpr FieldRow ContactRows[] = {
    {u"First name", TextField::FirstName},
    {u"Last name", TextField::LastName},
    {u"Company", TextField::CompanyName},
    {u"Job title", TextField::JobTitle},
    {u"File as", TextField::FileAs},
    {u"Mobile", TextField::MobileTelephoneNumber},
    {u"Home", TextField::HomeTelephoneNumber},
    {u"Home 2", TextField::Home2TelephoneNumber},
    {u"Work", TextField::BusinessTelephoneNumber},
    {u"E-mail", TextField::Email1Address},
    {u"E-mail 2", TextField::Email2Address},
    {u"E-mail 3", TextField::Email3Address},
    {u"Categories", TextField::Categories},
};
// The dialogs look at the text field first, then at the reminder flag, and take what is left for a
// date, so a row without a text field needs one of the other two.
constexpr FieldRow AppointmentRows[] = {
    {u"Subject", TextField::Subject},
    {u"Location", TextField::Location},
    {u"Starts", std::nullopt, Date::Start},
    {u"Ends", std::nullopt, Date::End},
    {u"Reminder", std::nullopt, Date::None, true},
    {u"Categories", TextField::Categories},
    {u"Notes", TextField::Body},
};
// The appointment's rows without the categories, which belong to the whole series. A new
// appointment row that an occurrence may change has to be added here as well.
constexpr FieldRow OccurrenceRows[] = {
    {u"Subject", TextField::Subject},
    {u"Location", TextField::Location},
    {u"Starts", std::nullopt, Date::Start},
    {u"Ends", std::nullopt, Date::End},
    {u"Reminder", std::nullopt, Date::None, true},
    {u"Notes", TextField::Body},
};
constexpr FieldRow TaskRows[] = {
    {u"Subject", TextField::Subject},
    {u"Starts", std::nullopt, Date::Start},
    {u"Due", std::nullopt, Date::Due},
    {u"Categories", TextField::Categories},
};

// Takes exactly `count` digits, so signs and blanks fail, and checks the length before it reads.
// On failure `value` may be unset or hold only the first digits.
bool Digits(std::u16string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t index = at; index < at + count; ++index) {
        if (text[index] < u'0' || text[index] > u'9') return false;
        value = value * 10 + (text[index] - u'0');
    }
    return true;
}

std::u16string Ascii(const char* text) { return kernel::ToUtf16(text); }

}  // namespace

std::span<const FieldRow> FieldRowsOf(ItemKind kind, bool occurrence) {
    switch (kind) {
    case ItemKind::Appointment:
        if (occurrence) return OccurrenceRows;
        return AppointmentRows;
    case ItemKind::Task:
        return TaskRows;
    case ItemKind::Contact:
        break;
    }
    return ContactRows;
}

const char16_t* KindTitle(ItemKind kind) {
    switch (kind) {
    case ItemKind::Appointment:
        return u"Appointment";
    case ItemKind::Task:
        return u"Task";
    case ItemKind::Contact:
        break;
    }
    return u"Contact";
}

// Anything but End and Due gives the start, Date::None included, so callers deal with text and
// reminder rows first. The reference lets the editor assign through it.
std::optional<double>& DateOf(ItemRecord& record, FieldRow::Date date) {
    return date == Date::End ? record.end : date == Date::Due ? record.due : record.start;
}
const std::optional<double>& DateOf(const ItemRecord& record, FieldRow::Date date) {
    // The cast only reuses the choice above; nothing is written, and the result is const again.
    return DateOf(const_cast<ItemRecord&>(record), date);
}

std::u16string EditableDate(const std::optional<double>& date) {
    if (!date) return {};
    const auto civil = com::CivilTimeOfDate(*date);
    if (!civil) return {};
    char text[32];
    // Midnight is shown as the date alone, and the parser reads a date alone as midnight, so the
    // value survives an edit.
    if (civil->hour == 0 && civil->minute == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", civil->year, civil->month, civil->day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", civil->year, civil->month, civil->day, civil->hour,
                      civil->minute);
    }
    return Ascii(text);
}

// An empty outer optional means malformed text; an empty inner one means the field was blank and
// the date is to be cleared.
std::optional<std::optional<double>> ParseEditableDate(std::u16string_view text) {
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    if (text.empty()) return std::optional<double>();
    int year, month, day, hour = 0, minute = 0;
    // The length test comes before text[4] and text[7] are read, which keeps both inside the text.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != u'-' || !Digits(text, 5, 2, month) ||
        text[7] != u'-' || !Digits(text, 8, 2, day)) {
        return std::nullopt;
    }
    if (text.size() != 10) {
        // Besides the ten characters of "2024-05-31", only the sixteen of "2024-05-31 14:30" pass,
        // with a blank or a T in the middle.
        if (text.size() != 16 || (text[10] != u' ' && text[10] != u'T') || !Digits(text, 11, 2, hour) ||
            text[13] != u':' || !Digits(text, 14, 2, minute)) {
            return std::nullopt;
        }
    }
    // Digits alone would let 2024-02-30 or 24:00 through. Whether the store can hold the date is
    // for the caller to check.
    if (!com::IsValidDate(year, month, day) || hour > 23 || minute > 59) return std::nullopt;
    return std::optional<double>(com::AutomationDate(year, month, day, hour, minute));
}

std::u16string ReminderText(const ItemRecord& record) {
    if (!record.reminderSet) return {};
    const int32_t minutes = record.reminderMinutes;
    return Ascii((std::to_string(minutes) + (minutes == 1 ? " minute before" : " minutes before")).c_str());
}

std::u16string EditableReminder(const ItemRecord& record) {
    if (!record.reminderSet) return {};
    // The unit is one the parser strips again, so "15 min" comes back as 15.
    return Ascii((std::to_string(record.reminderMinutes) + " min").c_str());
}

std::optional<EditedReminder> ParseEditableReminder(std::u16string_view text) {
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    if (text.empty()) return EditedReminder{};
    for (std::u16string_view unit : {u"minutes", u"minute", u"min"}) {
        // The text must be longer than the unit, so a lone "min" stays whole and fails at the
        // digit check below. Case counts: "15 Min" is refused.
        if (text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit) {
            text.remove_suffix(unit.size());
            while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
            break;
        }
    }
    // Six digits give at most 999999, so the sum below cannot overflow before the limit is
    // checked. Leading zeros count too: "0000015" is refused.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int32_t minutes = 0;
    for (const char16_t character : text) {
        if (character < u'0' || character > u'9') return std::nullopt;
        minutes = minutes * 10 + (character - u'0');
    }
    if (minutes > MostReminderMinutes) return std::nullopt;
    return EditedReminder{true, minutes};
}

// Builds the sentence from the interval, the pattern's own part and its end. Weekly with interval
// 2, mask 10 and 5 occurrences gives "Every 2 weeks on Mon, Wed, 5 times".
std::u16string DescribeRecurrence(const Recurrence& pattern) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    static constexpr const char* instances[] = {"first", "second", "third", "fourth", "last"};
    auto dayList = [&] {
        std::string list;
        for (int day = 0; day < 7; ++day) {
            // Bit 0 is Sunday, so mask 10, bits 1 and 3, lists Mon and Wed.
            if ((pattern.dayOfWeekMask >> day) & 1) list += (list.empty() ? "" : ", ") + std::string(days[day]);
        }
        return list;
    };
    auto every = [&](const char* one, const char* many) {
        return pattern.interval == 1 ? std::string("Every ") + one
                                     : "Every " + std::to_string(pattern.interval) + " " + many;
    };
    // Both names are looked up for every type, even a daily pattern that uses neither, so a number
    // out of range must give "?" and not index past the table.
    const char* month = pattern.monthOfYear >= 1 && pattern.monthOfYear <= 12 ? months[pattern.monthOfYear - 1] : "?";
    const char* instance = pattern.instance >= 1 && pattern.instance <= 5 ? instances[pattern.instance - 1] : "?";
    std::string text;
    switch (pattern.type) {
    case RecurrenceType::Daily:
        text = every("day", "days");
        break;
    case RecurrenceType::Weekly:
        text = every("week", "weeks") + " on " + dayList();
        break;
    case RecurrenceType::Monthly:
        text = every("month", "months") + " on day " + std::to_string(pattern.dayOfMonth);
        break;
    case RecurrenceType::MonthNth:
        text = every("month", "months") + " on the " + instance + " " + dayList();
        break;
    case RecurrenceType::Yearly:
        text = every("year", "years") + " on " + month + " " + std::to_string(pattern.dayOfMonth);
        break;
    case RecurrenceType::YearNth:
        text = every("year", "years") + " on the " + instance + " " + dayList() + " of " + month;
        break;
    }
    // An end date wins over a count. It is cut to its whole day first, so EditableDate leaves out
    // the time.
    if (pattern.patternEnd) {
        text += " until " + kernel::ToUtf8(EditableDate(double(com::DayOfDate(*pattern.patternEnd))));
    } else if (pattern.occurrences > 0) {
        text += ", " + std::to_string(pattern.occurrences) + " times";
    }
    return Ascii(text.c_str());
}

}  // namespace ppc::pimstore
