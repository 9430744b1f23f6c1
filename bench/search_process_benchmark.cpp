// vesperon's whole search as a process of its own (start, the query typed,
// the search, quit) on a headless device holding the sample store, beside
// the plain search (programs/plain_search) as a process on the same file;
// vesperon's start to quit beside a trivial C program; and `pim sample` of
// 100,000 items, and `pim import` of the same items from vCard and
// iCalendar files, beside the same items added by one prepared INSERT in one
// transaction (programs/bulk_insert), each into a new store, and the text of
// those files read alone (programs/plain_parse) beside it; `pim import`
// of one long property and of files beyond the import's limits; `pim
// agenda` of a year of the sample beside a plain read of its appointments
// (programs/read_appointments), and `pim export` of the sample into a file.
// Every run
// is a new process, the two taken in turn; counters give each one's
// wall-clock and CPU time, peak memory and the ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one process took.
struct Run {
    double wallMs = 0, cpuMs = 0;
    long peakKb = 0;
    bool ok = false;
    int exitCode = -1;
};

// Runs `arguments` with `variables` added to the environment, its standard
// output into `output` (or nowhere).
Run RunProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
               const fs::path& output = "/dev/null") {
    std::vector<std::string> environment(variables);
    for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto ms = [](const timeval& time) { return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A device root with the pim tool's sample store of `items` items (half
// contacts, 31% appointments, 19% tasks, as a phone's store might be),
// made once per size and removed at exit.
const fs::path& SampleDevice(int items) {
    static std::map<int, fs::path> devices;
    if (auto known = devices.find(items); known != devices.end()) return known->second;
    fs::path root = fs::temp_directory_path() / ("search-process-bench-" + std::to_string(getpid())) / std::to_string(items);
    fs::create_directories(root);
    const int contacts = items / 2, appointments = items * 31 / 100;
    Run made = RunProcess({PIM_PATH, "--root", root.string(), "sample", "--contacts", std::to_string(contacts),
                           "--appointments", std::to_string(appointments), "--tasks",
                           std::to_string(items - contacts - appointments), "--seed", "1"},
                          {});
    if (!made.ok) fs::remove_all(root);
    if (devices.empty()) {
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("search-process-bench-" + std::to_string(getpid())), ignored);
        });
    }
    return devices.emplace(items, made.ok ? root : fs::path()).first->second;
}

// The devices' runtime folders (window lists, kept glyphs) in memory, as a
// session's runtime folder is, and gone at the end.
const fs::path& RuntimeBase() {
    static const fs::path base = [] {
        fs::path folder = fs::path("/dev/shm").concat("/search-process-bench-" + std::to_string(getpid()));
        std::error_code error;
        if (!fs::create_directory(folder, error)) folder = fs::temp_directory_path() / folder.filename();
        fs::create_directories(folder, error);
        fs::permissions(folder, fs::perms::owner_all, error);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(RuntimeBase(), ignored);
        });
        return folder;
    }();
    return base;
}

std::vector<std::string> DeviceVariables(const fs::path& root, const fs::path& script) {
    return {"PPC_ROOT=" + root.string(), "PPC_DISPLAY=headless", "PPC_SCRIPT=" + script.string(), "PPC_TRACE=",
            "PPC_SCRIPTS=", "XDG_RUNTIME_DIR=" + RuntimeBase().string()};
}

// The query box, the query typed, the search button; the script's end
// closes the program.
fs::path SearchScript(const fs::path& root, const std::string& query) {
    fs::path script = root / ("search-" + query + ".script");
    std::ofstream(script) << "tap 122 69\ntype " << query << "\ntap 204 69\n";
    return script;
}

struct Totals {
    Run ours, plain;
    int runs = 0;
    void Add(const Run& oursRun, const Run& plainRun) {
        ours.wallMs += oursRun.wallMs, ours.cpuMs += oursRun.cpuMs, ours.peakKb = std::max(ours.peakKb, oursRun.peakKb);
        plain.wallMs += plainRun.wallMs, plain.cpuMs += plainRun.cpuMs;
        plain.peakKb = std::max(plain.peakKb, plainRun.peakKb);
        ++runs;
    }
    void Report(benchmark::State& state, const char* oursName, const char* plainName) const {
        state.counters[std::string(oursName) + "_ms"] = ours.wallMs / runs;
        state.counters[std::string(plainName) + "_ms"] = plain.wallMs / runs;
        state.counters[std::string(oursName) + "_cpu_ms"] = ours.cpuMs / runs;
        state.counters[std::string(plainName) + "_cpu_ms"] = plain.cpuMs / runs;
        state.counters[std::string(oursName) + "_peak_MB"] = double(ours.peakKb) / 1024;
        state.counters[std::string(plainName) + "_peak_MB"] = double(plain.peakKb) / 1024;
        state.counters["ratio"] = ours.wallMs / plain.wallMs;
        state.counters["cpu_ratio"] = ours.cpuMs / plain.cpuMs;
    }
};

void SearchBesidePlainSearch(benchmark::State& state, int items, const std::string& query) {
    const fs::path& root = SampleDevice(items);
    if (root.empty()) {
        state.SkipWithError("pim sample could not make the store");
        return;
    }
    const fs::path script = SearchScript(root, query), counted = root / "plain-hits.txt";
    const auto variables = DeviceVariables(root, script);
    Totals totals;
    for (auto _ : state) {
        const Run ours = RunProcess({VESPERON_PATH}, variables);
        const Run plain = RunProcess({PLAIN_SEARCH_PATH, (root / "pim.vol").string(), query}, {}, counted);
        if (!ours.ok || !plain.ok) {
            state.SkipWithError(ours.ok ? "plain_search failed" : "vesperon failed");
            return;
        }
        state.SetIterationTime(ours.wallMs / 1000);
        totals.Add(ours, plain);
    }
    std::ifstream(counted) >> state.counters["hits"];
    totals.Report(state, "vesperon", "plain");
}

void StartToQuitBesideTrivialProgram(benchmark::State& state) {
    const fs::path& root = SampleDevice(10000);
    if (root.empty()) {
        state.SkipWithError("pim sample could not make the store");
        return;
    }
    const fs::path script = root / "nothing.script";
    std::ofstream{script};
    const auto variables = DeviceVariables(root, script);
    Totals totals;
    for (auto _ : state) {
        const Run ours = RunProcess({VESPERON_PATH}, variables);
        const Run trivial = RunProcess({TRIVIAL_PROGRAM_PATH}, {});
        if (!ours.ok || !trivial.ok) {
            state.SkipWithError("a program failed");
            return;
        }
        state.SetIterationTime(ours.wallMs / 1000);
        totals.Add(ours, trivial);
    }
    totals.Report(state, "vesperon", "trivial");
}

// A pim command that fills a new store (`command` gives its line for the
// store's root) beside bulk_insert adding the same number of each kind,
// each into a new store, in turn; everything under `folder` goes at the end.
void BesideBulkInsert(benchmark::State& state, const fs::path& folder, const char* name,
                      const std::function<std::vector<std::string>(const fs::path& root)>& command) {
    const int items = int(state.range(0));
    const int contacts = items / 2, appointments = items * 31 / 100, tasks = items - contacts - appointments;
    const fs::path ours = folder / "pim", bulk = folder / "bulk";
    auto fresh = [](const fs::path& root) {
        fs::remove_all(root);
        fs::create_directories(root);
    };
    Totals totals;
    for (auto _ : state) {
        fresh(ours);
        fresh(bulk);
        const Run filled = RunProcess(command(ours), {});
        const Run inserted = RunProcess({BULK_INSERT_PATH, bulk.string(), std::to_string(contacts),
                                         std::to_string(appointments), std::to_string(tasks)},
                                        {});
        if (!filled.ok || !inserted.ok) {
            state.SkipWithError(((filled.ok ? std::string("bulk_insert") : std::string(name)) + " failed").c_str());
            return;
        }
        state.SetIterationTime(filled.wallMs / 1000);
        totals.Add(filled, inserted);
    }
    fs::remove_all(folder);
    totals.Report(state, name, "bulk_insert");
}

fs::path BenchFolder(const char* name) {
    return fs::temp_directory_path() / ("search-process-bench-" + std::to_string(getpid())) / name;
}

void SampleBesideBulkInsert(benchmark::State& state) {
    const int items = int(state.range(0));
    const int contacts = items / 2, appointments = items * 31 / 100, tasks = items - contacts - appointments;
    BesideBulkInsert(state, BenchFolder("sample"), "pim_sample", [&](const fs::path& root) {
        return std::vector<std::string>{PIM_PATH, "--root", root.string(), "sample", "--contacts", std::to_string(contacts),
                                        "--appointments", std::to_string(appointments), "--tasks", std::to_string(tasks),
                                        "--seed", "1"};
    });
}

// The sample of `items` items exported into `folder` as one vCard and one
// iCalendar file; false when it could not be.
bool ExportSample(int items, const fs::path& folder, fs::path& cards, fs::path& calendar) {
    const fs::path& sample = SampleDevice(items);
    cards = folder / "contacts.vcf", calendar = folder / "calendar.ics";
    fs::create_directories(folder);
    return !sample.empty() &&
           RunProcess({PIM_PATH, "--root", sample.string(), "export", "--format", "vcard", cards.string()}, {}).ok &&
           RunProcess({PIM_PATH, "--root", sample.string(), "export", "--format", "icalendar", calendar.string()}, {}).ok;
}

// `pim import` of the sample's 100,000 items, exported as one vCard and one
// iCalendar file, beside the same items added by bulk_insert.
void ImportBesideBulkInsert(benchmark::State& state) {
    const fs::path folder = BenchFolder("import");
    fs::path cards, calendar;
    if (!ExportSample(int(state.range(0)), folder, cards, calendar)) {
        state.SkipWithError("the sample could not be exported");
        return;
    }
    BesideBulkInsert(state, folder, "pim_import", [&](const fs::path& root) {
        return std::vector<std::string>{PIM_PATH, "--root", root.string(), "import", cards.string(), calendar.string()};
    });
}

// The text of the same two files read alone (programs/plain_parse: our
// vCard reader, libical's parser), nothing stored, beside bulk_insert: the
// part of the import's time that reading the text takes at the least.
void ParseBesideBulkInsert(benchmark::State& state) {
    const fs::path folder = BenchFolder("parse");
    fs::path cards, calendar;
    if (!ExportSample(int(state.range(0)), folder, cards, calendar)) {
        state.SkipWithError("the sample could not be exported");
        return;
    }
    BesideBulkInsert(state, folder, "plain_parse", [&](const fs::path&) {
        return std::vector<std::string>{PLAIN_PARSE_PATH, cards.string(), calendar.string()};
    });
}

// A calendar of one event, its DESCRIPTION `megabytes` MB on one line,
// written a MB at a time: a process started from this one reports this
// one's peak memory if it is larger than its own.
void WriteLongProperty(const fs::path& file, size_t megabytes) {
    std::ofstream stream(file, std::ios::binary);
    stream << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:long\r\nDTSTART:20270101T100000\r\nDESCRIPTION:";
    const std::string megabyte(1000 * 1000, 'A');
    for (size_t written = 0; written < megabytes; ++written) stream << megabyte;
    stream << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// pim import of one property of state.range(0) MB, within the limit: its
// time grows with the length (libical's reading of a string grew with its
// square: 10 MB took 6 s), and so does its memory, up to the limit's.
void ImportOfALongProperty(benchmark::State& state) {
    const fs::path folder = BenchFolder("long-property"), file = folder / "long.ics", root = folder / "device";
    fs::create_directories(folder);
    WriteLongProperty(file, size_t(state.range(0)));
    Run total;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(root);
        fs::create_directories(root);
        const Run run = RunProcess({PIM_PATH, "--root", root.string(), "import", file.string()}, {});
        if (!run.ok) {
            state.SkipWithError("pim import failed");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        total.wallMs += run.wallMs, total.peakKb = std::max(total.peakKb, run.peakKb);
        ++runs;
    }
    fs::remove_all(folder);
    state.counters["pim_import_ms"] = total.wallMs / runs;
    state.counters["ms_per_MB"] = total.wallMs / runs / double(state.range(0));
    state.counters["pim_import_peak_MB"] = double(total.peakKb) / 1024;
}

// pim import of a file beyond one of its limits, refused: it ends as soon
// as the limit is passed, without the file's time or memory (a property of
// 50 MB; components nested 300,000 deep, which crashed libical; a file of
// 2 GB, sparse, which was read whole: 8.4 GB at the peak).
void RefusalBeyondALimit(benchmark::State& state, const std::string& kind) {
    const fs::path folder = BenchFolder(("refusal-" + kind).c_str()), root = folder / "device";
    fs::create_directories(folder);
    fs::path file = folder / "beyond.ics";
    if (kind == "property") {
        WriteLongProperty(file, 50);
    } else if (kind == "nesting") {
        std::ofstream stream(file, std::ios::binary);
        stream << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        for (int depth = 0; depth < 300000; ++depth) stream << "BEGIN:VEVENT\r\n";
        for (int depth = 0; depth < 300000; ++depth) stream << "END:VEVENT\r\n";
        stream << "END:VCALENDAR\r\n";
    } else {
        file = folder / "beyond.vcf";
        std::ofstream(file, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Large;File;;;\r\n";
        fs::resize_file(file, uintmax_t(2) << 30);
    }
    Run total;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(root);
        fs::create_directories(root);
        const Run run = RunProcess({PIM_PATH, "--root", root.string(), "import", file.string()}, {});
        if (run.exitCode != 1) {
            state.SkipWithError("pim import did not refuse the file");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        total.wallMs += run.wallMs, total.peakKb = std::max(total.peakKb, run.peakKb);
        ++runs;
    }
    fs::remove_all(folder);
    state.counters["pim_import_ms"] = total.wallMs / runs;
    state.counters["pim_import_peak_MB"] = double(total.peakKb) / 1024;
}

// `pim agenda` of one year of the sample of state.range(0) items beside a
// plain read of its appointments by the store's walk (what the agenda
// cannot do without), each as a process, in turn.
void AgendaBesidePlainRead(benchmark::State& state) {
    const fs::path& sample = SampleDevice(int(state.range(0)));
    if (sample.empty()) {
        state.SkipWithError("pim sample could not make the store");
        return;
    }
    Totals totals;
    for (auto _ : state) {
        const Run agenda = RunProcess({PIM_PATH, "--root", sample.string(), "agenda", "2027-01-01", "2027-12-31"}, {});
        const Run plain = RunProcess({READ_APPOINTMENTS_PATH, (sample / "pim.vol").string()}, {});
        if (!agenda.ok || !plain.ok) {
            state.SkipWithError(agenda.ok ? "read_appointments failed" : "pim agenda failed");
            return;
        }
        state.SetIterationTime(agenda.wallMs / 1000);
        totals.Add(agenda, plain);
    }
    totals.Report(state, "pim_agenda", "read_appointments");
}

// `pim export` of the sample of state.range(0) items into one file, in the
// format given: its time and peak memory (flat in the number of items, as
// it writes each item as it reads it).
void ExportOfTheSample(benchmark::State& state, const std::string& format) {
    const fs::path& sample = SampleDevice(int(state.range(0)));
    const fs::path folder = BenchFolder("export");
    fs::create_directories(folder);
    if (sample.empty()) {
        state.SkipWithError("pim sample could not make the store");
        return;
    }
    Run total;
    int runs = 0;
    for (auto _ : state) {
        const Run run = RunProcess(
            {PIM_PATH, "--root", sample.string(), "export", "--format", format, (folder / ("sample." + format)).string()},
            {});
        if (!run.ok) {
            state.SkipWithError("pim export failed");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        total.wallMs += run.wallMs;
        total.peakKb = std::max(total.peakKb, run.peakKb);
        ++runs;
    }
    fs::remove_all(folder);
    state.counters["pim_export_ms"] = total.wallMs / runs;
    state.counters["pim_export_peak_MB"] = double(total.peakKb) / 1024;
}

// Few hits: a phone number's last digits (the sample's numbers are random).
BENCHMARK_CAPTURE(SearchBesidePlainSearch, FewHits10k, 10000, std::string("555 123"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(SearchBesidePlainSearch, ManyHits10k, 10000, std::string("e"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(SearchBesidePlainSearch, FewHits100k, 100000, std::string("555 1234"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(SearchBesidePlainSearch, ManyHits100k, 100000, std::string("e"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// A million items (the store alone takes pim sample some forty seconds):
// the peak memory of many hits there is mostly the list's entries.
BENCHMARK_CAPTURE(SearchBesidePlainSearch, FewHits1M, 1000000, std::string("555 1234"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(SearchBesidePlainSearch, ManyHits1M, 1000000, std::string("e"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SampleBesideBulkInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ImportBesideBulkInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ParseBesideBulkInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ImportOfALongProperty)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(RefusalBeyondALimit, Property, std::string("property"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(RefusalBeyondALimit, Nesting, std::string("nesting"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(RefusalBeyondALimit, FileSize, std::string("size"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(AgendaBesidePlainRead)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(ExportOfTheSample, VCard, std::string("vcard"))
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(ExportOfTheSample, ICalendar, std::string("icalendar"))
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(StartToQuitBesideTrivialProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
