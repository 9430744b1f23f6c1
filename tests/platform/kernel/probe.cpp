#include "probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "temporary_folder.h"

namespace ppc::testing {
namespace {

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

int Spawn(const std::vector<std::string>& arguments, const Environment& environment, const std::string& output,
          const std::string& errors) {
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    const int outputFile = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(outputFile, STDOUT_FILENO);
    ::dup2(errorFile, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(KERNEL_PROBE)};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(KERNEL_PROBE, argv.data());
    ::_exit(127);
}

}  // namespace

int StartProbe(const std::vector<std::string>& arguments, const Environment& environment) {
    return Spawn(arguments, environment, "/dev/null", "/dev/null");
}

ProbeResult RunProbe(const std::vector<std::string>& arguments, const Environment& environment) {
    TemporaryFolder folder;
    const auto output = folder.path() / "output";
    const auto errors = folder.path() / "errors";
    const pid_t child = Spawn(arguments, environment, output.string(), errors.string());
    int status = 0;
    ::waitpid(child, &status, 0);
    ProbeResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadWhole(output);
    result.errors = ReadWhole(errors);
    return result;
}

}  // namespace ppc::testing
