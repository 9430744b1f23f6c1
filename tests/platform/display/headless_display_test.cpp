#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "display/display.h"

namespace ppc::display {
namespace {

// A Wake that does not end the Wait shows as the test running into its time
// limit, not as a timing assertion.
constexpr int LongWait = 120000;

TEST(HeadlessDisplayTest, ShowsNothingAndReturnsNoInput) {
    const auto display = CreateHeadlessDisplay();
    EXPECT_TRUE(display->IsHeadless());
    display->Present(gdi::Surface(ScreenWidth, ScreenHeight, 0x00FF00FF));
    display->SetTextInput(true);
    EXPECT_TRUE(display->Wait(0).empty());
    EXPECT_TRUE(display->Wait(5).empty());
}

TEST(HeadlessDisplayTest, WakeFromAnotherThreadEndsTheWait) {
    const auto display = CreateHeadlessDisplay();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display->Wake();
    });
    EXPECT_TRUE(display->Wait(LongWait).empty());
    waker.join();
}

TEST(HeadlessDisplayTest, WakeBeforeTheWaitIsKeptForIt) {
    const auto display = CreateHeadlessDisplay();
    display->Wake();
    display->Wake();
    EXPECT_TRUE(display->Wait(-1).empty());
    // Both wakes were for that one Wait; the next one sleeps its timeout.
    EXPECT_TRUE(display->Wait(1).empty());
}

Display* signalled = nullptr;
void WakeOnSignal(int) { signalled->Wake(); }

TEST(HeadlessDisplayTest, WakeFromASignalHandlerEndsTheWait) {
    const auto display = CreateHeadlessDisplay();
    signalled = display.get();
    struct sigaction action {}, previous{};
    action.sa_handler = WakeOnSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    const pthread_t waiter = pthread_self();
    std::thread signaller([waiter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(waiter, SIGUSR1);
    });
    EXPECT_TRUE(display->Wait(LongWait).empty());
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);
    signalled = nullptr;
}

}  // namespace
}  // namespace ppc::display
