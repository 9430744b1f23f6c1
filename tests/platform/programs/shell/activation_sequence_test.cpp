// What each window hears as the foreground moves between two programs of
// one device: the test's own process and a second program, both on the
// device's shared screen, each window's WM_ACTIVATE compared with named
// sequences.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/display.h"
#include "kernel/device_programs.h"
#include "message_recorder.h"
#include "program.h"
#include "screenshots.h"
#include "shell_device_test.h"
#include "windows.h"
#include "windows/device_state.h"
#include "windows/instances.h"
#include "windows/window.h"

namespace ppc::testing {
namespace {

using Sequence = std::vector<Received>;

constexpr const char16_t* FirstTitle = u"First";
constexpr const char16_t* SecondTitle = u"Second";
constexpr const char* SecondProgramTest = "SecondProgram.DISABLED_ShowsItsWindowRaisesTheFirstAndComesBack";

Received Activated(const char* window) { return Received{window, WM_ACTIVATE, WA_ACTIVE}; }
Received Deactivated(const char* window) { return Received{window, WM_ACTIVATE, WA_INACTIVE}; }

// The sequences, in the order the two programs go through them.
// The second program's window comes up: it takes the foreground from the first program's.
const Sequence SecondComesUpSeq[2] = {{Deactivated("owned")}, {Activated("second")}};
// The second program calls SetForegroundWindow(first | 1): the first's last
// active owned window comes to the front, not the first itself.
const Sequence ForegroundWithOwnedSeq[2] = {{Activated("owned")}, {Deactivated("second")}};
// BringWindowToTop in the program behind brings it to the front again.
const Sequence BringToTopBehindSeq[2] = {{Deactivated("owned")}, {Activated("second")}};
// The program in front ends: the window in front before it is activated again.
const Sequence FrontProgramEndsSeq[2] = {{Activated("owned")}, {}};

Sequence Joined(std::initializer_list<const Sequence*> parts) {
    Sequence joined;
    for (const Sequence* part : parts) joined.insert(joined.end(), part->begin(), part->end());
    return joined;
}

Sequence Activations(const std::vector<Received>& log) {
    Sequence activations;
    for (const Received& received : log)
        if (received.message == WM_ACTIVATE) activations.push_back(received);
    return activations;
}

HWND MakeWindow(const char* name, const char16_t* title, HWND owner) {
    return CreateWindowEx(0, RecordingClass, title, WS_VISIBLE, 0, 26, 240, 268, owner, nullptr, nullptr,
                          const_cast<char*>(name));
}

class ActivationAcrossPrograms : public ShellDeviceTest {
protected:
    void SetUp() override {
        ShellDeviceTest::SetUp();
        RegisterRecordingClass();
        Log().clear();
    }
    void TearDown() override {
        for (HWND window : windows::TopLevelWindows()) DestroyWindow(window);
        // Leaving the shared screen lets the shell end.
        windows::Device().display.reset();
        ShellDeviceTest::TearDown();
    }
};

TEST_F(ActivationAcrossPrograms, EachWindowHearsTheForegroundComeAndGo) {
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    windows::StartInstanceListener();
    HWND first = MakeWindow("first", FirstTitle, nullptr);
    HWND owned = MakeWindow("owned", u"Owned", first);
    ASSERT_TRUE(first && owned);
    PumpFor(std::chrono::milliseconds(100), [] { return false; });
    ASSERT_EQ(GetForegroundWindow(), owned);
    Log().clear();

    const std::filesystem::path secondLog = root.parent_path() / (root.filename().string() + "-second.txt");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    StartedProgram second(self, {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + SecondProgramTest},
                          Variables{{"PPC_ROOT", root.string()}, {"PPC_DISPLAY", "headless"},
                                    {"PPC_SECOND_PROGRAM_LOG", secondLog.string()}});
    PumpFor(std::chrono::seconds(60), [&] { return Activations(Log()).size() >= 4 && second.Poll(); });
    ASSERT_EQ(second.Wait(), std::optional<int>(0)) << second.Output() << second.Errors();

    const Sequence expectedFirst = Joined({&SecondComesUpSeq[0], &ForegroundWithOwnedSeq[0], &BringToTopBehindSeq[0],
                                           &FrontProgramEndsSeq[0]});
    const Sequence expectedSecond = Joined({&SecondComesUpSeq[1], &ForegroundWithOwnedSeq[1], &BringToTopBehindSeq[1],
                                            &FrontProgramEndsSeq[1]});
    EXPECT_EQ(Describe(Activations(Log())), Describe(expectedFirst)) << "the first program's windows";
    EXPECT_EQ(ReadWholeFile(secondLog), Describe(expectedSecond)) << "the second program's window";
    EXPECT_EQ(GetForegroundWindow(), owned);
    std::filesystem::remove(secondLog);
}

constexpr const char* CoveringProgramTest = "SecondProgram.DISABLED_CoversTheScreenUntilEnded";

// A tap where another program's window lies goes to the window that holds the capture.
TEST_F(ActivationAcrossPrograms, TheCaptureTakesTheStylusOverAnotherProgramsWindow) {
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    HWND first = MakeWindow("first", FirstTitle, nullptr);
    ASSERT_TRUE(first);
    PumpFor(std::chrono::milliseconds(50), [] { return false; });
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    StartedProgram second(self, {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + CoveringProgramTest},
                          Variables{{"PPC_ROOT", root.string()}, {"PPC_DISPLAY", "headless"}});
    PumpFor(std::chrono::seconds(60), [&] { return GetForegroundWindow() && GetForegroundWindow() != first; });
    ASSERT_TRUE(GetForegroundWindow() && GetForegroundWindow() != first)
        << "the second program covers the screen: " << second.Output() << second.Errors();
    display::SharedScreen* shared = windows::SharedScreen();
    ASSERT_TRUE(shared);
    // In front is not yet drawn: the second program's window may still be on its way to the screen.
    shared->Synchronize();

    auto tap = [&] {
        Log().clear();
        shared->RouteInput(display::InputEvent{display::InputEvent::Kind::StylusDown, 100, 150});
        shared->RouteInput(display::InputEvent{display::InputEvent::Kind::StylusUp, 100, 150});
        PumpFor(std::chrono::milliseconds(300), [] {
            for (const Received& received : Log())
                if (received.message == WM_LBUTTONUP) return true;
            return false;
        });
        Sequence buttons;
        for (const Received& received : Log())
            if (received.message == WM_LBUTTONDOWN || received.message == WM_LBUTTONUP) buttons.push_back(received);
        return buttons;
    };
    EXPECT_EQ(Describe(tap()), Describe({})) << "without the capture the tap is the other program's";
    SetCapture(first);
    EXPECT_EQ(Describe(tap()), Describe({{"first", WM_LBUTTONDOWN, MK_LBUTTON}, {"first", WM_LBUTTONUP, 0}}))
        << "the capture takes it";
    ReleaseCapture();
    EXPECT_EQ(Describe(tap()), Describe({})) << "released, the tap is the other program's again";
    EXPECT_NE(GetForegroundWindow(), first) << "the capture brought nothing to the front";
    second.Kill();
}

// The windows of two programs in one order, the second's window between the
// first's two: what each window hears, as named sequences in the order the
// programs go through them.
// The second program's window comes up over the first's first window.
const Sequence BetweenComesUpSeq[2] = {{Deactivated("a1")}, {Activated("b1")}};
// The first program's second window comes up over it.
const Sequence AboveComesUpSeq[2] = {{Activated("a2")}, {Deactivated("b1")}};
// A tap where the three overlap: the frontmost window takes it.
const Sequence TapAboveSeq[2] = {{{"a2", WM_LBUTTONDOWN, MK_LBUTTON}, {"a2", WM_LBUTTONUP, 0}}, {}};
// A tap where only the window between lies over the first window: it takes
// the tap and comes to the front.
const Sequence TapBetweenSeq[2] = {{Deactivated("a2")},
                                   {Activated("b1"), {"b1", WM_LBUTTONDOWN, MK_LBUTTON}, {"b1", WM_LBUTTONUP, 0}}};
// A tap where only the first window lies: it comes to the front alone.
const Sequence TapBelowSeq[2] = {{Activated("a1"), {"a1", WM_LBUTTONDOWN, MK_LBUTTON}, {"a1", WM_LBUTTONUP, 0}},
                                 {Deactivated("b1")}};

constexpr const char* BetweenProgramTest = "SecondProgram.DISABLED_ShowsAWindowBetweenTheFirstProgramsTwo";
constexpr const char16_t* ColouredClass = u"ColouredWindow";
constexpr COLORREF Red = RGB(200, 0, 0), Blue = RGB(0, 0, 200), Green = RGB(0, 160, 0);

Sequence ActivationsAndTaps(const std::vector<Received>& log) {
    Sequence kept;
    for (const Received& received : log)
        if (received.message == WM_ACTIVATE || received.message == WM_LBUTTONDOWN || received.message == WM_LBUTTONUP)
            kept.push_back(received);
    return kept;
}

// Where the second program writes down what its window heard, as it hears it.
const char* liveLog = nullptr;

// A recording window that paints itself in the colour its name gives.
LRESULT CALLBACK ColouredProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDCLASS recording{};
    GetClassInfo(nullptr, RecordingClass, &recording);
    const LRESULT result = recording.lpfnWndProc(window, message, wParam, lParam);
    if (liveLog && (message == WM_ACTIVATE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
        std::ofstream(liveLog) << Describe(ActivationsAndTaps(Log()));
    if (message == WM_ERASEBKGND) {
        const std::string name = NameOf(window);
        const COLORREF colour = name == "b1" ? Blue : name == "a2" ? Green : Red;
        HBRUSH brush = CreateSolidBrush(colour);
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return result;
}

HWND MakeColoured(const char* name, int left, int top, int right, int bottom) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ColouredProc;
    windowClass.lpszClassName = ColouredClass;
    RegisterClass(&windowClass);
    return CreateWindowEx(0, ColouredClass, u"Coloured", WS_VISIBLE, left, top, right - left, bottom - top, nullptr, nullptr,
                          nullptr, const_cast<char*>(name));
}

// Points of the three windows: where only the first window lies, where the
// second program's window lies over it, where all three overlap, and where
// only the second program's window and the first's second lie.
constexpr POINT OnlyFirst{10, 40}, BetweenOverFirst{50, 70}, AllThree{100, 150}, BetweenAndSecond{190, 230};

TEST_F(ActivationAcrossPrograms, AnotherProgramsWindowLiesBetweenTwoOfOneProgramAndTapsGoToTheFrontmost) {
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    windows::StartInstanceListener();
    RegisterRecordingClass();
    HWND a1 = MakeColoured("a1", 0, 26, 160, 200);
    ASSERT_TRUE(a1);
    PumpFor(std::chrono::milliseconds(100), [] { return false; });
    Log().clear();
    const std::filesystem::path secondLog = root.parent_path() / (root.filename().string() + "-between.txt");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    StartedProgram second(self, {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + BetweenProgramTest},
                          Variables{{"PPC_ROOT", root.string()}, {"PPC_DISPLAY", "headless"},
                                    {"PPC_SECOND_PROGRAM_LOG", secondLog.string()}});
    PumpFor(std::chrono::seconds(60), [&] { return GetForegroundWindow() && GetForegroundWindow() != a1; });
    ASSERT_TRUE(GetForegroundWindow() && GetForegroundWindow() != a1) << second.Output() << second.Errors();
    HWND a2 = MakeColoured("a2", 80, 100, 240, 280);
    ASSERT_TRUE(a2);
    display::SharedScreen* shared = windows::SharedScreen();
    ASSERT_TRUE(shared);
    auto settle = [&] {
        PumpFor(std::chrono::milliseconds(100), [] { return false; });
        shared->Synchronize();
        PumpFor(std::chrono::milliseconds(100), [] { return false; });
    };
    settle();
    ASSERT_EQ(GetForegroundWindow(), a2);

    auto snap = [&](const char* name) {
        const std::filesystem::path file = root.parent_path() / (root.filename().string() + "-" + name + ".png");
        std::string why;
        EXPECT_TRUE(shared->Snap(file.string(), &why)) << why;
        gdi::Surface screen = ReadScreenshot(file);
        KeepOnFailure(file, name);
        std::filesystem::remove(file);
        return screen;
    };
    auto at = [](const gdi::Surface& screen, POINT point) { return screen.pixels[size_t(point.y) * screen.width + point.x]; };
    const gdi::Surface interleaved = snap("interleaved");
    EXPECT_EQ(at(interleaved, OnlyFirst), Red) << "the first window";
    EXPECT_EQ(at(interleaved, BetweenOverFirst), Blue) << "the other program's window over the first";
    EXPECT_EQ(at(interleaved, AllThree), Green) << "the second window over both";
    EXPECT_EQ(at(interleaved, BetweenAndSecond), Green) << "the second window over the other program's";

    Sequence first, secondExpected;
    auto tap = [&](POINT point) {
        shared->RouteInput(display::InputEvent{display::InputEvent::Kind::StylusDown, point.x, point.y});
        shared->RouteInput(display::InputEvent{display::InputEvent::Kind::StylusUp, point.x, point.y});
        settle();
    };
    tap(AllThree);
    tap(BetweenOverFirst);
    tap(OnlyFirst);
    // The first window came to the front alone: the second stays behind the other program's.
    const gdi::Surface raised = snap("first-raised");
    EXPECT_EQ(at(raised, BetweenOverFirst), Red) << "the first window over the other program's";
    EXPECT_EQ(at(raised, AllThree), Red) << "the first window over both";
    EXPECT_EQ(at(raised, BetweenAndSecond), Blue) << "the other program's window over the second";
    EXPECT_EQ(GetForegroundWindow(), a1);
    // A window that cannot be activated, brought to the top within its
    // program, comes above the other program's window without moving the
    // program's other window under it.
    EnableWindow(a2, FALSE);
    ASSERT_TRUE(BringWindowToTop(a2));
    settle();
    const gdi::Surface disabledRaised = snap("disabled-raised");
    EXPECT_EQ(at(disabledRaised, BetweenOverFirst), Red) << "the first window still over the other program's";
    EXPECT_EQ(at(disabledRaised, AllThree), Green) << "the second window over both";
    EXPECT_EQ(at(disabledRaised, BetweenAndSecond), Green) << "the second window over the other program's";
    EXPECT_EQ(GetForegroundWindow(), a1);

    const Sequence expectedFirst = Joined({&BetweenComesUpSeq[0], &AboveComesUpSeq[0], &TapAboveSeq[0], &TapBetweenSeq[0],
                                           &TapBelowSeq[0]});
    const Sequence expectedSecond = Joined({&BetweenComesUpSeq[1], &AboveComesUpSeq[1], &TapAboveSeq[1], &TapBetweenSeq[1],
                                            &TapBelowSeq[1]});
    EXPECT_EQ(Describe(ActivationsAndTaps(Log())), Describe(expectedFirst)) << "the first program's windows";
    EXPECT_EQ(ReadWholeFile(secondLog), Describe(expectedSecond)) << "the second program's window";
    second.Kill();
    std::filesystem::remove(secondLog);
}

// The second program of the test above: one window, its activations and taps
// written down as they come, until it is ended.
TEST(SecondProgram, DISABLED_ShowsAWindowBetweenTheFirstProgramsTwo) {
    const char* logFile = std::getenv("PPC_SECOND_PROGRAM_LOG");
    ASSERT_TRUE(logFile);
    RegisterRecordingClass();
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    liveLog = logFile;
    HWND b1 = MakeColoured("b1", 40, 60, 200, 240);
    ASSERT_TRUE(b1);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
}

// A second program that shows a window over the screen until it is ended.
TEST(SecondProgram, DISABLED_CoversTheScreenUntilEnded) {
    RegisterRecordingClass();
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    HWND cover = MakeWindow("cover", SecondTitle, nullptr);
    ASSERT_TRUE(cover);
    PumpFor(std::chrono::seconds(120), [cover] { return !IsWindow(cover); });
}

// The second program, run by the test above as a process of its own.
TEST(SecondProgram, DISABLED_ShowsItsWindowRaisesTheFirstAndComesBack) {
    const char* logFile = std::getenv("PPC_SECOND_PROGRAM_LOG");
    ASSERT_TRUE(logFile);
    RegisterRecordingClass();
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    HWND second = MakeWindow("second", SecondTitle, nullptr);
    ASSERT_TRUE(second);
    HWND first = FindWindow(RecordingClass, FirstTitle);
    ASSERT_TRUE(first) << "the first program's window is found";
    auto inactive = [] { return Activations(Log()).size() >= 2; };
    PumpFor(std::chrono::milliseconds(50), [] { return false; });
    ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(first) | 1)));
    PumpFor(std::chrono::seconds(30), inactive);
    ASSERT_TRUE(inactive()) << "the first program took the foreground";
    ASSERT_TRUE(BringWindowToTop(second));
    std::ofstream(logFile) << Describe(Activations(Log()));
    // Ends with its window shown, as a program that is closed or killed.
    windows::Device().display.reset();
}

}  // namespace
}  // namespace ppc::testing
