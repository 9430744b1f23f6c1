// pim export: the store's contacts as vCard, its appointments and tasks as
// iCalendar, into one file, a folder of one file per item, or the output.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

extern const char* const ExportUsage;

int Export(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
