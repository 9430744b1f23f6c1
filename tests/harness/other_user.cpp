// Runs a step as another local user.
#include "other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include "temporary_folder.h"

extern char** environ;

namespace ppc::testing {

bool CanActAsAnotherUser() { return ::geteuid() == 0; }

// The step runs in a forked copy of this process, so what it changes in memory is lost to the
// caller; only the exit code comes back: 0 for true, 1 for false, 2 when the user could not be
// changed, which also reads as false.
bool AsAnotherUser(const std::function<bool()>& step) {
    StartedProgram child([&] {
        // Groups go first, while the process is still root: after setuid it would no longer have
        // the right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return 2;
        return step() ? 0 : 1;
    });
    return child.Wait() == 0;
}

ProgramRun RunProgramAsAnotherUser(const std::string& program, const std::vector<std::string>& arguments,
                                   const Variables& variables) {
    if (!CanActAsAnotherUser()) return RunProgram(program, arguments, variables);
    // Everything the child needs is made before it starts: it only calls
    // what is safe after a fork.
    TemporaryFolder folder;
    const std::string output = (folder.path() / "output").string(), errors = (folder.path() / "errors").string();
    std::vector<std::string> commandLine{program};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    // Inherited variables that `variables` names are dropped here, so the next loop can set a new
    // value without a duplicate, or leave the name out when it has no value.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (variables.count(entry.substr(0, entry.find('='))) == 0) environment.push_back(entry);
    }
    for (const auto& [name, value] : variables) {
        if (value) environment.push_back(name + "=" + *value);
    }
    // These pointers lead into the strings of commandLine and environment, which must stay
    // unchanged until the child has been started.
    std::vector<char*> argv, envp;
    for (std::string& argument : commandLine) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    StartedProgram child([&] {
        // Opened before the user changes: the folder is this user's own.
        const int outputFile = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(outputFile, 1);
        ::dup2(errorFile, 2);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return 126;
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, since on success it does not return.
        return 127;
    });
    const std::optional<int> code = child.Wait();
    // A child that outlasts the wait has no exit code and is reported as -1.
    return {code.value_or(-1), ReadWholeFile(output), ReadWholeFile(errors)};
}

}  // namespace ppc::testing
