/*
 * Produces a repeatable stream of made-up contacts, then appointments, then tasks, one for each
 * call to Next. The draws come from one engine owned by SampleItems, and the builders reach it
 * through the Random wrapper. The number and order of draws therefore shape the output: adding,
 * removing or moving one changes the items generated after it for the same seed.
 */
#include "sample_data.h"

#include <random>
#include <string>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"

namespace ppc::pim {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::Recurrence;
using pimstore::RecurrenceType;
using pimstore::TextField;

namespace {

// The names mix accented letters, apostrophes and spaces to exercise text handling. Pick scales
// its draw by the array's length, so adding or removing an entry in this or the other tables
// changes what a given seed yields.
constexpr const char* FirstNames[] = {
    "Émile", "Zoë",   "Łukasz", "Anna",  "Björn",  "Chloé",  "Dmitri", "Eleni", "François", "Grace", "Hiroshi",
    "Inês",  "Jürgen", "Kateřina", "Liam", "María", "Noah",   "Olga",   "Pål",   "Quentin",  "Renée", "Søren",
    "Tomás", "Ursula", "Václav", "Wei",  "Ximena", "Yusuf",  "Zofia",  "Ana",   "Ben",      "Claire",
};
constexpr const char* LastNames[] = {
    "Müller", "Nowak",  "García", "O'Brien", "Dubois", "Novák",   "Żak",     "Andersen", "Smith",  "Jones",
    "Rossi",  "Kowalski", "Fernández", "Lefèvre", "Jensen", "Ivanova", "Chen",  "Nakamura", "Østergaard", "Brown",
    "Taylor", "Wilson", "Schäfer", "Papadopoulos", "Da Silva", "van der Berg", "MacLeod", "Çelik", "Horváth", "Lund",
};
constexpr const char* Companies[] = {
    "Brannik Ltd", "Contoso", "Fabrikam", "Nordwind GmbH", "Société Générale des Eaux", "Łódź Software",
    "Acme Corp", "Blue Yonder Airlines", "Ærø Færger", "Coho Winery", "Litware Inc.", "Tailspin Toys",
};
constexpr const char* Domains[] = {"example.com", "example.org", "mail.example.net", "post.example.de"};
constexpr const char* Subjects[] = {
    "Team meeting", "Dentist", "Lunch with Zoë", "Call Łukasz", "Budget review", "Café with Émile",
    "Project kick-off", "Quarterly report", "Pick up the car", "Yoga", "Parents' evening", "Flight to Zürich",
    "Doctor's appointment", "Birthday party", "Code review", "Renew passport", "Pay the rent", "Book tickets",
    "Water the plants", "Send invoice", "Straßenfest", "Réunion d'équipe", "Gym", "Piano lesson",
};
constexpr const char* Locations[] = {"Room 4.12", "Café Central", "Online", "Main office", "Kraków", "Home"};

// Holds a reference to the engine, not a copy, so a short-lived Random carries on the stream where
// the previous one stopped.
class Random {
public:
    explicit Random(std::mt19937_64& engine) : engine_(engine) {}
    // The engine's output is fixed by the standard; only that is used, so
    // the same seed gives the same data on every host.
    uint64_t Below(uint64_t bound) { return engine_() % bound; }
    // Uses up one draw whatever the percentage; 0 is never true and 100 always is.
    bool Chance(int percent) { return Below(100) < uint64_t(percent); }
    template <typename Array>
    const char* Pick(const Array& array) {
        return array[Below(std::size(array))];
    }

private:
    std::mt19937_64& engine_;
};

std::u16string Utf16(const std::string& text) { return kernel::ToUtf16(text); }

std::string Phone(Random& random) {
    std::string number = "+1 425 555 ";
    for (int digit = 0; digit < 4; ++digit) number += char('0' + random.Below(10));
    return number;
}

// Works on the bytes of UTF-8, where accented letters consist of bytes outside a-z and A-Z and so
// vanish: "Zoë" gives "zo" and "O'Brien" gives "obrien". Setting bit 0x20 turns a capital into its
// small letter. A name with nothing left becomes "someone", so an address never has an empty part.
std::string Ascii(const std::string& name) {
    // A plain mailbox name: letters kept, the rest dropped.
    std::string mailbox;
    for (char character : name) {
        if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
            mailbox += char(character | 0x20);
        }
    }
    return mailbox.empty() ? "someone" : mailbox;
}

ItemRecord SampleContact(Random& random) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    // About one contact in twenty lacks a first name, and independently a last name. Pick is not
    // called in that case, so the number of draws differs between contacts.
    const std::string first = random.Chance(5) ? "" : random.Pick(FirstNames);
    const std::string last = random.Chance(5) ? "" : random.Pick(LastNames);
    record.Text(TextField::FirstName) = Utf16(first);
    record.Text(TextField::LastName) = Utf16(last);
    if (random.Chance(70)) record.Text(TextField::CompanyName) = Utf16(random.Pick(Companies));
    if (random.Chance(80)) record.Text(TextField::MobileTelephoneNumber) = Utf16(Phone(random));
    if (random.Chance(50)) record.Text(TextField::HomeTelephoneNumber) = Utf16(Phone(random));
    if (random.Chance(10)) record.Text(TextField::Home2TelephoneNumber) = Utf16(Phone(random));
    if (random.Chance(75)) {
        record.Text(TextField::Email1Address) =
            Utf16(Ascii(first) + "." + Ascii(last) + "@" + random.Pick(Domains));
    }
    if (random.Chance(20)) record.Text(TextField::Email2Address) = Utf16(Ascii(last) + "@" + random.Pick(Domains));
    if (random.Chance(5)) record.Text(TextField::Email3Address) = Utf16(Ascii(first) + "@" + random.Pick(Domains));
    std::u16string fileAs = record.Text(TextField::LastName);
    // The comma goes in only when both names exist, which gives "Last, First", a single name
    // alone, or an empty text.
    if (!fileAs.empty() && !record.Text(TextField::FirstName).empty()) fileAs += u", ";
    record.Text(TextField::FileAs) = fileAs + record.Text(TextField::FirstName);
    return record;
}

ItemRecord SampleAppointment(Random& random, double base) {
    ItemRecord record;
    record.kind = ItemKind::Appointment;
    if (!random.Chance(8)) record.Text(TextField::Subject) = Utf16(random.Pick(Subjects));
    if (random.Chance(50)) record.Text(TextField::Location) = Utf16(random.Pick(Locations));
    // The day lies from 30 days before the base to 89 after it.
    const double day = base + double(random.Below(120)) - 30;
    // A day has 96 quarter hours; 32 to 71 of them give starts from 8:00 to 17:45.
    const double start = day + double(8 * 4 + random.Below(40)) / 96.0;  // quarter hours from 8:00
    record.start = start;
    // Doubling the quarter hours makes the length a multiple of 30 minutes, from half an hour to
    // four hours.
    record.end = start + double(1 + random.Below(8)) / 96.0 * 2;
    if (random.Chance(20)) {
        // The patterns below take their weekday, day and month from the start, so that the first
        // occurrence falls on the pattern.
        const auto civil = com::CivilTimeOfDate(start);
        Recurrence pattern;
        pattern.patternStart = start;
        // The cases cover the different ways a series can end: daily ones by a count of 5 to 24,
        // monthly ones by a date 365 days on, weekly and yearly ones not at all.
        switch (random.Below(4)) {
        case 0:
            pattern.type = RecurrenceType::Daily;
            pattern.occurrences = int32_t(5 + random.Below(20));
            break;
        case 1:
            pattern.type = RecurrenceType::Weekly;
            pattern.dayOfWeekMask = 1 << civil->dayOfWeek;
            pattern.interval = int32_t(1 + random.Below(2));
            break;
        case 2:
            pattern.type = RecurrenceType::Monthly;
            pattern.dayOfMonth = civil->day;
            pattern.patternEnd = start + 365;
            break;
        default:
            pattern.type = RecurrenceType::Yearly;
            pattern.monthOfYear = civil->month;
            pattern.dayOfMonth = civil->day;
            break;
        }
        record.recurrence = pattern;
    }
    return record;
}

ItemRecord SampleTask(Random& random, double base) {
    ItemRecord record;
    record.kind = ItemKind::Task;
    if (!random.Chance(8)) record.Text(TextField::Subject) = Utf16(random.Pick(Subjects));
    // The other tasks have neither a start nor a due date. A dated one starts from 20 days before
    // the base to 39 after it and is due 0 to 13 days later, so both can fall on the same day.
    if (random.Chance(60)) {
        const double start = base + double(random.Below(60)) - 20;
        record.start = start;
        record.due = start + double(random.Below(14));
    }
    record.complete = random.Chance(25);
    return record;
}

}  // namespace

SampleItems::SampleItems(const SampleCounts& counts, uint64_t seed)
    : left_(counts), engine_(seed), base_(com::AutomationDate(2025, 1, 6)) {}  // fixed: the data does not depend on the day it is made

// Uses up one kind's count before going on to the next. Once all are spent it returns false and
// leaves the record as it was, without drawing from the engine.
bool SampleItems::Next(ItemRecord& record) {
    Random random(engine_);
    if (left_.contacts > 0) {
        --left_.contacts;
        record = SampleContact(random);
    } else if (left_.appointments > 0) {
        --left_.appointments;
        record = SampleAppointment(random, base_);
    } else if (left_.tasks > 0) {
        --left_.tasks;
        record = SampleTask(random, base_);
    } else {
        return false;
    }
    return true;
}

}  // namespace ppc::pim
