// pim agenda FROM TO: appointment occurrences and tasks due in a range,
// in date order, each with its date.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

int Agenda(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
