// ISO dates in a restriction typed on the command line: the tool takes
// "2026-12-01" and "2026-12-01T09:30" as every other command does, and the
// object model's restriction language wants "12/01/2026 09:30".
#pragma once

#include <string>
#include <string_view>

#include "pimstore/item_record.h"

namespace ppc::pim {

// The restriction with each quoted ISO date that is compared with a date
// property rewritten in the object model's form; everything else as typed.
std::u16string WithRestrictionDates(pimstore::ItemKind kind, std::u16string_view restriction);

}  // namespace ppc::pim
