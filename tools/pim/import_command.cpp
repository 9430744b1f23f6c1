#include "import_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <iostream>
#include <unordered_map>

#include <pimstore.h>

#include "calendar_reader.h"
#include "command_line.h"
#include "contact_of_vcard.h"
#include "kernel/descriptor.h"
#include "read_limits.h"
#include "store_access.h"
#include "text_encoding.h"
#include "vcard_reader.h"

namespace ppc::pim {

const std::string ImportUsage =
    "usage: pim import [--strict] FILE|FOLDER...\n"
    "  Reads vCard files (2.1, 3.0, 4.0: contacts) and iCalendar files (VEVENT: appointments,\n"
    "  VTODO: tasks), each file as it stands or every .vcf and .ics file of a folder.\n"
    "  An item whose UID the store already holds is updated, not added again.\n"
    "  Each file is stored in one transaction. An item with a fault of its own (a card or event\n"
    "  with a broken line, a value that cannot be read, no DTSTART, no END) is told with its line\n"
    "  and skipped, the rest of its file stored; a file cut short keeps the items that end in it.\n"
    "  A file that is not a vCard or iCalendar file, or is beyond the limits below, is refused.\n"
    "  A time zone named without a VTIMEZONE that the tz database does not hold is read as\n"
    "  floating time, with a note. What the store has no field for is told as a note.\n"
    "  --strict refuses a file with a faulty item or a note, storing nothing of it.\n"
    "  The exit status is 1 when a file was refused or an item skipped.\n"
    "  A folder's symbolic links are not followed, nor its folders read: each entry passed\n"
    "  over (a link, a folder, a FIFO, a socket, a device, a file of another name) is told.\n"
    "  Refused as beyond what real files hold: a file over " + SizeText(kLargestFile) +
    ", one property over " + SizeText(kLongestProperty) + ",\n"
    "  one card or component (an event with its alarms) over " + SizeText(kLargestItem) +
    ", nesting over " + std::to_string(kDeepestNesting) + " deep,\n"
    "  and over " + SizeText(kLargestItem) +
    " of what a calendar file holds until its end (its time zones;\n"
    "  its changed occurrences with their series).\n";

namespace {

namespace fs = std::filesystem;

using kernel::Descriptor;

// A file to import: by its own path, or by its name in a folder opened
// before (whose links are not followed).
struct ImportSource {
    std::string name;  // as told
    std::shared_ptr<Descriptor> folder;
    std::string entry;  // in `folder`
};

// What kind of entry a folder's entry is, for the note that it was passed over.
std::string KindOfEntry(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link (a folder's links are not followed)";
    if (S_ISDIR(mode)) return "a folder (the folders in a folder are not read)";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The file opened for reading, neither following a folder's link nor
// waiting on a FIFO, and checked to be a regular file of at most the
// largest size; an InputError otherwise.
Descriptor OpenToRead(const ImportSource& source) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    Descriptor file(source.folder ? openat(source.folder->get(), source.entry.c_str(), flags | O_NOFOLLOW)
                                  : open(source.name.c_str(), flags));
    if (!file.valid()) {
        if (errno == ELOOP && source.folder) throw InputError(1, KindOfEntry(S_IFLNK));
        throw StoreError("cannot read " + source.name + ": " + std::strerror(errno));
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0) throw StoreError("cannot read " + source.name + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw InputError(1, KindOfEntry(status.st_mode));
    if (uint64_t(status.st_size) > kLargestFile) {
        throw InputError(1, "the file holds " + std::to_string(status.st_size) + " bytes, more than the " +
                                SizeText(kLargestFile) + " pim import reads of one");
    }
    return file;
}

// The first bytes of the file, by which its kind is told.
std::string FirstBytes(const Descriptor& file, const std::string& name) {
    std::string bytes(4096, '\0');
    ssize_t count;
    do {
        count = pread(file.get(), bytes.data(), bytes.size(), 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw StoreError("cannot read " + name + ": " + std::strerror(errno));
    bytes.resize(size_t(count));
    return bytes;
}

bool IsItemFileName(const std::string& name) {
    const std::string extension = UpperAscii(fs::path(name).extension().string());
    return extension == ".VCF" || extension == ".VCARD" || extension == ".ICS" || extension == ".ICAL" ||
           extension == ".IFB";
}

// Hands each item of the file to `each` as it is read; notes go to `notes`.
void ForEachItem(TextSource& text, bool vcard, ImportNotes& notes, const std::function<void(ReadItem& item)>& each) {
    if (vcard) {
        ForEachVCard(text, notes, [&](VCard& card) {
            ReadItem item{ContactOfVCard(card, notes), card.line};
            each(item);
        });
        return;
    }
    ForEachCalendarItem(text, notes, each);
}

// What --strict refuses: a file the store cannot keep all of.
struct StrictRefusal {};
// A save the store refused: it ends the file's batch.
struct SaveFailure {
    HRESULT result;
};

// Reads and stores one file, its items one at a time in one transaction;
// false when it was refused or an item of it skipped. The store is opened at the first file that
// looks like a vCard or iCalendar file, so that other files alone leave no
// store behind.
bool ImportFile(std::shared_ptr<pimstore::Store>& store, const ImportSource& source, bool strict) {
    const std::string& name = source.name;
    auto refuse = [&](const InputError& error) {
        std::cerr << name << ":" << error.line << ": " << error.what() << "\n";
        std::cerr << name << ": refused, nothing of it was stored\n";
        return false;
    };
    Descriptor file;
    try {
        file = OpenToRead(source);
    } catch (const InputError& error) {
        return refuse(error);
    }
    const std::string bytes = FirstBytes(file, name);
    const bool vcard = LooksLikeVCard(bytes);
    if (!vcard && !LooksLikeCalendar(bytes)) {
        return refuse(InputError(
            1, "not a vCard or iCalendar file (it begins with neither BEGIN:VCARD nor BEGIN:VCALENDAR)"));
    }
    if (!store) store = OpenStore();
    ImportNotes notes(strict);
    size_t counts[4] = {};
    size_t updated = 0;
    auto tell = [&] {
        for (const SkippedItem& skipped : notes.Skipped()) {
            std::cerr << name << ":" << skipped.line << ": " << skipped.message << "\n";
            std::cerr << name << ":" << skipped.itemLine << ": skipped: "
                      << (skipped.item.empty() ? "this line" : "the " + skipped.item + " that begins here")
                      << ", the rest of the file stored\n";
        }
        for (const auto& [message, note] : notes.InOrder()) {
            std::cerr << name << ":" << note.firstLine << ": " << (strict ? "" : "note: ") << message;
            if (note.count > 1) std::cerr << " (" << note.count << " times)";
            std::cerr << "\n";
        }
    };
    HRESULT result = S_OK;
    try {
        result = store->SaveEachByUid(
            [&](const pimstore::Store::SaveOne& save) {
                // The line each saved item began on, by oid: an item whose
                // UID came earlier in the file is saved over that one.
                std::unordered_map<uint32_t, int> lineOfSaved;
                TextOfFile text(file.get(), kLargestFile);
                ForEachItem(text, vcard, notes, [&](ReadItem& item) {
                    item.record.oid = 0;
                    const HRESULT saved = save(item.record);
                    if (FAILED(saved)) throw SaveFailure{saved};
                    const auto [earlier, first] = lineOfSaved.try_emplace(item.record.oid, item.line);
                    if (!first) {
                        // The later item is the one kept, in the place of the first.
                        notes.Add(item.line, "an item with the UID of the one on line " +
                                                 std::to_string(earlier->second) + " replaces it");
                        return;
                    }
                    if (saved == S_FALSE) ++updated;
                    ++counts[int(item.record.kind)];
                });
                if (strict && !notes.Empty()) throw StrictRefusal();
            },
            nullptr);
    } catch (const InputError& error) {
        return refuse(error);
    } catch (const SaveFailure& failure) {
        result = failure.result;
    } catch (const StrictRefusal&) {
        tell();
        std::cerr << name << ": refused (--strict): the store cannot keep all of it; nothing of it was stored\n";
        return false;
    }
    if (result == E_POOM_FULL) throw StoreError("the store has no object identifiers left for " + name);
    Check(result, "storing " + name);
    tell();
    const size_t stored = counts[1] + counts[2] + counts[3];
    const size_t skipped = notes.Skipped().size();
    std::cout << name << ": " << counts[int(pimstore::ItemKind::Contact)] << " contacts, "
              << counts[int(pimstore::ItemKind::Appointment)] << " appointments, "
              << counts[int(pimstore::ItemKind::Task)] << " tasks (" << stored - updated << " new, " << updated
              << " updated" << (skipped > 0 ? "; " + std::to_string(skipped) + " skipped" : "") << ")\n";
    return skipped == 0;
}

}  // namespace

int Import(const std::vector<std::string>& arguments) {
    bool strict = false;
    std::vector<fs::path> paths;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--strict") {
            strict = true;
        } else if (argument.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + argument + " of import (known: --strict)");
        } else {
            paths.emplace_back(argument);
        }
    }
    if (paths.empty()) throw UsageError("import needs a file or folder");
    // Every path is checked before anything is stored.
    std::vector<ImportSource> files;
    std::vector<std::string> passedOver;  // a folder's entries, with why
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            auto folder = std::make_shared<Descriptor>(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!folder->valid()) throw UsageError("cannot read the folder " + path.string() + ": " + std::strerror(errno));
            // The folder's entries by its descriptor, each looked at without
            // following a link: a link to a file outside it is not read.
            const int listed = dup(folder->get());
            DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
            if (listing == nullptr) {
                if (listed >= 0) close(listed);
                throw UsageError("cannot read the folder " + path.string() + ": " + std::strerror(errno));
            }
            std::vector<std::string> names;
            while (const dirent* entry = readdir(listing)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..") names.push_back(entryName);
            }
            closedir(listing);
            std::sort(names.begin(), names.end());
            const size_t before = files.size();
            for (const std::string& entryName : names) {
                const std::string shown = (path / entryName).string();
                struct stat status {};
                if (fstatat(folder->get(), entryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    passedOver.push_back(shown + ": passed over: " + std::strerror(errno));
                } else if (!S_ISREG(status.st_mode)) {
                    passedOver.push_back(shown + ": passed over: " + KindOfEntry(status.st_mode));
                } else if (!IsItemFileName(entryName)) {
                    passedOver.push_back(shown + ": passed over: not named .vcf, .vcard, .ics, .ical or .ifb");
                } else {
                    files.push_back({shown, folder, entryName});
                }
            }
            if (files.size() == before) {
                for (const std::string& line : passedOver) std::cerr << line << "\n";
                throw UsageError("the folder " + path.string() + " holds no .vcf or .ics file");
            }
        } else if (fs::is_regular_file(path, error)) {
            files.push_back({path.string(), nullptr, {}});
        } else {
            throw UsageError(path.string() + (fs::exists(path, error) ? " is not a file or folder" : " does not exist"));
        }
    }
    for (const std::string& line : passedOver) std::cerr << line << "\n";
    std::shared_ptr<pimstore::Store> store;
    size_t refused = 0;
    for (const ImportSource& file : files) {
        if (!ImportFile(store, file, strict)) ++refused;
    }
    return refused == 0 ? 0 : 1;
}

}  // namespace ppc::pim
