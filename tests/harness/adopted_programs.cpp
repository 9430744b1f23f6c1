// The programs a test started in its own process, ended with the test.
#include "adopted_programs.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "program.h"

namespace ppc::testing {
namespace {

struct Child {
    pid_t process;
    bool zombie;
};

std::vector<Child> Children() {
    std::vector<Child> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadWholeFile(entry.path() / "stat");
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid()) children.push_back(Child{pid_t(std::stoi(name)), state == 'Z'});
    }
    return children;
}

}  // namespace

void AdoptOrphans() {
    static const bool adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    (void)adopting;
}

std::vector<pid_t> RunningChildren() {
    std::vector<pid_t> running;
    for (const Child& child : Children())
        if (!child.zombie) running.push_back(child.process);
    return running;
}

AdoptedPrograms::AdoptedPrograms() { AdoptOrphans(); }

AdoptedPrograms::~AdoptedPrograms() { EndAll(); }

int AdoptedPrograms::EndAll() {
    for (int wait = 0; wait < 20 && !RunningChildren().empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::set<pid_t> ended;
    // A program that ends leaves its own to this process: round after round
    // until none is left. SIGTERM closes a program as the shell does; one
    // that does not end within about two seconds is killed.
    for (int round = 0; round < 100; ++round) {
        std::vector<Child> children = Children();
        if (children.empty()) break;
        for (const Child& child : children) {
            if (!child.zombie) {
                ::kill(child.process, round < 20 ? SIGTERM : SIGKILL);
                ended.insert(child.process);
            }
            // The device's own watcher of a program it started may reap it
            // first; either is fine.
            ::waitpid(child.process, nullptr, WNOHANG);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return int(ended.size());
}

}  // namespace ppc::testing
