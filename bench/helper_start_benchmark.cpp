// tessaly from start to exit on a store command that shows nothing (an oid
// the store does not hold), beside a trivial C program and beside a device
// program that does nothing, each started and waited for as a new process on
// a headless device with a small store; and the programs that do nothing on
// a device with its shell, whose one screen they join: the device's first
// program (which starts the shell) and one started while the device runs.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/device_programs.h"
#include "kernel/device_root.h"
#include "pimstore/store.h"
#include "temporary_folder.h"

extern char** environ;

namespace {

using namespace ppc;

// The device root with a store of one task, made once and removed at exit.
struct BenchDevice {
    ppc::testing::TemporaryFolder root;
    BenchDevice() {
        auto store = pimstore::Store::Open(root.path() / "pim.vol").store;
        pimstore::ItemRecord task;
        task.kind = pimstore::ItemKind::Task;
        task.Text(pimstore::TextField::Subject) = u"Benchmark task";
        store->Save(task);
        setenv("PPC_ROOT", root.path().c_str(), 1);
        setenv("PPC_DISPLAY", "headless", 1);
        unsetenv("PPC_SCRIPT");
        unsetenv("PPC_TRACE");
    }
};

const BenchDevice& Device() {
    static const BenchDevice device;
    return device;
}

// A device folder with the shell installed: each program there joins the device's one screen.
struct ShellDevice {
    ppc::testing::TemporaryFolder root;
    ShellDevice() {
        std::filesystem::create_directories(root.path() / "Windows");
        std::filesystem::copy_file(SHELL_PATH, root.path() / "Windows" / "shell32.exe");
    }
};

// This environment, on the device at `root`.
std::vector<std::string> EnvironmentFor(const std::filesystem::path& root) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("PPC_ROOT=", 0) != 0) variables.emplace_back(*entry);
    variables.push_back("PPC_ROOT=" + root.string());
    return variables;
}

void RunToExit(benchmark::State& state, std::vector<std::string> arguments, std::optional<std::filesystem::path> root = {}) {
    Device();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = EnvironmentFor(root ? *root : Device().root.path());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end with exit code 0");
            return;
        }
    }
}

void TessalyOnAMissingOid(benchmark::State& state) { RunToExit(state, {TESSALY_PATH, "PO O T 4000000|"}); }
void TrivialCProgram(benchmark::State& state) { RunToExit(state, {TRIVIAL_PROGRAM_PATH}); }
void EmptyDeviceProgram(benchmark::State& state) { RunToExit(state, {EMPTY_DEVICE_PROGRAM_PATH}); }

// Each run is the device's first program: it starts the shell, which ends after it.
void EmptyDeviceProgramFirstOnItsDevice(benchmark::State& state) {
    static const ShellDevice device;
    RunToExit(state, {EMPTY_DEVICE_PROGRAM_PATH}, device.root.path());
}

// The shell runs, held by this process, which joins the device's screen as a program would.
void EmptyDeviceProgramOnARunningDevice(benchmark::State& state) {
    static const ShellDevice device;
    ppc::kernel::SetDeviceRoot(device.root.path());
    static std::unique_ptr<ppc::display::Display> held;
    if (!held) {
        std::string error;
        held = ppc::display::JoinDeviceScreen(
            false,
            [](int listening) {
                return ppc::kernel::StartDeviceService(u"\\Windows\\shell32.exe", listening) == ERROR_SUCCESS;
            },
            &error);
        if (!held) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    RunToExit(state, {EMPTY_DEVICE_PROGRAM_PATH}, device.root.path());
}

BENCHMARK(TessalyOnAMissingOid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrivialCProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmptyDeviceProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmptyDeviceProgramFirstOnItsDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmptyDeviceProgramOnARunningDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
