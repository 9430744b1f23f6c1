#include "import_command.h"

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unordered_map>

#include <pimstore.h>

#include "calendar_reader.h"
#include "command_line.h"
#include "contact_of_vcard.h"
#include "store_access.h"
#include "text_encoding.h"
#include "vcard_reader.h"

namespace ppc::pim {

const char* const ImportUsage =
    "usage: pim import [--strict] FILE|FOLDER...\n"
    "  Reads vCard files (2.1, 3.0, 4.0: contacts) and iCalendar files (VEVENT: appointments,\n"
    "  VTODO: tasks), each file as it stands or every .vcf and .ics file of a folder.\n"
    "  An item whose UID the store already holds is updated, not added again.\n"
    "  Each file is stored whole or not at all; a file with a fault is refused with its line.\n"
    "  What the store has no field for is told as a note; --strict refuses such a file too.\n";

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) throw StoreError("cannot read " + file.string());
    // Read straight into its string: a large file is held once, not twice.
    const std::streamoff size = stream.tellg();
    if (size < 0) throw StoreError("cannot read " + file.string());
    std::string bytes(size_t(size), '\0');
    stream.seekg(0);
    stream.read(bytes.data(), std::streamsize(bytes.size()));
    if (!stream) throw StoreError("cannot read " + file.string());
    return bytes;
}

bool IsItemFileName(const fs::path& file) {
    const std::string extension = UpperAscii(file.extension().string());
    return extension == ".VCF" || extension == ".VCARD" || extension == ".ICS" || extension == ".ICAL" ||
           extension == ".IFB";
}

// Hands each item of the file to `each` as it is read; notes go to `notes`.
void ForEachItem(const std::string& bytes, ImportNotes& notes, const std::function<void(ReadItem& item)>& each) {
    if (LooksLikeVCard(bytes)) {
        ForEachVCard(bytes, [&](VCard& card) {
            ReadItem item{ContactOfVCard(card, notes), card.line};
            each(item);
        });
        return;
    }
    ForEachCalendarItem(bytes, notes, each);
}

// What --strict refuses: a file the store cannot keep all of.
struct StrictRefusal {};
// A save the store refused: it ends the file's batch.
struct SaveFailure {
    HRESULT result;
};

// Reads and stores one file, its items one at a time in one transaction;
// false when it was refused. The store is opened at the first file that
// looks like a vCard or iCalendar file, so that other files alone leave no
// store behind.
bool ImportFile(std::shared_ptr<pimstore::Store>& store, const fs::path& path, bool strict) {
    const std::string name = path.string();
    const std::string bytes = ReadBytes(path);
    auto refuse = [&](const InputError& error) {
        std::cerr << name << ":" << error.line << ": " << error.what() << "\n";
        std::cerr << name << ": refused, nothing of it was stored\n";
        return false;
    };
    if (!LooksLikeVCard(bytes) && !LooksLikeCalendar(bytes)) {
        return refuse(InputError(
            1, "not a vCard or iCalendar file (it begins with neither BEGIN:VCARD nor BEGIN:VCALENDAR)"));
    }
    if (!store) store = OpenStore();
    ImportNotes notes;
    size_t counts[4] = {};
    size_t updated = 0;
    auto tell = [&] {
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
                ForEachItem(bytes, notes, [&](ReadItem& item) {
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
    std::cout << name << ": " << counts[int(pimstore::ItemKind::Contact)] << " contacts, "
              << counts[int(pimstore::ItemKind::Appointment)] << " appointments, "
              << counts[int(pimstore::ItemKind::Task)] << " tasks (" << stored - updated << " new, " << updated
              << " updated)\n";
    return true;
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
    std::vector<fs::path> files;
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> inside;
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file(error) && IsItemFileName(entry.path())) inside.push_back(entry.path());
            }
            if (error) throw UsageError("cannot read the folder " + path.string() + ": " + error.message());
            std::sort(inside.begin(), inside.end());
            if (inside.empty()) throw UsageError("the folder " + path.string() + " holds no .vcf or .ics file");
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(path, error)) {
            files.push_back(path);
        } else {
            throw UsageError(path.string() + (fs::exists(path, error) ? " is not a file or folder" : " does not exist"));
        }
    }
    std::shared_ptr<pimstore::Store> store;
    size_t refused = 0;
    for (const fs::path& file : files) {
        if (!ImportFile(store, file, strict)) ++refused;
    }
    return refused == 0 ? 0 : 1;
}

}  // namespace ppc::pim
