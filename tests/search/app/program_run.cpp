/*
 * Forks a child for each program, adds variables to the environment it inherits, and turns its
 * wait status into a single exit code. A DeviceFolder owns a temporary folder that holds the
 * device root, the trace and the scripts, and its Environment map is what callers hand to
 * RunProgram or Start. RunProgram blocks until the program ends, whereas each process from Start
 * needs a Stop to end and reap it. Meanwhile WaitForTrace follows the process by rereading the
 * trace file.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace ppc::testing {

namespace {
// Shared by folder and script names, so neither repeats within a process; the process id in the
// folder name separates test processes running side by side.
int counter = 0;

// A negative errorFile leaves the child's standard error where the parent's goes.
pid_t Spawn(const std::string& program, const std::map<std::string, std::string>& environment, int errorFile) {
    pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (errorFile >= 0) dup2(errorFile, 2);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    return child;
}

// A death by signal maps above 128, as shells do: SIGTERM (15) gives 143.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
}  // namespace

DeviceFolder::DeviceFolder() {
    std::filesystem::path base = std::filesystem::temp_directory_path() /
                                 ("ppc-program-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    root = base / "device";
    trace = base / "trace.txt";
}

DeviceFolder::~DeviceFolder() { std::filesystem::remove_all(root.parent_path()); }

std::map<std::string, std::string> DeviceFolder::Environment(const std::string& script) const {
    std::map<std::string, std::string> environment{{"PPC_ROOT", root.string()},
                                                   {"PPC_DISPLAY", "headless"},
                                                   {"PPC_CLOCK", "2026-12-16T09:30"},
                                                   {"PPC_TRACE", trace.string()}};
    if (!script.empty()) {
        std::filesystem::path file = Path("script-" + std::to_string(counter++) + ".txt");
        // The temporary stream closes at the end of this statement, so the script is complete
        // before its path is handed out.
        std::ofstream(file) << script;
        environment["PPC_SCRIPT"] = file.string();
    }
    return environment;
}

std::vector<std::string> DeviceFolder::TraceLines() const {
    std::vector<std::string> lines;
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

ProgramRun RunProgram(const std::string& program, const std::map<std::string, std::string>& environment) {
    char errorPath[] = "/tmp/ppc-errors-XXXXXX";
    int errorFile = mkstemp(errorPath);
    pid_t child = Spawn(program, environment, errorFile);
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exitCode = ExitCodeOf(status);
    // Opened anew by path, because errorFile shares its offset with the child and would stand at
    // the end of the text.
    std::ifstream errors(errorPath);
    std::stringstream text;
    text << errors.rdbuf();
    run.errors = text.str();
    close(errorFile);
    unlink(errorPath);
    return run;
}

pid_t Start(const std::string& program, const std::map<std::string, std::string>& environment) {
    return Spawn(program, environment, -1);
}

int Stop(pid_t process) {
    kill(process, SIGTERM);
    int status = 0;
    waitpid(process, &status, 0);
    return ExitCodeOf(status);
}

// Counts matching lines, not matches within a line, and gives up after 400 pauses of 25 ms, about
// ten seconds.
bool WaitForTrace(const DeviceFolder& device, const std::string& text, size_t occurrences) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        size_t found = 0;
        for (const std::string& line : device.TraceLines())
            if (line.find(text) != std::string::npos) ++found;
        if (found >= occurrences) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace ppc::testing
