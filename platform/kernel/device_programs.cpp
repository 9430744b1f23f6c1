/*
 * Turns a device path into a running host process. Each start opens the file with OpenHostBinary,
 * and SpawnFile then runs that same open file with an environment built by ChildEnvironment. A
 * detached thread reaps each child; for a program started with a handle, it also finishes the
 * shared record behind that handle, under the device lock. The display kind and the start handler
 * are process-wide state, each behind its own mutex, and are read anew at each start, so a change
 * affects only later ones.
 */
#include "kernel/device_programs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/case_mapping.h"
#include "kernel/clock.h"
#include "kernel/device_lock.h"
#include "kernel/device_root.h"
#include "kernel/device_search.h"
#include "kernel/diagnostics.h"
#include "kernel/host_binary.h"
#include "kernel/unicode_text.h"
#include "kernel/waitable_objects.h"

extern char** environ;

namespace ppc::kernel {
namespace {

// Shared between the handle given to the starter and the thread in WatchEnd, which finishes it
// with the exit code.
struct ProcessRecord : WaitableObject {
    ProcessRecord() : WaitableObject(Kind::Process) {}
};

struct DisplayKind {
    std::mutex mutex;
    // Empty until set, and an empty kind leaves the inherited PPC_DISPLAY as it is.
    std::string kind;
};

struct StartedHandler {
    std::mutex mutex;
    std::function<void(bool)> handler;
};

StartedHandler& TheStartedHandler() {
    // Never destroyed, as the display kind below.
    static StartedHandler& handler = *new StartedHandler;
    return handler;
}

void TellStarted(bool started) {
    // The handler is copied under the mutex and called after its release, so it may itself call
    // SetProgramStartedHandler without deadlocking.
    std::function<void(bool)> handler;
    {
        StartedHandler& started = TheStartedHandler();
        std::lock_guard lock(started.mutex);
        handler = started.handler;
    }
    if (handler) handler(started);
}

DisplayKind& TheDisplayKind() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static DisplayKind& kind = *new DisplayKind;
    return kind;
}

bool EndsWithExe(std::u16string_view name) {
    // More than four characters, so that a file named just ".exe" does not count and cutting the
    // ending never leaves an empty name.
    return name.size() > 4 && SameTextIgnoringCase(name.substr(name.size() - 4), u".exe");
}

// This program's environment with the device's settings for the started one.
std::vector<std::string> ChildEnvironment(std::u16string_view program) {
    std::map<std::string, std::string> variables;
    // The host's environ can itself be null, for instance after clearenv.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        // emplace keeps the first of two entries with the same name; the assignments below replace
        // what was inherited.
        variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    // The root in use may have been set by SetDeviceRoot, so it is passed on explicitly rather
    // than left to the inherited variable.
    variables["PPC_ROOT"] = DeviceRoot().string();
    variables["PPC_CLOCK"] = ClockSettingNow();
    {
        DisplayKind& display = TheDisplayKind();
        std::lock_guard lock(display.mutex);
        if (!display.kind.empty()) variables["PPC_DISPLAY"] = display.kind;
    }
    // Its own script or none: the starter's script drives the starter alone.
    variables.erase("PPC_SCRIPT");
    // PPC_SCRIPTS itself stays in the environment, so a program that the child starts in turn can
    // find its own script there.
    if (auto scripts = variables.find("PPC_SCRIPTS"); scripts != variables.end()) {
        if (std::optional<std::string> script = ScriptNamedFor(scripts->second, program)) {
            variables["PPC_SCRIPT"] = *script;
        }
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

// Maps the host's error to the device's; whatever is not listed, such as ENOEXEC, is reported as a
// bad executable.
DWORD ErrorOfSpawn(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_BAD_EXE_FORMAT;
    }
}

// Waits for the program's end, so that it leaves no zombie behind, and
// tells whoever waits for its handle.
void WatchEnd(pid_t process, std::shared_ptr<ProcessRecord> record) {
    // The thread holds its own reference, so the record outlives a starter that closes its handle
    // early.
    std::thread([process, record] {
        int status = 0;
        pid_t ended;
        do {
            ended = ::waitpid(process, &status, 0);
        } while (ended < 0 && errno == EINTR);
        // Reaped by someone else (a test that ends what it started): the code is lost.
        DWORD code = DWORD(-1);
        // An exit with status 3 gives 3; an end by signal 9 gives 128 + 9 = 137, as a shell
        // reports it.
        if (ended == process) code = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
        // Taken only once the wait is over: holding it during waitpid would stop the device's
        // threads for as long as the child runs.
        std::lock_guard lock(DeviceLock::Instance());
        Finish(*record, code);
    }).detach();
}

// Spawns the examined file itself, through its descriptor, with `arguments`
// after argv[0] (which names the program as the device does), and
// `handedDescriptor` as its descriptor 3 unless it is -1. The host's error, or 0.
int SpawnFile(const OpenedBinary& file, const std::vector<std::string>& arguments, int handedDescriptor,
              pid_t& process) {
    // Naming the descriptor means that a file renamed or replaced since it was examined does not
    // change what runs. The caller must keep `file` open until posix_spawn returns.
    const std::string executable = "/proc/self/fd/" + std::to_string(file.file.get());
    std::vector<std::string> argumentTexts{file.hostPath.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = ChildEnvironment(ToUtf16(file.hostPath.filename().string()));
    // These pointers lead into the strings above, so both string vectors must be complete before
    // this point and stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : argumentTexts) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (handedDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, handedDescriptor, 3);
    // It starts with no signal blocked or ignored, whatever this program's threads do.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int error = posix_spawn(&process, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) Warn("cannot start \"" + file.hostPath.string() + "\": " + std::strerror(error));
    return error;
}

StartedProgram Spawn(const OpenedBinary& file, std::u16string_view parameters) {
    // The parameter text is one argument, so that nothing of it is split,
    // joined or interpreted.
    std::vector<std::string> arguments;
    if (!parameters.empty()) arguments.push_back(ToUtf8(parameters));
    pid_t process = 0;
    if (const int error = SpawnFile(file, arguments, -1, process); error != 0) {
        return StartedProgram{nullptr, 0, ErrorOfSpawn(error)};
    }
    // Made only after a successful spawn, so a failed start leaves neither a handle nor a watching
    // thread.
    auto record = std::make_shared<ProcessRecord>();
    WatchEnd(process, record);
    return StartedProgram{AddHandle(record), DWORD(process), ERROR_SUCCESS};
}

}  // namespace

// Unlike StartDeviceProgram, this tries only the given path, adds no extension, does not call the
// start handler and returns no handle.
DWORD StartDeviceService(std::u16string_view file, int descriptor) {
    OpenedBinary binary = OpenHostBinary(file, HostBinaryKind::Program);
    switch (binary.outcome) {
        case OpenedBinary::Outcome::Missing: return ERROR_FILE_NOT_FOUND;
        case OpenedBinary::Outcome::Refused: return ERROR_ACCESS_DENIED;
        case OpenedBinary::Outcome::BadFormat: return ERROR_BAD_EXE_FORMAT;
        case OpenedBinary::Outcome::Opened: break;
    }
    pid_t process = 0;
    if (const int error = SpawnFile(binary, {"--listening"}, descriptor, process); error != 0) return ErrorOfSpawn(error);
    // Reaped when it ends before this program; it outlives it otherwise.
    std::thread([process] {
        int status = 0;
        // Only an interrupted wait is repeated; the status is dropped, as no handle reports it.
        while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return ERROR_SUCCESS;
}

// Replaces the earlier handler; an empty function turns the calls off. A call that has already
// copied the old handler may still run it after this returns.
void SetProgramStartedHandler(std::function<void(bool started)> handler) {
    StartedHandler& started = TheStartedHandler();
    std::lock_guard lock(started.mutex);
    started.handler = std::move(handler);
}

void SetDisplayKindForStartedPrograms(std::string_view kind) {
    DisplayKind& display = TheDisplayKind();
    std::lock_guard lock(display.mutex);
    display.kind = kind;
}

// The first matching entry wins. With "Notes=a.txt:Calc=b.txt" and the program "calc.EXE", the
// first entry differs, the second matches once the ending is cut, and the result is "b.txt". A ":"
// always ends an entry, so a script's file name cannot contain one.
std::optional<std::string> ScriptNamedFor(std::string_view scripts, std::u16string_view program) {
    while (!scripts.empty()) {
        const size_t end = scripts.find(':');
        const std::string_view entry = scripts.substr(0, end);
        scripts = end == std::string_view::npos ? std::string_view() : scripts.substr(end + 1);
        const size_t equals = entry.find('=');
        // An entry without "=" or with nothing after it, such as "Notes=", is passed over and the
        // search goes on.
        if (equals == std::string_view::npos || equals + 1 == entry.size()) continue;
        const std::u16string name = ToUtf16(entry.substr(0, equals));
        // The ending is optional one way only: the entry "Notes" matches the program "Notes.exe",
        // but the entry "Notes.exe" does not match the program "Notes".
        if (SameTextIgnoringCase(name, program) ||
            (EndsWithExe(program) && SameTextIgnoringCase(name, program.substr(0, program.size() - 4)))) {
            return std::string(entry.substr(equals + 1));
        }
    }
    return std::nullopt;
}

StartedProgram StartDeviceProgram(std::u16string_view file, std::u16string_view parameters) {
    if (file.empty()) return StartedProgram{nullptr, 0, ERROR_INVALID_PARAMETER};
    std::u16string wanted(file);
    // Only the last component is checked, so "\My.Folder\Notes" still gets ".exe", while
    // "Notes.txt" is left alone.
    if (DeviceFileName(wanted).find(u'.') == std::u16string_view::npos) wanted += u".exe";
    // Only a missing file moves the search on. One that is refused or malformed ends it, so a
    // same-named program in a later folder is not run in its place.
    for (const std::u16string& path : DeviceSearchPaths(wanted, ProgramDeviceFolder())) {
        OpenedBinary binary = OpenHostBinary(path, HostBinaryKind::Program);
        switch (binary.outcome) {
            case OpenedBinary::Outcome::Missing:
                continue;
            case OpenedBinary::Outcome::Refused:
                Warn("cannot start \"" + ToUtf8(path) + "\": " + binary.problem);
                return StartedProgram{nullptr, 0, ERROR_ACCESS_DENIED};
            case OpenedBinary::Outcome::BadFormat:
                Warn("cannot start \"" + ToUtf8(path) + "\": " + binary.problem);
                return StartedProgram{nullptr, 0, ERROR_BAD_EXE_FORMAT};
            case OpenedBinary::Outcome::Opened: {
                TellStarted(true);
                StartedProgram started = Spawn(binary, parameters);
                // Takes back the announcement made before the spawn, so each true that led to no
                // program is followed by a false.
                if (started.process == nullptr) TellStarted(false);
                return started;
            }
        }
    }
    return StartedProgram{nullptr, 0, ERROR_FILE_NOT_FOUND};
}

}  // namespace ppc::kernel
