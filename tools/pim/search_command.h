// pim search TEXT: the items vesperon's search finds for TEXT, through the
// same matching code and the same object model.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

int Search(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
