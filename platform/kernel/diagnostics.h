// What the device tells the user on standard error, and the running program's name.
#pragma once

#include <string>
#include <string_view>

namespace ppc::kernel {

// A diagnostic for the user on standard error, prefixed with the program name.
void Warn(std::string_view message);
// The same, once per process for each distinct message, and recorded in the
// trace: for a cause that every later call would meet again.
void WarnOnce(std::string_view message);
// A call the layer does not implement: logs its name and arguments, sets
// ERROR_CALL_NOT_IMPLEMENTED. The caller then returns its failure value.
void NotImplemented(std::string_view call, std::string_view arguments = {});

// Name of the running program (for "start NAME"), set at start-up.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

}  // namespace ppc::kernel
