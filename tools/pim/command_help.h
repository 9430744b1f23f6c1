// What `pim COMMAND --help` prints for each command, and the tool's version.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

inline constexpr const char* Version = "pim 1.2 (PIM store version 2)";

// The usage text of one command, or nothing for an unknown one.
const char* UsageOf(const std::string& command);

// Whether the command's arguments ask for its help (-h or --help).
bool AsksForHelp(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
