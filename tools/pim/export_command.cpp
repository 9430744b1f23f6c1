#include "export_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <iostream>

#include "calendar_writer.h"
#include "command_line.h"
#include "item_text.h"
#include "kernel/unicode_text.h"
#include "pimstore/store_dates.h"
#include "store_access.h"
#include "vcard_writer.h"

namespace ppc::pim {

const char* const ExportUsage =
    "usage: pim export --format vcard|icalendar [--kind contacts|calendar|tasks] [FILE|FOLDER]\n"
    "  vcard: the contacts as vCard 3.0; icalendar: appointments and tasks (or the --kind) as iCalendar.\n"
    "  Into FILE, into FOLDER (an existing folder, or a name ending in /) as one file per item\n"
    "  named by its UID, or to the output when neither is given.\n";

namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;
using pimstore::ItemRecord;

// Written beside the target and renamed over it: a reader never sees half
// a file, and a failed export leaves the old file as it was.
void WriteFile(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        stream.flush();
        if (!stream) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw StoreError("cannot write " + file.string());
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        throw StoreError("cannot write " + file.string());
    }
}

// A UID as a file name: letters, digits and . _ @ - kept, others "_".
std::string FileNameOf(const ItemRecord& record) {
    std::string name;
    for (char character : kernel::ToUtf8(record.uid)) {
        const bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '.' || character == '_' ||
                           character == '@' || character == '-';
        name += plain ? character : '_';
    }
    if (name.empty() || name.size() > 120 || name.front() == '.') name = "item-" + std::to_string(record.oid);
    return name;
}

// An item with a date the store does not keep (saved before the store
// kept to its range) would be written as a date no calendar reads back:
// the export is refused before anything is written, naming the item.
void RefuseDatesOutsideStore(const std::vector<ItemRecord>& items) {
    for (const ItemRecord& item : items) {
        const auto outside = pimstore::FirstDateOutsideStore(item);
        if (!outside) continue;
        const std::string oid = std::to_string(item.oid);
        throw StoreError(std::string(pimstore::KindName(item.kind)) + " " + oid + " holds " + outside->name + " " +
                         IsoDate(outside->value) + ", " + pimstore::OutsideStoreDates() +
                         ", which no calendar reads back: nothing was exported (\"pim edit " + oid +
                         "\" or \"pim delete " + oid + "\" mends it)");
    }
}

}  // namespace

int Export(const std::vector<std::string>& arguments) {
    std::string format, kindName;
    std::vector<std::string> targets;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--format" || argument == "--kind") {
            if (index + 1 >= arguments.size()) throw UsageError("option " + argument + " needs a value");
            std::string& value = argument == "--format" ? format : kindName;
            if (!value.empty()) throw UsageError("option " + argument + " is given twice");
            value = arguments[++index];
        } else if (argument.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + argument + " of export (known: --format, --kind)");
        } else {
            targets.push_back(argument);
        }
    }
    if (format != "vcard" && format != "icalendar") {
        throw UsageError(format.empty() ? "export needs --format vcard or --format icalendar"
                                        : "--format must be vcard or icalendar, not \"" + format + "\"");
    }
    if (targets.size() > 1) throw UsageError("export writes to one file or folder, not " + std::to_string(targets.size()));
    std::vector<ItemKind> kinds;
    if (format == "vcard") {
        if (!kindName.empty() && kindName != "contacts") throw UsageError("vCard holds contacts only, not " + kindName);
        kinds = {ItemKind::Contact};
    } else if (kindName.empty()) {
        kinds = {ItemKind::Appointment, ItemKind::Task};
    } else if (kindName == "calendar") {
        kinds = {ItemKind::Appointment};
    } else if (kindName == "tasks") {
        kinds = {ItemKind::Task};
    } else {
        throw UsageError("iCalendar holds calendar and tasks, not \"" + kindName + "\"");
    }
    auto store = OpenExistingStore();
    std::vector<ItemRecord> items;
    for (ItemKind kind : kinds) {
        std::vector<ItemRecord> some = AllItemsOf(*store, kind);
        items.insert(items.end(), some.begin(), some.end());
    }
    store.reset();
    RefuseDatesOutsideStore(items);
    const bool vcard = format == "vcard";
    auto textOf = [&](std::span<const ItemRecord> chosen) {
        if (!vcard) return CalendarOfItems(chosen);
        std::string text;
        for (const ItemRecord& contact : chosen) text += VCardOfContact(contact);
        return text;
    };
    if (targets.empty()) {
        std::cout << textOf(items);
        return 0;
    }
    const fs::path target = targets[0];
    std::error_code error;
    const bool folder = fs::is_directory(target, error) || (!targets[0].empty() && targets[0].back() == '/');
    if (!folder) {
        WriteFile(target, textOf(items));
        return 0;
    }
    fs::create_directories(target, error);
    if (error) throw StoreError("cannot make the folder " + target.string() + ": " + error.message());
    std::set<std::string> used;
    for (const ItemRecord& item : items) {
        std::string name = FileNameOf(item);
        if (used.count(name) != 0) name += "-" + std::to_string(item.oid);
        used.insert(name);
        WriteFile(target / (name + (vcard ? ".vcf" : ".ics")), textOf(std::span<const ItemRecord>(&item, 1)));
    }
    return 0;
}

}  // namespace ppc::pim
