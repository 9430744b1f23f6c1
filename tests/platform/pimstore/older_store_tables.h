// The store's tables as its earlier versions made them, for the tests that
// open such a file.
#pragma once

#include <string>

namespace ppc::testing {

// SQL that makes, in an empty file, the tables of the store's `version`
// (its user_version) without rows: 0 had no UIDs and no deleted
// occurrences; 1 had those, but no notes, reminders or changed occurrences;
// 2 had those, but kept no vCard properties of contacts.
std::string OlderStoreTables(int version);

}  // namespace ppc::testing
