// The store's items of a pairing's kinds one at a time in key order (the
// order of the store's UID index), each as its key, oid and hash: a sync
// goes along them beside its state without holding either.
#pragma once

#include <deque>
#include <vector>

#include "pimstore/store.h"
#include "sync_state.h"

namespace ppc::pim::sync {

struct StoreItem {
    ItemKey key;
    uint32_t oid = 0;
    uint64_t hash = 0;  // HashOfRecord
};

class StoreWalk {
public:
    StoreWalk(pimstore::Store& store, std::vector<pimstore::ItemKind> kinds);
    // The next item; false after the last. Items without a UID come first
    // in their kind, with the empty UID. Throws StoreError when the store
    // cannot be read. The items are read a page at a time, each page a
    // statement of its own: between two calls the store may be written,
    // and the walk goes on after the last item it gave.
    bool Next(StoreItem& item);

private:
    bool Fill();
    pimstore::Store& store_;
    std::vector<pimstore::ItemKind> kinds_;
    size_t kind_ = 0;
    bool withUid_ = false;
    bool started_ = false;  // of the kind and part of it (with a UID or without)
    std::deque<StoreItem> page_;
    StoreItem last_;  // of the kind and part, the last read
    StoreItem previous_;  // the last given
    bool given_ = false;
};

}  // namespace ppc::pim::sync
