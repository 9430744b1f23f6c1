// Programs run by a test as separate processes.
#include "program.h"

#include "adopted_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ppc::testing {

namespace {

// Starts programs with fork, each in a process group of its own, and follows them with waitpid
// until their exit code is known. A program started from a path writes into files of a temporary
// folder, which Output and Errors read and the destructor removes. A process can be reaped only
// once, so whichever of Poll, Wait or Kill reaps it stores the code in exitCode_ for the others.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

std::filesystem::path MakeOutputFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ppc-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder for a program's output");
    return pattern;
}

}  // namespace

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const Variables& variables)
    : folder_(MakeOutputFolder()) {
    // Adoption comes before the fork, so that programs whose starter ends become children of this
    // process, where Kill can wait for them.
    AdoptOrphans();
    // Everything the child needs is made before fork: it only calls what is safe there.
    std::vector<std::string> commandLine{program};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of commandLine, which must not grow from here on: a
    // reallocation could leave them dangling. execv needs the closing null.
    std::vector<char*> argv;
    for (std::string& argument : commandLine) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string output = (folder_ / "output").string(), errors = (folder_ / "errors").string();
    process_ = fork();
    if (process_ < 0) throw std::runtime_error("cannot start " + program);
    if (process_ == 0) {
        // A group of its own, with every program it starts.
        setpgid(0, 0);
        // A variable without a value is removed from the inherited environment rather than set to
        // an empty string.
        for (const auto& [name, value] : variables) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        const int input = open("/dev/null", O_RDONLY);
        const int outputFile = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, 0);
        dup2(outputFile, 1);
        dup2(errorFile, 2);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; 127 is also what a shell returns for a command it cannot
        // find.
        _exit(127);
    }
    // Parent and child both set the group, so it exists whichever of them runs first and Kill can
    // signal it at once.
    setpgid(process_, process_);
}

// folder_ stays empty here: the body writes to the test's own output, and Output and Errors return
// empty strings.
StartedProgram::StartedProgram(const std::function<int()>& body) {
    AdoptOrphans();
    process_ = fork();
    if (process_ < 0) throw std::runtime_error("cannot fork");
    if (process_ == 0) {
        setpgid(0, 0);
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        // Gone without running the test's static destructors or gtest's end.
        _exit(body());
    }
    setpgid(process_, process_);
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : process_(other.process_), exitCode_(other.exitCode_), folder_(std::move(other.folder_)) {
    // With -1 and an empty folder the destructor of the moved-from object neither kills the
    // process nor deletes the output, which now belong to the new object.
    other.process_ = -1;
    other.folder_.clear();
}

StartedProgram::~StartedProgram() {
    if (process_ > 0) Kill();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::optional<int> StartedProgram::Poll() {
    int status = 0;
    if (!exitCode_ && waitpid(process_, &status, WNOHANG) == process_) exitCode_ = ExitCodeOf(status);
    return exitCode_;
}

// Checks every 10 milliseconds. After a timeout this call returns none, yet Kill has stored a
// code, so a later Wait or Poll returns it: 137 (128 + 9) when SIGKILL ended the process.
std::optional<int> StartedProgram::Wait(std::chrono::milliseconds patience) {
    if (exitCode_) return exitCode_;
    const auto until = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (waitpid(process_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            Kill();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    exitCode_ = ExitCodeOf(status);
    return exitCode_;
}

// SIGTERM goes to the program alone, not to its group. The result is -1 when it outlasted the
// default patience and had to be killed.
int StartedProgram::Stop() {
    if (exitCode_) return *exitCode_;
    kill(process_, SIGTERM);
    const std::optional<int> code = Wait();
    return code ? *code : -1;
}

void StartedProgram::Kill() {
    // The programs it started are in its group, and this process adopts
    // those whose starter ended: they all go. Once it is reaped, its number
    // names its group only while one of them (then a child here) is left.
    siginfo_t left{};
    // waitid returns 0 if the group still has a child here, running or ended, and fails if it has
    // none. WNOWAIT leaves an ended one to be reaped by the loop below.
    if (!exitCode_ || waitid(P_PGID, id_t(process_), &left, WEXITED | WNOHANG | WNOWAIT) == 0) {
        kill(-process_, SIGKILL);
    }
    int status = 0;
    if (!exitCode_ && waitpid(process_, &status, 0) == process_) exitCode_ = ExitCodeOf(status);
    // Reaps the rest of the group, going on after an interrupting signal, until waitpid fails
    // because no child of that group is left.
    while (waitpid(-process_, &status, 0) > 0 || errno == EINTR) {
    }
}

std::string StartedProgram::Output() const { return folder_.empty() ? std::string() : ReadWholeFile(folder_ / "output"); }
std::string StartedProgram::Errors() const { return folder_.empty() ? std::string() : ReadWholeFile(folder_ / "errors"); }

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const Variables& variables) {
    StartedProgram started(program, arguments, variables);
    const std::optional<int> code = started.Wait();
    // The output is read before `started` goes out of scope and takes its folder with it.
    return {code ? *code : -1, started.Output(), started.Errors() + (code ? "" : "\n(killed: it did not end in time)")};
}

// Reads the whole trace again every 25 milliseconds and counts matching lines, so a line that
// holds the text twice counts once.
bool WaitForTrace(const DeviceFolder& device, const std::string& text, size_t occurrences) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        size_t found = 0;
        for (const std::string& line : device.TraceLines())
            if (line.find(text) != std::string::npos) ++found;
        if (found >= occurrences) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// A file that cannot be opened gives an empty string; Children relies on this when a process
// vanishes while /proc is being listed.
std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace ppc::testing
