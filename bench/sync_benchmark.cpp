// `pim sync` of the sample of 10,000 and 100,000 items (and of 1,000,000
// with PPC_SYNC_BENCHMARK_MILLION=1) with 1% of it changed (half in the
// store, half in the folders) beside a full `pim export` of the same items
// into folders: each a process of its own, with its wall-clock time and
// peak memory.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using ppc::pimstore::ItemKind;
using ppc::pimstore::TextField;

struct Run {
    double wallMs = 0;
    long peakKb = 0;
    bool ok = false;
};

Run RunPim(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {PIM_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    Run run;
    // A child's peak counts what it was forked with before its exec: the
    // benchmark's own memory given back first, so that the figure is pim's.
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A device with the sample of `items` items, synced once with its folders.
struct Synced {
    explicit Synced(int64_t items) : items(items) {
        ok = RunPim({"--root", root.string(), "sample", "--contacts", std::to_string(items * 2 / 5), "--appointments",
                     std::to_string(items * 2 / 5), "--tasks", std::to_string(items / 5)})
                 .ok;
        if (ok) first = RunPim(sync);
        ok = ok && first.ok;
    }

    int64_t items;
    Run first;  // the first sync, into empty folders
    ppc::testing::TemporaryFolder temporary;
    fs::path root = temporary.path() / "device", contacts = temporary.path() / "contacts",
             calendar = temporary.path() / "calendar";
    std::vector<std::string> sync = {"--root", root.string(), "sync", "--contacts", contacts.string(), "--calendar",
                                     calendar.string(), "--tasks", calendar.string()};
    bool ok = false;
};

// Half of 1% of the items changed in the store, and as many files changed
// in the folders.
void ChangeOnePercent(const Synced& synced, std::mt19937& random) {
    const int64_t changes = synced.items / 200;
    auto store = ppc::pimstore::Store::Open(synced.root / "pim.vol").store;
    for (int64_t change = 0; change < changes; ++change) {
        ppc::pimstore::ItemRecord record;
        const uint32_t oid = 1 + random() % uint32_t(synced.items);
        if (store->Read(oid, record) != S_OK) continue;
        const TextField field = record.kind == ItemKind::Contact ? TextField::CompanyName : TextField::Subject;
        record.Text(field) += u" changed";
        store->Save(record);
    }
    std::vector<fs::path> files;
    for (const fs::path& folder : {synced.contacts, synced.calendar}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    for (int64_t change = 0; change < changes; ++change) {
        const fs::path& file = files[random() % files.size()];
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t end = text.rfind("END:V");
        if (end == std::string::npos) continue;
        const std::string name = text.substr(end + 4, text.find('\r', end) - end - 4);
        const size_t place = name == "VCALENDAR" ? text.rfind("END:", end - 1) : end;
        text.insert(place, "X-CHANGED:" + std::to_string(change) + "\r\n");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
}

void SyncOfOnePercentBesideAFullExport(benchmark::State& state) {
    // One device a size, kept for the repetitions.
    static std::map<int64_t, std::unique_ptr<Synced>> devices;
    auto& device = devices[state.range(0)];
    if (!device) device = std::make_unique<Synced>(state.range(0));
    const Synced& synced = *device;
    if (!synced.ok) {
        state.SkipWithError("the sample or its first sync failed");
        return;
    }
    std::mt19937 random(7);
    Run sync, exported;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeOnePercent(synced, random);
        state.ResumeTiming();
        const Run one = RunPim(synced.sync);
        state.PauseTiming();
        const fs::path into = synced.temporary.path() / ("export-" + std::to_string(runs));
        const Run vcard = RunPim({"--root", synced.root.string(), "export", "--format", "vcard", (into / "c").string() + "/"});
        const Run icalendar =
            RunPim({"--root", synced.root.string(), "export", "--format", "icalendar", (into / "k").string() + "/"});
        fs::remove_all(into);
        state.ResumeTiming();
        if (!one.ok || !vcard.ok || !icalendar.ok) {
            state.SkipWithError("a run failed");
            return;
        }
        sync.wallMs += one.wallMs;
        sync.peakKb = std::max(sync.peakKb, one.peakKb);
        exported.wallMs += vcard.wallMs + icalendar.wallMs;
        exported.peakKb = std::max({exported.peakKb, vcard.peakKb, icalendar.peakKb});
        ++runs;
    }
    state.counters["sync_ms"] = sync.wallMs / runs;
    state.counters["sync_peak_MB"] = double(sync.peakKb) / 1024;
    state.counters["export_ms"] = exported.wallMs / runs;
    state.counters["export_peak_MB"] = double(exported.peakKb) / 1024;
    state.counters["ratio"] = sync.wallMs / exported.wallMs;
    state.counters["first_sync_ms"] = synced.first.wallMs;
    state.counters["first_sync_peak_MB"] = double(synced.first.peakKb) / 1024;
}
BENCHMARK(SyncOfOnePercentBesideAFullExport)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A million items take some minutes to make and sync first, and about 20 GB
// of disk for the folders, their synced copies and the exports: on demand.
const bool million = [] {
    const char* wanted = std::getenv("PPC_SYNC_BENCHMARK_MILLION");
    if (wanted != nullptr && std::string(wanted) == "1") {
        benchmark::RegisterBenchmark("SyncOfOnePercentBesideAFullExport/1000000", SyncOfOnePercentBesideAFullExport)
            ->Arg(1000000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
