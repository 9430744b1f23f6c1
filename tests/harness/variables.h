// The variables a test sets for a program it runs: a value sets one, no value
// removes it from what the program inherits.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace ppc::testing {

using Variables = std::map<std::string, std::optional<std::string>>;

}  // namespace ppc::testing
