// A full repaint of vesperon's main window on a headless device: the block
// copy of the banner, the frame fills, and the panel brought up again.
#include <benchmark/benchmark.h>

#include "resources/module.h"
#include "windows.h"
#include "windows/device_state.h"

#include "../search/app/main_window.h"

extern "C" const unsigned char vesperon_bench_resources[];
extern "C" const unsigned long vesperon_bench_resources_size;

namespace {

HWND StartVesperon() {
    static HWND main = [] {
        ppc::windows::ResetDeviceForTests();
        HINSTANCE instance = ppc::resources::RegisterModule(
            std::span<const uint8_t>(vesperon_bench_resources, size_t(vesperon_bench_resources_size)), u"vesperon");
        ppc::resources::SetProgramInstance(instance);
        StartMainWindow(instance, SW_SHOW);
        return FindWindow(u"VESPERON", u"Vesperon Solution");
    }();
    return main;
}

void MainWindowRepaint(benchmark::State& state) {
    HWND main = StartVesperon();
    if (!main) {
        state.SkipWithError("the main window did not start");
        return;
    }
    for (auto _ : state) {
        InvalidateRect(main, nullptr, TRUE);
        UpdateWindow(main);
    }
}
BENCHMARK(MainWindowRepaint);

}  // namespace

BENCHMARK_MAIN();
