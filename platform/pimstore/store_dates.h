// The dates the store keeps: 1 January 1900 to 31 December 2999, besides
// its "no date" where a date may be unset. Every way into the store and
// out of it asks here, so that whatever goes out comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

inline constexpr int FirstStoreYear = 1900;
inline constexpr int LastStoreYear = 2999;

// "1900-01-01 to 2999-12-31", as messages name the range.
std::string StoreDateRange();
// "outside the dates the store holds, 1900-01-01 to 2999-12-31"
std::string OutsideStoreDates();

// Whether the store keeps the date: its day, with the time rounded to the
// second as it is shown and written out, lies within the range.
bool IsStoreDate(double date);
bool IsStoreDay(int64_t day);

// The first of the item's dates that the store does not keep, named as the
// object model names it ("Start", "DueDate", "PatternEndDate", ...), or
// nothing when it keeps them all.
struct DateOutsideStore {
    std::string name;
    double value;
};
std::optional<DateOutsideStore> FirstDateOutsideStore(const ItemRecord& record);

}  // namespace ppc::pimstore
