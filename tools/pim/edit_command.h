// pim edit OID --field value...: changes fields of one stored item.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

int Edit(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
