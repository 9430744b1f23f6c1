// A device of a test's own for programs run as separate processes.
#include "device_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace ppc::testing {

namespace {
// Lays out a device's files under one temporary folder: the root, the trace, the scripts and
// whatever a test puts beside them. The constructor clears and creates that folder, Environment
// passes its paths to a program as variables, and TraceLines reads back the trace. One counter
// numbers both folders and scripts, so names never repeat within a process.
std::atomic<int> counter = 0;
}

DeviceFolder::DeviceFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("ppc-device-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    root = base / "device";
    trace = base / "trace.txt";
    // Sticky and open to all, as /tmp is: a test's program run as another
    // user makes its own private folder there.
    std::filesystem::create_directory(RuntimeBase());
    std::filesystem::permissions(RuntimeBase(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
}

DeviceFolder::~DeviceFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root.parent_path(), ignored);
}

Variables DeviceFolder::Environment(const std::string& script) const {
    // The device's runtime folder (window lists, glyphs) goes with it.
    Variables environment{{"PPC_ROOT", root.string()},
                          {"PPC_DISPLAY", "headless"},
                          {"PPC_CLOCK", TestClock},
                          {"PPC_TRACE", trace.string()},
                          {"XDG_RUNTIME_DIR", RuntimeBase().string()}};
    if (!script.empty()) environment["PPC_SCRIPT"] = ScriptFile(script).string();
    return environment;
}

std::filesystem::path DeviceFolder::ScriptFile(const std::string& script) const {
    const std::filesystem::path file = Path("script-" + std::to_string(counter++) + ".txt");
    std::ofstream(file) << script;
    return file;
}

std::vector<std::string> DeviceFolder::TraceLines() const {
    std::vector<std::string> lines;
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

}  // namespace ppc::testing
