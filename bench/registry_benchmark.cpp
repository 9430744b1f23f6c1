// The registry's cost on a 50 MB registry file: one parse, one rewrite, a
// read of an unchanged file, and what vesperon's start does to it (open the
// options key, read and repair six values). The counter "parses" is how often
// an iteration parsed the file; reads of an unchanged file should cost none.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ce/registry.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "registry/registry_encoding.h"
#include "registry/registry_file.h"
#include "registry/registry_text.h"
#include "temporary_folder.h"

namespace {

using namespace ppc;

constexpr size_t TargetBytes = size_t(50) << 20;

// 50 MB of UTF-16 text: many keys of a text, a number and a few bytes each.
const std::string& LargeFileBytes() {
    static const std::string bytes = [] {
        std::u16string text = u"Windows Registry Editor Version 5.00\r\n";
        for (int key = 0; text.size() * 2 < TargetBytes; ++key) {
            const std::u16string number = kernel::ToUtf16(std::to_string(key));
            text += u"\r\n[HKEY_CURRENT_USER\\Software\\Filler\\Key" + number + u"]\r\n\"Name\"=\"some text value number " +
                    number + u"\"\r\n\"Count\"=dword:00001234\r\n\"Blob\"=hex:01,02,03,04,05,06,07,08\r\n";
        }
        return registry::EncodeRegistryText(text);
    }();
    return bytes;
}

// A device root holding the large registry, made once and removed at exit.
const std::filesystem::path& LargeRoot() {
    static const ppc::testing::TemporaryFolder root;
    [[maybe_unused]] static const bool filled = [] {
        std::ofstream(root.path() / "registry.reg", std::ios::binary) << LargeFileBytes();
        kernel::SetDeviceRoot(root.path());
        return true;
    }();
    return root.path();
}

// Makes the file look changed by another program, so that the next call reads it.
void TouchRegistry() {
    const auto file = LargeRoot() / "registry.reg";
    struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

void ParseLargeRegistry(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = registry::ParseRegistryText(registry::DecodeRegistryBytes(LargeFileBytes()).text);
        benchmark::DoNotOptimize(parsed.tree.Keys().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * LargeFileBytes().size()));
}
BENCHMARK(ParseLargeRegistry)->Unit(benchmark::kMillisecond)->Iterations(3);

void FormatLargeRegistry(benchmark::State& state) {
    const auto parsed = registry::ParseRegistryText(registry::DecodeRegistryBytes(LargeFileBytes()).text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry::EncodeRegistryText(registry::FormatRegistryText(parsed.tree)).size());
    }
}
BENCHMARK(FormatLargeRegistry)->Unit(benchmark::kMillisecond)->Iterations(3);

void QueryUnchangedLargeRegistry(benchmark::State& state) {
    LargeRoot();
    HKEY key = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Filler\\Key100", 0, KEY_READ, &key);
    const uint64_t parses = registry::RegistryParseCount();
    for (auto _ : state) {
        DWORD value = 0, size = 4;
        benchmark::DoNotOptimize(RegQueryValueEx(key, u"Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
    }
    state.counters["parses"] = double(registry::RegistryParseCount() - parses);
    RegCloseKey(key);
}
BENCHMARK(QueryUnchangedLargeRegistry)->Unit(benchmark::kMicrosecond);

void SetValueInLargeRegistry(benchmark::State& state) {
    LargeRoot();
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Bench", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const uint64_t parses = registry::RegistryParseCount();
    DWORD value = 0;
    for (auto _ : state) {
        ++value;
        RegSetValueEx(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    state.counters["parses"] = double(registry::RegistryParseCount() - parses) / double(state.iterations());
    RegCloseKey(key);
}
BENCHMARK(SetValueInLargeRegistry)->Unit(benchmark::kMillisecond)->Iterations(3);

// What vesperon's start does: the options key, six values read, and written
// back as it repairs them, after another program changed the file.
void OptionsAtStartOnLargeRegistry(benchmark::State& state) {
    LargeRoot();
    const char16_t* names[] = {u"FirstName", u"LastName", u"HomePhone", u"MobilePhone", u"Company", u"Email"};
    const uint64_t parses = registry::RegistryParseCount();
    DWORD round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TouchRegistry();
        ++round;
        state.ResumeTiming();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Brannik\\Vesperon", 0, nullptr, 0, 0, nullptr, &key, nullptr);
        for (const char16_t* name : names) {
            DWORD value = 0, size = 4;
            RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            const DWORD repaired = round % 2;
            RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&repaired), 4);
        }
        RegCloseKey(key);
    }
    state.counters["parses"] = double(registry::RegistryParseCount() - parses) / double(state.iterations());
}
BENCHMARK(OptionsAtStartOnLargeRegistry)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
