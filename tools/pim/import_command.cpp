#include "import_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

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
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw StoreError("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    if (stream.bad()) throw StoreError("cannot read " + file.string());
    return bytes.str();
}

bool IsItemFileName(const fs::path& file) {
    const std::string extension = UpperAscii(file.extension().string());
    return extension == ".VCF" || extension == ".VCARD" || extension == ".ICS" || extension == ".ICAL" ||
           extension == ".IFB";
}

ReadFile ReadItems(const std::string& bytes) {
    if (LooksLikeVCard(bytes)) {
        ReadFile file;
        for (const VCard& card : ReadVCards(bytes)) {
            file.items.push_back({ContactOfVCard(card, file.notes), card.line});
        }
        return file;
    }
    if (LooksLikeCalendar(bytes)) return ReadCalendar(bytes);
    throw InputError(1, "not a vCard or iCalendar file (it begins with neither BEGIN:VCARD nor BEGIN:VCALENDAR)");
}

// Reads and stores one file; false when it was refused.
// The store is opened at the first file that has something to store, so
// that refused files alone leave no store behind.
bool ImportFile(std::shared_ptr<pimstore::Store>& store, const fs::path& path, bool strict) {
    const std::string name = path.string();
    ReadFile file;
    try {
        file = ReadItems(ReadBytes(path));
    } catch (const InputError& error) {
        std::cerr << name << ":" << error.line << ": " << error.what() << "\n";
        std::cerr << name << ": refused, nothing of it was stored\n";
        return false;
    }
    // The same UID twice in one file: the later item is the one kept.
    std::vector<ReadItem> items;
    for (ReadItem& item : file.items) {
        auto same = std::find_if(items.begin(), items.end(), [&](const ReadItem& kept) {
            return kept.record.kind == item.record.kind && kept.record.uid == item.record.uid;
        });
        if (same != items.end()) {
            file.notes.Add(item.line, "an item with the UID of the one on line " + std::to_string(same->line) +
                                          " replaces it");
            *same = std::move(item);
        } else {
            items.push_back(std::move(item));
        }
    }
    for (const auto& [message, note] : file.notes.InOrder()) {
        std::cerr << name << ":" << note.firstLine << ": " << (strict ? "" : "note: ") << message;
        if (note.count > 1) std::cerr << " (" << note.count << " times)";
        std::cerr << "\n";
    }
    if (strict && !file.notes.Empty()) {
        std::cerr << name << ": refused (--strict): the store cannot keep all of it; nothing of it was stored\n";
        return false;
    }
    std::vector<pimstore::ItemRecord> records;
    records.reserve(items.size());
    for (ReadItem& item : items) records.push_back(std::move(item.record));
    size_t replaced = 0;
    if (!store) store = OpenStore();
    const HRESULT result = store->SaveAllByUid(records, &replaced);
    if (result == E_POOM_FULL) throw StoreError("the store has no object identifiers left for " + name);
    Check(result, "storing " + name);
    size_t counts[4] = {};
    for (const pimstore::ItemRecord& record : records) ++counts[int(record.kind)];
    std::cout << name << ": " << counts[int(pimstore::ItemKind::Contact)] << " contacts, "
              << counts[int(pimstore::ItemKind::Appointment)] << " appointments, "
              << counts[int(pimstore::ItemKind::Task)] << " tasks (" << records.size() - replaced << " new, "
              << replaced << " updated)\n";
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
