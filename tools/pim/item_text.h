// How the pim tool writes items: the one-line text of `list`, the fields
// of `show`.
#pragma once

#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

// A contact's "First Last", an appointment's or task's subject.
std::string ListText(const pimstore::ItemRecord& record);
// One "Name<TAB>value" line per field that has a value.
std::string ShowText(const pimstore::ItemRecord& record);
// An automation date as YYYY-MM-DDTHH:MM.
std::string IsoDate(double date);

}  // namespace ppc::pim
