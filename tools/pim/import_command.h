// pim import FILE|FOLDER...: vCard and iCalendar files into the store, one
// transaction per file.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

extern const std::string ImportUsage;

// arguments[0] is "import". Returns the exit code: 0 when every file was
// imported, 1 when any was refused (each told on standard error).
int Import(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
