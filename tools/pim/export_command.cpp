#include "export_command.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <functional>
#include <vector>
#include <sstream>
#include <fstream>
#include <iostream>

#include "calendar_writer.h"
#include "command_line.h"
#include "item_file_name.h"
#include "item_text.h"
#include "kernel/unicode_text.h"
#include "pimstore/store_dates.h"
#include "store_access.h"
#include "sync_state.h"
#include "unchanged_file.h"
#include "vcard_writer.h"

namespace ppc::pim {

const char* const ExportUsage =
    "usage: pim export --format vcard|icalendar [--kind contacts|calendar|tasks] [FILE|FOLDER]\n"
    "  vcard: the contacts as vCard 3.0; icalendar: appointments and tasks (or the --kind) as iCalendar.\n"
    "  Into FILE, into FOLDER (an existing folder, or a name ending in /) as one file per item\n"
    "  named by its UID, or to the output when neither is given. Items are read and written one\n"
    "  at a time; a file is written beside its target and renamed over it when whole.\n";

namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;
using pimstore::ItemRecord;

// Written beside the target and renamed over it: a reader never sees half
// a file, and a failed export (of the writing, or of the store's reading
// while `write` streams into it) leaves the old file as it was.
void WriteFile(const fs::path& file, const std::function<void(std::ostream&)>& write) {
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(getpid());
    auto removeTemporary = [&] {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    };
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        try {
            write(stream);
        } catch (...) {
            stream.close();
            removeTemporary();
            throw;
        }
        stream.flush();
        if (!stream) {
            stream.close();
            removeTemporary();
            throw StoreError("cannot write " + file.string());
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        removeTemporary();
        throw StoreError("cannot write " + file.string());
    }
}

// The text of a plain file already there (not through a link), if any.
std::optional<std::string> ExistingText(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A UID as a file name; one that cannot be is named by the oid.
std::string FileNameOf(const ItemRecord& record) {
    return FileStemOfUid(kernel::ToUtf8(record.uid)).value_or("item-" + std::to_string(record.oid));
}

// An item with a date the store does not keep (saved before the store
// kept to its range) would be written as a date no calendar reads back:
// the export is refused, naming the item.
void RefuseDateOutsideStore(const ItemRecord& item) {
    const auto outside = pimstore::FirstDateOutsideStore(item);
    if (!outside) return;
    const std::string oid = std::to_string(item.oid);
    throw StoreError(std::string(pimstore::KindName(item.kind)) + " " + oid + " holds " + outside->name + " " +
                     IsoDate(outside->value) + ", " + pimstore::OutsideStoreDates() +
                     ", which no calendar reads back: nothing was exported (\"pim edit " + oid +
                     "\" or \"pim delete " + oid + "\" mends it)");
}

// The file names given out so far, each held as a 64-bit hash in an open
// table (8 bytes a name at most twice over) rather than as its text: an
// export of a million items held 80 MB of names.
// FIXME: two names of one hash (about one export in 10^7 at a million
// items) would give the second item its name with the oid added.
class NamesGiven {
public:
    // False when the name was given out already; it is given out now.
    bool Take(const std::string& name) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        return Insert(slots_, std::max<uint64_t>(sync::HashOfBytes(name), 1));
    }

private:
    bool Insert(std::vector<uint64_t>& slots, uint64_t hash) {
        const size_t mask = slots.size() - 1;
        for (size_t index = size_t(hash) & mask;; index = (index + 1) & mask) {
            if (slots[index] == hash) return false;
            if (slots[index] == 0) {
                slots[index] = hash;
                ++count_;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<uint64_t> larger(std::max<size_t>(slots_.size() * 2, 1024), 0);
        count_ = 0;
        for (uint64_t hash : slots_)
            if (hash != 0) Insert(larger, hash);
        slots_.swap(larger);
    }
    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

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
    // The items are read one at a time and each written as it is read:
    // memory stays flat however many the store holds.
    auto eachItem = [&](const std::function<void(const ItemRecord&)>& each) {
        for (ItemKind kind : kinds) {
            auto walk = store->WalkWhole(kind);
            ItemRecord record;
            HRESULT result;
            while ((result = walk->Next(record)) == S_OK) each(record);
            Check(result, "reading the store");
        }
    };
    // A first reading refuses an item with a date the store does not keep
    // before anything is written, holding nothing.
    eachItem(RefuseDateOutsideStore);
    const bool vcard = format == "vcard";
    auto writeItems = [&](std::ostream& out, const std::function<void(const std::function<void(const ItemRecord&)>&)>& items) {
        if (vcard) {
            items([&](const ItemRecord& contact) { out << VCardOfContact(contact); });
            return;
        }
        CalendarOutput calendar(out);
        items([&](const ItemRecord& record) { calendar.Add(record); });
        calendar.Finish();
    };
    if (targets.empty()) {
        writeItems(std::cout, eachItem);
        return 0;
    }
    const fs::path target = targets[0];
    std::error_code error;
    const bool folder = fs::is_directory(target, error) || (!targets[0].empty() && targets[0].back() == '/');
    if (!folder) {
        WriteFile(target, [&](std::ostream& out) { writeItems(out, eachItem); });
        return 0;
    }
    fs::create_directories(target, error);
    if (error) throw StoreError("cannot make the folder " + target.string() + ": " + error.message());
    NamesGiven used;
    eachItem([&](const ItemRecord& item) {
        std::string name = FileNameOf(item);
        if (!used.Take(name)) {
            name += "-" + std::to_string(item.oid);
            used.Take(name);
        }
        const fs::path file = target / (name + (vcard ? ".vcf" : ".ics"));
        std::ostringstream text;
        writeItems(text, [&](const std::function<void(const ItemRecord&)>& each) { each(item); });
        // What a sync tool compares by its time and bytes stays as it is
        // when its item did not change.
        if (const auto old = ExistingText(file); old && SameApartFromStamps(*old, text.str())) return;
        WriteFile(file, [&](std::ostream& out) { out << text.str(); });
    });
    return 0;
}

}  // namespace ppc::pim
