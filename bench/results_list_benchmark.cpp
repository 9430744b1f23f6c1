// The results list with far more hits than its canvas has rows for: adding a
// hit, and scrolling through the list one held-arrow step at a time, with
// the canvas moved and drawn again whenever the list leaves it.
#include <benchmark/benchmark.h>

#include <string>

#include "resources/module.h"
#include "windows.h"
#include "windows/device_state.h"

#include "../search/panel/search_panel.h"

extern "C" const unsigned char vesperon_results_bench_resources[];
extern "C" const unsigned long vesperon_results_bench_resources_size;

namespace {

ResultsList* StartResultsList() {
    static SearchPanel* panel = [] {
        ppc::windows::ResetDeviceForTests();
        HINSTANCE instance = ppc::resources::RegisterModule(
            std::span<const uint8_t>(vesperon_results_bench_resources, size_t(vesperon_results_bench_resources_size)),
            u"vesperon");
        ppc::resources::SetProgramInstance(instance);
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = u"ResultsBenchMain";
        RegisterClass(&windowClass);
        HWND main = CreateWindowEx(0, u"ResultsBenchMain", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                   instance, nullptr);
        auto* made = new SearchPanel;
        return CreateSearchPanel(made, instance, main) ? made : nullptr;
    }();
    return panel ? &panel->results : nullptr;
}

std::u16string HitText(long index) {
    std::u16string text = u"Zed Number ";
    for (char digit : std::to_string(index)) text += char16_t(digit);
    if (index % 7 == 3) text += u" with a longer text that wraps onto a second line of the list";
    return text;
}

void Fill(ResultsList* list, long hits) {
    BeginSearchDisplay(list);
    for (long index = 0; index < hits; ++index)
        AddResult(list, ULONG(index + 1), HitText(index).c_str(), ResultKind(1 + index % 3));
    ShowSummary(list, 1, 1, 1);
}

void ResultsListAddResult(benchmark::State& state) {
    ResultsList* list = StartResultsList();
    if (!list) {
        state.SkipWithError("the results list did not start");
        return;
    }
    long added = 0;
    BeginSearchDisplay(list);
    for (auto _ : state) {
        if (added % 10000 == 0) {
            state.PauseTiming();
            BeginSearchDisplay(list);
            state.ResumeTiming();
        }
        AddResult(list, ULONG(added + 1), HitText(added).c_str(), ResultKind(1 + added % 3));
        ++added;
    }
}
BENCHMARK(ResultsListAddResult);

// One step of a held arrow over a list of state.range(0) hits; at the end
// the list starts again from the top. The canvas stays 230 x 3000 however
// long the list is.
void ResultsListScrollStep(benchmark::State& state) {
    ResultsList* list = StartResultsList();
    if (!list) {
        state.SkipWithError("the results list did not start");
        return;
    }
    Fill(list, long(state.range(0)));
    long steps = 0, canvasMoves = 0;
    for (auto _ : state) {
        LONG canvasTop = list->canvasTop;
        if (list->scrollOffset + 162 >= list->contentHeight) {
            list->scrollOffset = -10;
        }
        SendMessage(list->window, WM_TIMER, SCROLL_DOWN_TIMER, 0);
        canvasMoves += list->canvasTop != canvasTop ? 1 : 0;
        ++steps;
    }
    BITMAP canvas{};
    GetObject(list->canvas.bitmap, sizeof canvas, &canvas);
    state.counters["list_rows"] = double(list->contentHeight);
    state.counters["canvas_rows"] = double(canvas.bmHeight);
    state.counters["canvas_moves_per_step"] = steps ? double(canvasMoves) / double(steps) : 0;
}
BENCHMARK(ResultsListScrollStep)->Arg(300)->Arg(86000);

}  // namespace

BENCHMARK_MAIN();
