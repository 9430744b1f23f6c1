// Runs kernel_probe, the kernel in a fresh process, with chosen variables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "program.h"

namespace ppc::testing {

// An empty value removes the variable, as an unset one at a user's shell.
using Environment = std::vector<std::pair<std::string, std::string>>;

StartedProgram StartProbe(const std::vector<std::string>& arguments, const Environment& environment);
ProgramRun RunProbe(const std::vector<std::string>& arguments, const Environment& environment);

}  // namespace ppc::testing
