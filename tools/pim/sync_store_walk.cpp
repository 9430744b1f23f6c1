// The walk over the store's UID index a page at a time, with each series'
// changed occurrences.
#include "sync_store_walk.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "store_access.h"

namespace ppc::pim::sync {

namespace {

using pimstore::ItemKind;

// Items a page: a page is held whole.
constexpr int PageItems = 256;

}  // namespace

StoreWalk::StoreWalk(pimstore::Store& store, std::vector<ItemKind> kinds) : store_(store), kinds_(std::move(kinds)) {
    std::sort(kinds_.begin(), kinds_.end(), [](ItemKind one, ItemKind other) { return int(one) < int(other); });
    kinds_.erase(std::unique(kinds_.begin(), kinds_.end()), kinds_.end());
}

bool StoreWalk::Fill() {
    while (kind_ < kinds_.size()) {
        const ItemKind kind = kinds_[kind_];
        std::optional<std::pair<std::u16string, uint32_t>> after;
        if (started_) after.emplace(last_.key.second, last_.oid);
        const std::unique_ptr<pimstore::ItemWalk> walk = store_.WalkUidPage(kind, withUid_, after, PageItems);
        pimstore::ItemRecord record;
        HRESULT result;
        while ((result = walk->Next(record)) == S_OK) {
            page_.push_back({{record.kind, record.uid}, record.oid, HashOfRecord(record)});
        }
        Check(result, "reading the store");
        if (!page_.empty()) {
            started_ = true;
            last_ = page_.back();
            if (page_.size() < size_t(PageItems)) {
                // The part's last page: the next read begins the next part.
                started_ = false;
                if (withUid_) ++kind_;
                withUid_ = !withUid_;
            }
            return true;
        }
        started_ = false;
        if (withUid_) ++kind_;
        withUid_ = !withUid_;
    }
    return false;
}

bool StoreWalk::Next(StoreItem& item) {
    if (page_.empty() && !Fill()) return false;
    item = std::move(page_.front());
    page_.pop_front();
    // The sync goes by this order: a store whose index orders otherwise is
    // not one it can go along.
    if (given_ && KeyLess(item.key, previous_.key)) {
        throw StoreError("the store's items do not come in the order of their UIDs");
    }
    given_ = true;
    previous_.key = item.key;
    return true;
}

}  // namespace ppc::pim::sync
