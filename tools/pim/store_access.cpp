/*
 * Opens the device's store for the commands and turns failed store calls into StoreError messages.
 * Both open functions go through OpenStoreFile and differ only in the mode, which decides whether
 * a missing store is made. A successful open records the store's path and read-only state in two
 * file-wide variables. Check reads them to word a later write failure, so they describe the store
 * opened last.
 */
#include "store_access.h"

#include <cstdio>
#include <filesystem>

#include <pimstore.h>

#include "pimstore/failure_text.h"

namespace ppc::pim {

namespace {

// Where the store that was opened is, and whether it may be written: what a
// failed write names.
std::filesystem::path openedStore;
bool openedReadOnly = false;

std::shared_ptr<pimstore::Store> OpenStoreFile(pimstore::OpenMode mode) {
    pimstore::OpenedStore device = pimstore::Store::OpenDevice(mode);
    // S_FALSE is a success code that FAILED would not catch; testing it before the null store
    // gives a missing store its own advice.
    if (device.result == S_FALSE) {
        throw StoreError("there is no PIM store on this device yet (" + device.shown.string() +
                         "); \"pim add\", \"pim import\" or \"pim sample\" makes one");
    }
    if (!device.store) throw StoreError(device.error);
    openedStore = device.shown;
    openedReadOnly = device.store->ReadOnly();
    return device.store;
}

}  // namespace

std::shared_ptr<pimstore::Store> OpenStore() { return OpenStoreFile(pimstore::OpenMode::CreateWhenMissing); }

std::shared_ptr<pimstore::Store> OpenExistingStore() { return OpenStoreFile(pimstore::OpenMode::ExistingOnly); }

void Check(HRESULT result, const std::string& what) {
    if (result == E_POOM_FULL) {
        throw StoreError(what + " failed: every oid up to " + std::to_string(pimstore::HighestOid) +
                         " has been given out, and oids are never reused, so the store takes no new item");
    }
    if (FAILED(result)) {
        // "0x", eight digits and the terminating null take 11 characters; E_FAIL, for instance,
        // reads 0x80004005.
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        // The causes a user can mend (room on the disk, a file's mode, another
        // program, a date) in words; the others by their code.
        if (result == E_POOM_READONLY && openedReadOnly) {
            throw StoreError(what + " failed: the store " + openedStore.string() +
                             " is read-only (its file or its folder may not be written); nothing was changed (" +
                             code + ")");
        }
        if (result == E_POOM_DISKFULL || result == E_POOM_READONLY || result == E_POOM_BUSY ||
            result == E_POOM_DATERANGE) {
            throw StoreError(what + " failed: " + pimstore::FailureReason(result) + " (" + code + ")");
        }
        throw StoreError(what + " failed (" + code + ")");
    }
}

std::vector<pimstore::ItemRecord> AllItemsOf(pimstore::Store& store, pimstore::ItemKind kind) {
    auto walk = store.WalkWhole(kind);
    std::vector<pimstore::ItemRecord> items;
    pimstore::ItemRecord record;
    HRESULT result;
    while ((result = walk->Next(record)) == S_OK) items.push_back(record);
    // The loop ends on anything but S_OK. Check lets success codes such as S_FALSE pass and throws
    // on a failure, so a list cut short by an error is not returned.
    Check(result, "reading the store");
    return items;
}

}  // namespace ppc::pim
