// The device's store as the pim tool's commands open it, and how a failed
// store call becomes a message.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <objbase.h>

#include "pimstore/store.h"

namespace ppc::pim {

// A store problem (cannot open, busy, a failed write): exit code 1.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Commands that add to the store make it when the device has none yet.
std::shared_ptr<pimstore::Store> OpenStore();
// Commands that read, change or remove leave a device without a store as it
// is, and say so.
std::shared_ptr<pimstore::Store> OpenExistingStore();

// Throws StoreError naming `what` when `result` is a failure.
void Check(HRESULT result, const std::string& what);

// Every item of the kind, a series with its changed occurrences, UIDs
// included; throws StoreError when the store cannot be read.
std::vector<pimstore::ItemRecord> AllItemsOf(pimstore::Store& store, pimstore::ItemKind kind);

}  // namespace ppc::pim
