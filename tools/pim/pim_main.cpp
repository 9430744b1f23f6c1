// pim [--root DIR] COMMAND: the device's PIM store from the host.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "command_line.h"
#include "com/automation_date.h"
#include "item_text.h"
#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include <pimstore.h>

#include "pimstore/store.h"
#include "agenda_command.h"
#include "all_day.h"
#include "calendar_writer.h"
#include "command_help.h"
#include "edit_command.h"
#include "export_command.h"
#include "import_command.h"
#include "restriction_dates.h"
#include "sample_data.h"
#include "search_command.h"
#include "store_access.h"
#include "sync_command.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// main prints this whole text after every usage error, and Run prints it for help that names no
// command with a usage of its own.
constexpr const char* Usage =
    "usage: pim [--root DIR] COMMAND\n"
    "  add contact --first X --last X --company X --mobile X --home X --home2 X --email1 X --email2 X --email3 X\n"
    "  add appointment --subject X --start DATE [--end DATE] [--all-day yes|no] [--location X] [--body X]\n"
    "                  [--reminder MINUTES]\n"
    "                  [--recur daily|weekly|monthly|yearly [--interval N] [--count N | --until DATE]]\n"
    "  add task --subject X [--start DATE] [--due DATE]\n"
    "  show OID | delete OID | list [contacts|calendar|tasks] | find contacts|calendar|tasks RESTRICTION\n"
    "  edit OID --FIELD VALUE... | search [OPTIONS] TEXT | agenda FROM TO\n"
    "  set-next-oid N | sample --contacts N --appointments N --tasks N [--seed S] [--force]\n"
    "  import [--strict] FILE|FOLDER... | export --format vcard|icalendar [--kind K] [FILE|FOLDER]\n"
    "  sync [--contacts DIR] [--calendar DIR] [--tasks DIR] [--conflicts keep-both|store|folder] [--dry-run]\n"
    "  --version | COMMAND --help\n"
    "DATE is YYYY-MM-DD or YYYY-MM-DDTHH:MM (local time).\n";

// The folder names of list and find, which differ from the kinds add takes: "calendar" here is
// "appointment" there. Any other name is a usage error, so callers always get a real kind.
ItemKind FolderKind(const std::string& name) {
    if (name == "contacts") return ItemKind::Contact;
    if (name == "calendar") return ItemKind::Appointment;
    if (name == "tasks") return ItemKind::Task;
    throw UsageError("unknown folder \"" + name + "\" (contacts, calendar or tasks)");
}

// The oid must be the last argument: anything after it is refused rather than ignored, so "delete
// 5 6" deletes nothing. The upper bound is the store's highest oid, which is given to ReadNumber
// before the result is narrowed to 32 bits.
uint32_t ReadOid(const std::vector<std::string>& arguments, size_t at) {
    if (at >= arguments.size()) throw UsageError("an oid is missing");
    if (at + 1 < arguments.size()) throw UsageError("unexpected \"" + arguments[at + 1] + "\"");
    return uint32_t(ReadNumber(arguments[at], "an oid", 1, pimstore::HighestOid));
}

ItemRecord NewContact(const std::map<std::string, std::string>& options) {
    // Pairs each option name with the field it fills. A name added here must also be in the list
    // Add hands to ReadOptions, and in the usage text.
    static const std::pair<const char*, TextField> fields[] = {
        {"first", TextField::FirstName},
        {"last", TextField::LastName},
        {"company", TextField::CompanyName},
        {"mobile", TextField::MobileTelephoneNumber},
        {"home", TextField::HomeTelephoneNumber},
        {"home2", TextField::Home2TelephoneNumber},
        {"email1", TextField::Email1Address},
        {"email2", TextField::Email2Address},
        {"email3", TextField::Email3Address},
    };
    ItemRecord record;
    record.kind = ItemKind::Contact;
    for (const auto& [name, field] : fields) {
        // Only options that were given touch the record; the other fields stay as a new record has
        // them.
        if (auto found = options.find(name); found != options.end()) record.Text(field) = kernel::ToUtf16(found->second);
    }
    return record;
}

ItemRecord NewAppointment(const std::map<std::string, std::string>& options) {
    ItemRecord record;
    record.kind = ItemKind::Appointment;
    // Returns a pointer into the caller's options, or null when the option was not given, so an
    // option given as empty text can be told from a missing one.
    auto option = [&](const char* name) -> const std::string* {
        auto found = options.find(name);
        return found == options.end() ? nullptr : &found->second;
    };
    if (auto* subject = option("subject")) record.Text(TextField::Subject) = kernel::ToUtf16(*subject);
    if (auto* location = option("location")) record.Text(TextField::Location) = kernel::ToUtf16(*location);
    if (auto* body = option("body")) record.Text(TextField::Body) = kernel::ToUtf16(*body);
    if (auto* reminder = option("reminder")) {
        record.reminderSet = true;
        record.reminderMinutes = int32_t(ReadNumber(*reminder, "--reminder", 0, pimstore::MostReminderMinutes));
    }
    const std::string* start = option("start");
    if (start == nullptr) throw UsageError("an appointment needs --start");
    record.start = ReadDate(*start, "--start");
    // Dates count in days, so 1.0 / 24 is one hour: a start of 09:00 without --end gives an end of
    // 10:00.
    record.end = option("end") ? ReadDate(*option("end"), "--end") : *record.start + 1.0 / 24;
    // An end equal to the start passes, which allows an appointment of no length.
    if (*record.end < *record.start) throw UsageError("--end is before --start");
    if (auto* allDay = option("all-day")) {
        // The record has an end by now in either case, so whether the user gave it has to be
        // passed separately.
        MakeAllDay(record, ReadAllDay(*allDay), option("end") != nullptr, true);
    } else {
        record.allDay = IsAllDay(record);  // said once, so that it stays so
    }
    const std::string* recur = option("recur");
    if (recur == nullptr) {
        // These options only shape a recurrence; without --recur they are refused, so that nobody
        // believes a single appointment repeats.
        for (const char* name : {"interval", "count", "until"}) {
            if (option(name)) throw UsageError(std::string("--") + name + " needs --recur");
        }
        return record;
    }
    // The pattern's weekday, day and month all come from the start, read only after the all-day
    // step above has had the record in hand.
    const auto civil = com::CivilTimeOfDate(*record.start);
    pimstore::Recurrence pattern;
    pattern.patternStart = *record.start;
    if (*recur == "daily") {
        pattern.type = pimstore::RecurrenceType::Daily;
    } else if (*recur == "weekly") {
        pattern.type = pimstore::RecurrenceType::Weekly;
        // Bit 0 is Sunday, so a start on a Wednesday (day 3) gives the mask 8.
        pattern.dayOfWeekMask = 1 << civil->dayOfWeek;
    } else if (*recur == "monthly") {
        pattern.type = pimstore::RecurrenceType::Monthly;
        // A start on the 31st keeps 31 here; in shorter months the store moves it to the last day.
        pattern.dayOfMonth = civil->day;
    } else if (*recur == "yearly") {
        pattern.type = pimstore::RecurrenceType::Yearly;
        pattern.monthOfYear = civil->month;
        pattern.dayOfMonth = civil->day;
    } else {
        throw UsageError("--recur must be daily, weekly, monthly or yearly, not \"" + *recur + "\"");
    }
    // The same range that RecurrenceOfRule accepts from an imported rule, as is the range of
    // --count below.
    if (auto* interval = option("interval")) pattern.interval = int32_t(ReadNumber(*interval, "--interval", 1, 999));
    if (option("count") && option("until")) throw UsageError("give --count or --until, not both");
    if (auto* count = option("count")) pattern.occurrences = int32_t(ReadNumber(*count, "--count", 1, 999999));
    if (auto* until = option("until")) {
        pattern.patternEnd = ReadDate(*until, "--until");
        // A bare date means midnight, so --until on the day of the start lies before the start
        // itself. The day of slack lets it pass: with a start on 10 May at 09:00, --until 10 May
        // is 9 hours earlier and accepted, while 9 May is 33 hours earlier and refused.
        if (*pattern.patternEnd < *record.start - 1) throw UsageError("--until is before --start");
    }
    record.recurrence = pattern;
    return record;
}

ItemRecord NewTask(const std::map<std::string, std::string>& options) {
    ItemRecord record;
    record.kind = ItemKind::Task;
    if (auto found = options.find("subject"); found != options.end()) {
        record.Text(TextField::Subject) = kernel::ToUtf16(found->second);
    }
    // A date that was not given stays unset, so a task can have a start, a due date, both or
    // neither.
    if (auto found = options.find("start"); found != options.end()) record.start = ReadDate(found->second, "--start");
    if (auto found = options.find("due"); found != options.end()) record.due = ReadDate(found->second, "--due");
    return record;
}

// Reads the kind, lets ReadOptions take the options that kind allows, and builds the record before
// any store is opened, so a mistake in the arguments leaves the store untouched.
int Add(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) throw UsageError("add needs a kind: contact, appointment or task");
    const std::string& kind = arguments[1];
    ItemRecord record;
    if (kind == "contact") {
        record = NewContact(ReadOptions(arguments, 2, {"first", "last", "company", "mobile", "home", "home2", "email1",
                                                       "email2", "email3"}));
    } else if (kind == "appointment") {
        record = NewAppointment(
            ReadOptions(arguments, 2,
                        {"subject", "start", "end", "location", "body", "reminder", "recur", "interval", "count", "until",
                         "all-day"}));
    } else if (kind == "task") {
        record = NewTask(ReadOptions(arguments, 2, {"subject", "start", "due"}));
    } else {
        throw UsageError("unknown kind \"" + kind + "\" (contact, appointment or task)");
    }
    // Save is handed the record itself, and the oid printed below is read from it afterwards; the
    // two lines cannot change places.
    Check(OpenStore()->Save(record), "saving the item");
    std::cout << record.oid << "\n";
    return 0;
}

// Prints one tab-separated line per item: oid, kind, text. Shared by list and find, which differ
// only in the condition they pass.
void ListFolder(pimstore::Store& store, ItemKind kind, const pimstore::SqlCondition& condition) {
    auto walk = store.Walk(kind, condition);
    ItemRecord record;
    HRESULT result;
    // Anything but S_OK ends the walk, the normal end as well as a failure. Check below tells them
    // apart, so a failure halfway is reported after the lines already printed.
    while ((result = walk->Next(record)) == S_OK) {
        std::cout << record.oid << "\t" << pimstore::KindName(kind) << "\t" << ListText(record) << "\n";
    }
    Check(result, "reading the store");
}

int List(const std::vector<std::string>& arguments) {
    if (arguments.size() > 2) throw UsageError("list takes at most one folder");
    // Without a folder all three are listed, in this order; with one, the list shrinks to that
    // kind.
    std::vector<ItemKind> kinds = {ItemKind::Contact, ItemKind::Appointment, ItemKind::Task};
    if (arguments.size() == 2) kinds = {FolderKind(arguments[1])};
    auto store = OpenExistingStore();
    // This restriction is true whatever the oid is, which gives ListFolder a condition that every
    // item meets.
    for (ItemKind kind : kinds) ListFolder(*store, kind, pimstore::ParseRestriction(kind, u"[Oid] <> 0 OR [Oid] = 0").condition);
    return 0;
}

int Find(const std::vector<std::string>& arguments) {
    // The restriction has to arrive as one argument; unquoted, the shell splits it at its spaces
    // and the count no longer fits.
    if (arguments.size() != 3) throw UsageError("find needs a folder and one restriction (quote it)");
    const ItemKind kind = FolderKind(arguments[1]);
    // Dates in the restriction are rewritten first, since the parser gets the finished text; both
    // steps depend on the kind. A refused restriction is told before the store is opened.
    const auto parsed = pimstore::ParseRestriction(kind, WithRestrictionDates(kind, kernel::ToUtf16(arguments[2])));
    if (!parsed.valid) throw UsageError("the restriction is refused: " + parsed.error);
    auto store = OpenExistingStore();
    ListFolder(*store, kind, parsed.condition);
    return 0;
}

int Show(const std::vector<std::string>& arguments) {
    const uint32_t oid = ReadOid(arguments, 1);
    ItemRecord record;
    const HRESULT result = OpenExistingStore()->Read(oid, record);
    // Tested ahead of Check so that the message can name the oid; other failures get the general
    // text.
    if (result == E_POOM_NOITEM) throw StoreError("no item has oid " + std::to_string(oid));
    Check(result, "reading the item");
    std::cout << ShowText(record);
    return 0;
}

// An oid without an item is an error with exit code 1, not a silent success, so scripts notice a
// wrong oid.
int Delete(const std::vector<std::string>& arguments) {
    const uint32_t oid = ReadOid(arguments, 1);
    const HRESULT result = OpenExistingStore()->Delete(oid);
    if (result == E_POOM_NOITEM) throw StoreError("no item has oid " + std::to_string(oid));
    Check(result, "deleting the item");
    return 0;
}

int SetNextOid(const std::vector<std::string>& arguments) {
    const uint64_t next = ReadOid(arguments, 1);
    auto store = OpenStore();
    const HRESULT result = store->SetNextOid(next);
    uint64_t current = 0;
    // The store refuses a number it has passed. Its current next oid is then fetched to name the
    // lowest one allowed; if even that fails, Check below reports the first failure.
    if (result == E_INVALIDARG && SUCCEEDED(store->NextOid(current))) {
        throw StoreError("oids below " + std::to_string(current) +
                         " have been given out already; they are never reused");
    }
    Check(result, "setting the next oid");
    return 0;
}

int Sample(const std::vector<std::string>& arguments) {
    // --force stands alone, while ReadOptions gets names that come with values, so the flag is
    // taken out of a copy first. The search starts after the command name.
    std::vector<std::string> rest = arguments;
    const auto force = std::find(rest.begin() + 1, rest.end(), "--force");
    // Kept before the erase, which makes the iterator unusable.
    const bool forced = force != rest.end();
    if (forced) rest.erase(force);
    const auto options = ReadOptions(rest, 1, {"contacts", "appointments", "tasks", "seed"});
    SampleCounts counts;
    constexpr uint64_t Most = 1000000;
    auto count = [&](const char* name) {
        auto found = options.find(name);
        // A kind without an option counts as 0, so "--tasks 5" alone adds five tasks and nothing
        // else.
        return found == options.end() ? 0 : ReadNumber(found->second, std::string("--") + name, 0, Most);
    };
    counts.contacts = count("contacts");
    counts.appointments = count("appointments");
    counts.tasks = count("tasks");
    // Each count is at most 1000000, so the sum cannot overflow.
    if (counts.contacts + counts.appointments + counts.tasks == 0) {
        throw UsageError("sample adds nothing without a count: give --contacts N, --appointments N or --tasks N");
    }
    const uint64_t seed =
        options.count("seed") ? ReadNumber(options.at("seed"), "--seed", 0, UINT64_MAX / 10) : 1;
    auto store = OpenStore();
    int64_t held = 0;
    // All three kinds are added up, so a store with nothing but tasks also needs --force. This has
    // to come before the insert, or the sample itself would be counted.
    for (ItemKind kind : {ItemKind::Contact, ItemKind::Appointment, ItemKind::Task}) {
        int64_t count = 0;
        if (SUCCEEDED(store->Count(kind, count))) held += count;
    }
    if (held > 0 && !forced) {
        throw StoreError("the store holds " + std::to_string(held) +
                         " items already; give --force to add the sample to them");
    }
    SampleItems items(counts, seed);
    uint64_t added = 0;
    // The callback fills one record per call, so no list of up to 3000000 records is built here.
    Check(store->InsertEach([&](ItemRecord& record) { return items.Next(record); }, &added), "saving the sample");
    return 0;
}

// Takes the arguments by value because --root is cut off the front. Then come the text check,
// version and help, the root folder, and last the command itself; help therefore works even with a
// root that does not exist, and makes no folder.
int Run(std::vector<std::string> arguments) {
    std::optional<std::filesystem::path> root;
    // Recognised only in front of the command. A lone "--root" stays in place and ends as an
    // unknown command.
    if (arguments.size() >= 2 && arguments[0] == "--root") {
        root = arguments[1];
        // Afterwards arguments[0] is the command, as Import and the other handlers expect.
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.empty()) throw UsageError("a command is missing");
    // A reference into the vector, so the arguments must not be changed from here on.
    const std::string& command = arguments[0];
    // What becomes or finds a PIM text must be UTF-8; host paths (--root,
    // import and export files) need not be.
    if (command == "add" || command == "edit" || command == "find" || command == "search") {
        RefuseMalformedText(arguments);
    }
    if (command == "--version") {
        std::cout << Version << "\n";
        return 0;
    }
    if (command == "help" || command == "--help" || command == "-h") {
        // "help add" prints the usage of add; a name without one, or more than one name, falls
        // back to the whole text.
        const char* usage = arguments.size() == 2 ? UsageOf(arguments[1]) : nullptr;
        std::cout << (usage != nullptr ? usage : Usage);
        return 0;
    }
    if (const char* usage = UsageOf(command); usage != nullptr && AsksForHelp(arguments)) {
        std::cout << usage;
        return 0;
    }
    if (root) {
        // Commands that write make the root when it is missing; reading
        // ones leave the disk as it is.
        const bool reads = command == "list" || command == "find" || command == "show" || command == "search" ||
                           command == "agenda" || command == "export";
        std::error_code error;
        // The calls with an error code do not throw. A folder that could not be made is caught by
        // the next test, which is why the code itself is not looked at.
        if (!std::filesystem::exists(*root, error) && !reads) std::filesystem::create_directories(*root, error);
        if (!std::filesystem::is_directory(*root, error)) {
            throw UsageError("--root " + root->string() +
                             (std::filesystem::exists(*root, error) ? " is not a folder" : " does not exist"));
        }
        // Has to precede the handlers below, since they open the store themselves.
        kernel::SetDeviceRoot(*root);
    }
    if (command == "add") return Add(arguments);
    if (command == "show") return Show(arguments);
    if (command == "list") return List(arguments);
    if (command == "delete") return Delete(arguments);
    if (command == "find") return Find(arguments);
    if (command == "set-next-oid") return SetNextOid(arguments);
    if (command == "sample") return Sample(arguments);
    if (command == "edit") return Edit(arguments);
    if (command == "search") return Search(arguments);
    if (command == "agenda") return Agenda(arguments);
    if (command == "import") return Import(arguments);
    if (command == "export") return Export(arguments);
    if (command == "sync") return Sync(arguments);
    throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace
}  // namespace ppc::pim

// Exit codes: what the command returns, 2 for a usage error, 1 for any other exception. Only usage
// errors print the usage text.
int main(int argc, char** argv) {
    ppc::kernel::SetProgramName("pim");
    try {
        return ppc::pim::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ppc::pim::UsageError& error) {
        std::cerr << "pim: " << error.what() << "\n" << ppc::pim::Usage;
        return 2;
    } catch (const ppc::pim::StoreError& error) {
        std::cerr << "pim: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        // Catch clauses are tried in order, so this general one has to stay last, or it would take
        // usage errors derived from it and lose their exit code 2.
        std::cerr << "pim: " << error.what() << "\n";
        return 1;
    }
}
