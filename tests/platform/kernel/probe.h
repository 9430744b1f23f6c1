// Runs kernel_probe with extra environment variables and collects its output.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ppc::testing {

struct ProbeResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts the probe without waiting; returns its process id.
int StartProbe(const std::vector<std::string>& arguments, const Environment& environment);
ProbeResult RunProbe(const std::vector<std::string>& arguments, const Environment& environment);

}  // namespace ppc::testing
