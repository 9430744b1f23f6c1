// Runs a program of the device as a separate process, with its own device
// root, a fixed clock, a script and a trace, as a user's shell would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ppc::testing {

// A screenshot pixel as the display keeps it: the platform's 0x00BBGGRR.
constexpr uint32_t Colour(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

struct ProgramRun {
    int exitCode = -1;
    std::string errors;  // what it wrote on standard error
};

class DeviceFolder {
public:
    DeviceFolder();
    ~DeviceFolder();
    std::filesystem::path root;
    std::filesystem::path trace;
    std::filesystem::path Path(const std::string& name) const { return root.parent_path() / name; }
    std::map<std::string, std::string> Environment(const std::string& script = {}) const;
    std::vector<std::string> TraceLines() const;
};

// Runs `program` to its end with these extra environment variables.
ProgramRun RunProgram(const std::string& program, const std::map<std::string, std::string>& environment);
// Starts it and returns at once; Stop sends SIGTERM and waits.
pid_t Start(const std::string& program, const std::map<std::string, std::string>& environment);
int Stop(pid_t process);
// Waits (up to a bound) until the trace holds a line with this text.
bool WaitForTrace(const DeviceFolder& device, const std::string& text, size_t occurrences = 1);

}  // namespace ppc::testing
