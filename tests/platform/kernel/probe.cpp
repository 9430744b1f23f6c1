// Runs kernel_probe with chosen variables.
#include "probe.h"

namespace ppc::testing {
namespace {

// An empty value becomes nullopt, which marks the variable for removal. A name given twice keeps
// its last entry.
Variables ProbeVariables(const Environment& environment) {
    Variables variables;
    for (const auto& [name, value] : environment) {
        if (value.empty()) variables[name] = std::nullopt;
        else variables[name] = value;
    }
    return variables;
}

}  // namespace

// Hands back the started program itself, where RunProbe returns a run's results, such as its exit
// code and output.
StartedProgram StartProbe(const std::vector<std::string>& arguments, const Environment& environment) {
    return StartedProgram(KERNEL_PROBE, arguments, ProbeVariables(environment));
}

ProgramRun RunProbe(const std::vector<std::string>& arguments, const Environment& environment) {
    return RunProgram(KERNEL_PROBE, arguments, ProbeVariables(environment));
}

}  // namespace ppc::testing
