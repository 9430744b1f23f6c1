// Accelerator tables: LoadAccelerators and the entries behind a table handle.
// A resource entry is 8 bytes: flags, key, command, padding; 0x80 in the
// flags marks the last one.
#include <map>
#include <mutex>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "ce/user.h"
#include "kernel/diagnostics.h"
#include "resources/byte_reader.h"
#include "resources/handle_table.h"
#include "resources/module.h"
#include "resources/resource_caches.h"
#include "resources/resource_name.h"

namespace ppc::resources {
namespace {

constexpr WORD kLastEntry = 0x80;
constexpr size_t kEntryBytes = 8;

struct AcceleratorTable {
    std::vector<ACCEL> entries;
    // Set only by LoadAccelerators; DestroyAcceleratorHandle refuses tables that have it.
    bool fromResource = false;
};

HandleTable<HACCEL, AcceleratorTable>& Tables() {
    static HandleTable<HACCEL, AcceleratorTable> tables;
    return tables;
}

// A table loaded from a resource is shared by every load of it.
struct LoadedTables {
    std::mutex lock;
    // Keyed by the address of the resource's bytes, so an entry holds only while its module stays
    // in place; ForgetAcceleratorsIn drops it.
    std::map<const uint8_t*, HACCEL> byData;
};

LoadedTables& Loaded() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static LoadedTables& loaded = *new LoadedTables;
    return loaded;
}

}  // namespace

std::optional<std::vector<ACCEL>> ParseAccelerators(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    std::vector<ACCEL> entries;
    // Stops at the entry marked last and ignores what follows it. Without a mark the whole table
    // is refused: 12 bytes give one entry, the 4 left over are too few for another, and the caller
    // gets nothing.
    while (reader.remaining() >= kEntryBytes) {
        WORD flags = reader.Word();
        ACCEL entry;
        // The end mark belongs to the resource format, not to the entry, so it is taken out: flags
        // 0x81 give fVirt 0x01 and end the table.
        entry.fVirt = BYTE(flags & ~kLastEntry);
        entry.key = reader.Word();
        entry.cmd = reader.Word();
        // Steps over the padding, so the next entry is read from its own first byte.
        reader.Word();
        entries.push_back(entry);
        if (flags & kLastEntry) return entries;
    }
    kernel::Warn("accelerator table of " + std::to_string(bytes.size()) + " bytes has no last entry");
    return std::nullopt;
}

const std::vector<ACCEL>* AcceleratorEntries(HACCEL table) {
    const AcceleratorTable* found = Tables().Get(table);
    return found != nullptr ? &found->entries : nullptr;
}

HACCEL CreateAcceleratorHandle(std::vector<ACCEL> entries) {
    auto table = std::make_unique<AcceleratorTable>();
    table->entries = std::move(entries);
    return Tables().Add(std::move(table));
}

// Has to run before another module can take up the same addresses; otherwise a load there would
// find the old entry and return the wrong table.
void ForgetAcceleratorsIn(std::span<const uint8_t> moduleBytes) {
    LoadedTables& loaded = Loaded();
    std::lock_guard guard(loaded.lock);
    for (auto entry = loaded.byData.begin(); entry != loaded.byData.end();) {
        if (LiesIn(entry->first, moduleBytes)) {
            Tables().Remove(entry->second);
            entry = loaded.byData.erase(entry);
        } else {
            ++entry;
        }
    }
}

bool DestroyAcceleratorHandle(HACCEL table) {
    const AcceleratorTable* found = Tables().Get(table);
    // A table from a resource stays, because other loads may hold the same handle and byData would
    // go on returning it.
    if (found == nullptr || found->fromResource) return false;
    return Tables().Remove(table);
}

}  // namespace ppc::resources

HACCEL LoadAccelerators(HINSTANCE instance, LPCWSTR name) {
    using namespace ppc::resources;
    std::optional<std::span<const uint8_t>> data = Find(instance, RT_ACCELERATOR, name);
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    LoadedTables& loaded = Loaded();
    // Held from the lookup to the insertion, so two threads loading the same resource cannot each
    // create a table for it.
    std::lock_guard guard(loaded.lock);
    if (auto known = loaded.byData.find(data->data()); known != loaded.byData.end()) return known->second;
    std::optional<std::vector<ACCEL>> entries = ParseAccelerators(*data);
    // A failure is not remembered: the next load of this resource parses it and warns again.
    if (!entries) {
        ppc::kernel::Warn("accelerator table " + Describe(name) + " is malformed");
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto table = std::make_unique<AcceleratorTable>();
    table->entries = std::move(*entries);
    table->fromResource = true;
    HACCEL handle = Tables().Add(std::move(table));
    loaded.byData[data->data()] = handle;
    return handle;
}
