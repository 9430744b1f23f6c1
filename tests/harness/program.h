// Programs run by a test as separate processes, as a user's shell runs them:
// a command line, variables, standard input from /dev/null, and what they
// write kept. Nothing a test starts outlives it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_folder.h"
#include "variables.h"

namespace ppc::testing {

struct ProgramRun {
    int exitCode = -1;   // 128 + the signal when a signal ended it
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Long enough for a loaded machine under the sanitizers; a pass never waits it out.
inline constexpr std::chrono::seconds Patience{120};

// A program that runs while the test goes on, in a process group of its own
// with the programs it starts. Ending the object ends (SIGKILL) and reaps it
// and every program it started that still runs.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& arguments, const Variables& variables);
    // A copy of this process that runs `body` and exits with what it returns:
    // a second program of the device made of the test's own code.
    explicit StartedProgram(const std::function<int()>& body);
    ~StartedProgram();
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&&) = delete;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t Process() const { return process_; }
    // The exit code if it has ended; none while it runs.
    std::optional<int> Poll();
    // The exit code, or none when it still runs after `patience` (it is then killed).
    std::optional<int> Wait(std::chrono::milliseconds patience = Patience);
    // Asks it to end as the host's shell does (SIGTERM) and waits for its exit code.
    int Stop();
    // Ends it and the programs it started at once, as a crash or a power cut would.
    void Kill();
    std::string Output() const;
    std::string Errors() const;

private:
    pid_t process_ = -1;
    std::optional<int> exitCode_;
    std::filesystem::path folder_;  // its output and errors
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const Variables& variables);

// Waits (up to a bound) until the device's trace holds a line with this text.
bool WaitForTrace(const DeviceFolder& device, const std::string& text, size_t occurrences = 1);

std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace ppc::testing
