// pim sync's options, its pairings and what it tells.
#include "sync_command.h"

#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "kernel/device_root.h"
#include "store_access.h"
#include "sync_engine.h"

namespace ppc::pim {

// The header's extern declaration gives this constant external linkage; without that include it
// would be local to this source.
const char* const SyncUsage =
    "usage: pim sync [--contacts DIR] [--calendar DIR] [--tasks DIR] [--conflicts keep-both|store|folder] [--dry-run]\n"
    "  Two-way sync of the store with folders of one .vcf or .ics file per item, as khard, khal,\n"
    "  todoman and vdirsyncer keep them (calendar and tasks may share a folder). What changed on\n"
    "  either side since the last sync goes across: new, changed and deleted items, changes to\n"
    "  different fields of one item merged. A field changed on both sides is a conflict:\n"
    "    keep-both (the default) keeps the folder's version as an item of its own;\n"
    "    store or folder keeps that side's version, the other in the folder's pim-conflicts.\n"
    "  A file that does not read as one item is left alone, and so is its item.\n"
    "  --dry-run tells what would go across and changes nothing.\n";

namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;

std::string CountsText(const sync::DirectionCounts& counts) {
    return std::to_string(counts.added) + " added, " + std::to_string(counts.changed) + " changed, " +
           std::to_string(counts.deleted) + " deleted, " + std::to_string(counts.conflicts) + " conflicts";
}

}  // namespace

// Everything the user typed is checked before the store is opened, so a UsageError thrown here
// leaves both the store and the folders untouched.
int Sync(const std::vector<std::string>& arguments) {
    // --dry-run stands alone while the other options carry a value, so it is taken out before
    // ReadOptions sees the list. The command's name stays at index 0, and the options start at 1.
    std::vector<std::string> rest = {arguments[0]};
    bool dryRun = false;
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (arguments[index] == "--dry-run") {
            dryRun = true;
        } else {
            rest.push_back(arguments[index]);
        }
    }
    const auto options = ReadOptions(rest, 1, {"contacts", "calendar", "tasks", "conflicts"});
    sync::SyncOptions syncOptions;
    syncOptions.dryRun = dryRun;
    if (auto found = options.find("conflicts"); found != options.end()) {
        if (found->second == "keep-both") {
            syncOptions.policy = sync::ConflictPolicy::KeepBoth;
        } else if (found->second == "store") {
            syncOptions.policy = sync::ConflictPolicy::Store;
        } else if (found->second == "folder") {
            syncOptions.policy = sync::ConflictPolicy::Folder;
        } else {
            throw UsageError("--conflicts must be keep-both, store or folder, not \"" + found->second + "\"");
        }
    }
    std::vector<sync::Pairing> pairings;
    // An option that was not given yields nullopt, while one given as empty text is an error.
    // Paths become absolute and normalized, so "a/../b" and "b" compare equal.
    auto folderOf = [&](const char* name) -> std::optional<fs::path> {
        auto found = options.find(name);
        if (found == options.end()) return std::nullopt;
        if (found->second.empty()) throw UsageError(std::string("--") + name + " needs a folder");
        return fs::absolute(fs::path(found->second)).lexically_normal();
    };
    const auto contacts = folderOf("contacts"), calendar = folderOf("calendar"), tasks = folderOf("tasks");
    if (!contacts && !calendar && !tasks) throw UsageError("sync needs --contacts, --calendar or --tasks");
    // The text comparison also covers folders that do not exist yet, for which fs::equivalent only
    // reports an error and returns false. fs::equivalent adds two spellings of one existing
    // folder, such as a symbolic link. A folder that was not given matches nothing.
    auto same = [](const std::optional<fs::path>& one, const std::optional<fs::path>& other) {
        if (!one || !other) return false;
        std::error_code error;
        return *one == *other || fs::equivalent(*one, *other, error);
    };
    if (same(contacts, calendar) || same(contacts, tasks)) {
        throw UsageError("contacts need a folder of their own: vCard and iCalendar files do not share one");
    }
    if (contacts) pairings.push_back({*contacts, {ItemKind::Contact}});
    // A shared folder must be one pairing with both kinds. As two pairings, each pass would report
    // the other kind's files as left alone, and both would use the same state folder.
    if (same(calendar, tasks)) {
        pairings.push_back({*calendar, {ItemKind::Appointment, ItemKind::Task}});
    } else {
        if (calendar) pairings.push_back({*calendar, {ItemKind::Appointment}});
        if (tasks) pairings.push_back({*tasks, {ItemKind::Task}});
    }
    // All folders are checked before the first is synced, so a bad second path does not stop the
    // command halfway. A folder that does not exist yet passes.
    for (const sync::Pairing& pairing : pairings) {
        std::error_code error;
        if (fs::exists(pairing.folder, error) && !fs::is_directory(pairing.folder, error)) {
            throw UsageError(pairing.folder.string() + " is not a folder");
        }
    }
    // A dry run may not make a store, so on a device without one it ends in a StoreError instead.
    auto store = dryRun ? OpenExistingStore() : OpenStore();
    // The state is the pairing's with this device's store: another device's
    // root syncing the same folder starts afresh, matching by UID.
    const std::string storeName = (fs::absolute(kernel::DeviceRoot()).lexically_normal() / "pim.vol").string();
    bool leftAlone = false;
    const std::string would = dryRun ? " (dry run, nothing changed)" : "";
    // Pairings are synced one after another, contacts first. A StoreError in a later one leaves
    // the earlier ones synced and their results already printed.
    for (const sync::Pairing& pairing : pairings) {
        const sync::SyncReport report = sync::SyncFolder(*store, storeName, pairing, syncOptions);
        const std::string folder = pairing.folder.string();
        // Files left alone go to the error stream; conflicts and counts go to standard output.
        for (const std::string& problem : report.leftAlone) std::cerr << problem << "\n";
        for (const sync::SyncConflict& conflict : report.conflicts) {
            std::string fields;
            // Joins the names with commas: two fields "a" and "b" give "a, b".
            for (const std::string& field : conflict.fields) fields += (fields.empty() ? "" : ", ") + field;
            std::cout << folder << ": conflict: " << conflict.fileName << " (UID " << conflict.uid << "), " << fields
                      << " changed on both sides: " << conflict.outcome << "\n";
        }
        std::cout << folder << ": to the store: " << CountsText(report.toStore) << would << "\n";
        std::cout << folder << ": to the folder: " << CountsText(report.toFolder) << would << "\n";
        leftAlone = leftAlone || !report.leftAlone.empty();
    }
    // One left-alone file in any pairing makes the exit code 1, though the rest was synced.
    // Conflicts alone still give 0, since the policy has settled them.
    return leftAlone ? 1 : 0;
}

}  // namespace ppc::pim
