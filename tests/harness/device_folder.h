// A device of a test's own for programs run as separate processes: a root
// folder, a trace, a fixed clock, headless, and one script file per program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "variables.h"

namespace ppc::testing {

class DeviceFolder {
public:
    DeviceFolder();
    ~DeviceFolder();
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    std::filesystem::path root;
    std::filesystem::path trace;
    // A file beside the device (screenshots, scripts, errors), not in it.
    std::filesystem::path Path(const std::string& name) const { return root.parent_path() / name; }
    // The folder holding the device's runtime folders (one per user), beside the device.
    std::filesystem::path RuntimeBase() const { return Path("runtime"); }
    // What a program of this device needs; with a script, the script too.
    Variables Environment(const std::string& script = {}) const;
    // Writes the script into a file of its own and returns its path.
    std::filesystem::path ScriptFile(const std::string& script) const;
    std::vector<std::string> TraceLines() const;
};

// The device's clock in every test run, so that screens and dates repeat.
inline constexpr const char* TestClock = "2026-12-16T09:30";

}  // namespace ppc::testing
