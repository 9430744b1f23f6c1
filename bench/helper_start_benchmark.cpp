// tessaly from start to exit on a store command that shows nothing (an oid
// the store does not hold), beside a trivial C program and beside a device
// program that does nothing, each started and waited for as a new process on
// a headless device with a small store.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pimstore/store.h"
#include "temporary_folder.h"

extern char** environ;

namespace {

using namespace ppc;

// The device root with a store of one task, made once and removed at exit.
struct BenchDevice {
    ppc::testing::TemporaryFolder root;
    BenchDevice() {
        auto store = pimstore::Store::Open(root.path() / "pim.vol");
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

void RunToExit(benchmark::State& state, std::vector<std::string> arguments) {
    Device();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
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

BENCHMARK(TessalyOnAMissingOid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrivialCProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmptyDeviceProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
