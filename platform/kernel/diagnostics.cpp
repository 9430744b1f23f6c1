// Messages for the user on standard error, and the record of calls the layer
// does not implement.
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"

namespace ppc::kernel {
namespace {

struct NameState {
    std::mutex mutex;
    std::string name = program_invocation_short_name;
};

NameState& Name() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static NameState& state = *new NameState;
    return state;
}

}  // namespace

void SetProgramName(std::string_view name) {
    NameState& state = Name();
    std::lock_guard lock(state.mutex);
    state.name = name;
}

const std::string& ProgramName() {
    NameState& state = Name();
    std::lock_guard lock(state.mutex);
    return state.name;
}

void Warn(std::string_view message) {
    // One write, so that messages of several threads or processes stay whole.
    std::string line = ProgramName();
    line += ": ";
    line += message;
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        rest.remove_prefix(static_cast<size_t>(written));
    }
}

void WarnOnce(std::string_view message) {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static std::mutex& mutex = *new std::mutex;
    static std::set<std::string, std::less<>>& given = *new std::set<std::string, std::less<>>;
    {
        std::lock_guard lock(mutex);
        if (!given.emplace(message).second) {
            return;
        }
    }
    Warn(message);
    Trace("warning " + TraceQuote(message));
}

void NotImplemented(std::string_view call, std::string_view arguments) {
    std::string message = "not implemented: ";
    message += call;
    message += '(';
    message += arguments;
    message += ')';
    Warn(message);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace ppc::kernel
