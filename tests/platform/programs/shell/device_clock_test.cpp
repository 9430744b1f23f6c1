// One clock for every program of a device: a second program reads the tick
// count and local time the first one set, and a started program's timer,
// stepped by the first program's script in virtual time, draws the same
// screen on every run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell_device_test.h"
#include "display/display.h"
#include "scripts/script.h"
#include "kernel/clock.h"
#include "kernel/device_programs.h"
#include "program.h"
#include "screenshots.h"
#include "windows.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {
namespace {

constexpr const char* ReaderTest = "SecondProgram.DISABLED_WritesWhatItsClockSays";
constexpr const char* TickerTest = "SecondProgram.DISABLED_DrawsItsTimerTicks";
constexpr const char16_t* TickerClass = u"TickerWindow";
constexpr const char16_t* TickerTitle = u"Ticker";
constexpr int TickerPeriod = 500;
constexpr int TickWidth = 20;
// A time unlike the one the started programs are given, so that only the device's clock can agree.
constexpr const char* OtherStartTime = "2000-01-01T00:00";

constexpr const char* ZoneOfBoth = "Asia/Kolkata";

// What the program's clock says: the tick count, local and system time.
std::string ClockReading() {
    SYSTEMTIME local{}, system{};
    GetLocalTime(&local);
    GetSystemTime(&system);
    char text[160];
    std::snprintf(text, sizeof text, "ticks %lu local %04u-%02u-%02u %02u:%02u:%02u.%03u system %02u:%02u:%02u.%03u\n",
                  static_cast<unsigned long>(GetTickCount()), local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond, local.wMilliseconds, system.wHour, system.wMinute, system.wSecond,
                  system.wMilliseconds);
    return text;
}

class DeviceClock : public ShellDeviceTest {
protected:
    void TearDown() override {
        windows::ResetDeviceForTests();
        kernel::UseVirtualClock(false);
        windows::Device().display.reset();
        ShellDeviceTest::TearDown();
    }
    StartedProgram StartSecond(const char* test, const std::filesystem::path& log) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        return StartedProgram(self, {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + test},
                              Variables{{"PPC_ROOT", root.string()}, {"PPC_DISPLAY", "headless"},
                                        {"PPC_CLOCK", OtherStartTime}, {"PPC_SECOND_PROGRAM_LOG", log.string()},
                                        {"TZ", ZoneOfBoth}});
    }
    // One run: a script of this program waits while the started ticker's
    // timer draws, then writes the device's screen; the PNG file's bytes.
    std::string TickerRun();
};

TEST_F(DeviceClock, TwoProgramsOfADeviceReadOneClock) {
    // Both programs in a zone half an hour off the hour, so that the system time shows it.
    const char* zoneBefore = std::getenv("TZ");
    const std::string savedZone = zoneBefore ? zoneBefore : "";
    setenv("TZ", ZoneOfBoth, 1);
    tzset();
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    PumpFor(std::chrono::milliseconds(50), [] { return false; });
    // Virtual time stands still: both programs must read exactly the same.
    kernel::UseVirtualClock(true);
    kernel::SetLocalNow(kernel::LocalDateTime{2031, 2, 3, 4, 5, 6, 789, 0});
    kernel::AdvanceClock(12345);
    const std::filesystem::path log = root.parent_path() / (root.filename().string() + "-clock.txt");
    StartedProgram second = StartSecond(ReaderTest, log);
    ASSERT_EQ(second.Wait(), std::optional<int>(0)) << second.Output() << second.Errors();
    EXPECT_EQ(ReadWholeFile(log), ClockReading()) << "the second program's clock";
    EXPECT_EQ(ClockReading().substr(ClockReading().find(" local")), " local 2031-02-03 04:05:19.134 system 22:35:19.134\n");
    std::filesystem::remove(log);
    if (zoneBefore)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::string DeviceClock::TickerRun() {
    std::string error;
    if (!JoinSharedScreen(error)) {
        ADD_FAILURE() << error;
        return {};
    }
    PumpFor(std::chrono::milliseconds(50), [] { return false; });
    const std::filesystem::path shot = root.parent_path() / (root.filename().string() + "-ticker.png");
    std::filesystem::remove(shot);
    scripts::ScriptCommand wait, snap, rest;
    wait.kind = rest.kind = scripts::ScriptCommand::Kind::Wait;
    snap.kind = scripts::ScriptCommand::Kind::Snap;
    wait.milliseconds = TickerPeriod * 5 + TickerPeriod / 5;
    snap.path = shot.string();
    rest.milliseconds = 600000;
    windows::ResetDeviceForTests({wait, snap, rest});
    kernel::SetLocalNow(kernel::LocalDateTime{2031, 2, 3, 4, 5, 6, 0, 0});
    StartedProgram ticker = StartSecond(TickerTest, root.parent_path() / "unused");
    // Its window comes to the front of the device.
    PumpFor(std::chrono::seconds(30), [] { return GetForegroundWindow() != nullptr; });
    if (!GetForegroundWindow()) {
        ADD_FAILURE() << "the ticker shows no window: " << ticker.Output() << ticker.Errors();
        return {};
    }
    // The script runs while this program waits for messages; its own timer lets it look at the file now and then.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    MSG message;
    while (!std::filesystem::exists(shot) && std::chrono::steady_clock::now() < deadline && GetMessage(&message, nullptr, 0, 0))
        DispatchMessage(&message);
    KillTimer(nullptr, timer);
    windows::ResetDeviceForTests();
    kernel::UseVirtualClock(false);
    ticker.Kill();
    windows::Device().display.reset();
    const gdi::Surface screen = ReadScreenshot(shot);
    // Five ticks drawn: a bar of five widths.
    EXPECT_EQ(screen.pixels[size_t(50) * screen.width + TickWidth * 5 - 1], Colour(200, 0, 0)) << "the fifth tick";
    EXPECT_EQ(screen.pixels[size_t(50) * screen.width + TickWidth * 5], Colour(255, 255, 255)) << "no sixth tick";
    KeepOnFailure(shot, "ticker");
    std::string bytes = ReadWholeFile(shot);
    std::filesystem::remove(shot);
    return bytes;
}

TEST_F(DeviceClock, AStartedProgramsTimerDrawsTheSameScreenOnEveryRun) {
    const std::string first = TickerRun();
    const std::string second = TickerRun();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two runs write the same screen";
}

// The second program of the first test: writes what its clock says.
TEST(SecondProgram, DISABLED_WritesWhatItsClockSays) {
    const char* logFile = std::getenv("PPC_SECOND_PROGRAM_LOG");
    ASSERT_TRUE(logFile);
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    std::ofstream(logFile) << ClockReading();
    windows::Device().display.reset();
}

// A window that counts its timer's ticks in a red bar and shows the local
// time's seconds and milliseconds in a blue one.
LRESULT CALLBACK TickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static int ticks = 0;
    if (message == WM_TIMER) {
        ++ticks;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
        const RECT tickBar{0, 24, ticks * TickWidth, 34};
        const RECT timeBar{0, 44, (now.wSecond * 1000 + now.wMilliseconds) % 240, 54};
        FillRect(context, &tickBar, red);
        FillRect(context, &timeBar, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The second program of the second test: its window with a timer, until it is ended.
TEST(SecondProgram, DISABLED_DrawsItsTimerTicks) {
    std::string error;
    ASSERT_TRUE(JoinSharedScreen(error)) << error;
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = TickerProc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = TickerClass;
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, TickerClass, TickerTitle, WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    SetTimer(window, 1, TickerPeriod, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
}

}  // namespace
}  // namespace ppc::testing
