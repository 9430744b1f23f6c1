// One item as the text of its own file, and such a text read back.
#pragma once

#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim::sync {

// The one item a vCard or iCalendar file holds; InputError for a file that
// does not read, or holds other than one item.
pimstore::ItemRecord ItemOfText(const std::string& text);

// The writer's vCard 3.0 of a contact, or iCalendar of an appointment or task.
std::string TextOfItem(const pimstore::ItemRecord& record);

}  // namespace ppc::pim::sync
