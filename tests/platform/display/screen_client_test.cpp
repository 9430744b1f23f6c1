// A program's side of the shared screen, against a screen of the test's own
// on the device's socket: a notice that the foreground went elsewhere that
// the screen sent before it heard this program's last claim is stale.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "display/display.h"
#include "display/screen_protocol.h"
#include "kernel/descriptor.h"
#include "kernel/device_root.h"

namespace ppc::display {
namespace {

using Kind = ScreenMessage::Kind;

ScreenMessage Next(int socket) {
    pollfd entry{socket, POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, 10000), 1);
    bool closed = false;
    int passed = -1;
    std::optional<ScreenMessage> message = ReceiveScreenMessage(socket, &passed, closed);
    if (passed >= 0) ::close(passed);
    EXPECT_TRUE(message);
    return message.value_or(ScreenMessage{});
}

bool HearsForeground(Display& display) {
    for (const InputEvent& event : display.Wait(200))
        if (event.kind == InputEvent::Kind::Foreground) return true;
    return false;
}

TEST(ScreenClient, ANoticeOlderThanTheProgramsLastClaimLeavesItInFront) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ppc-screen-client-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    kernel::SetDeviceRoot(root);
    kernel::Descriptor listening(ListenAsDeviceScreen());
    ASSERT_TRUE(listening.valid());
    std::string error;
    // A shell that runs already: the program asks to join and waits to be taken, so the test takes it first.
    std::unique_ptr<Display> display;
    std::thread joining([&] { display = JoinDeviceScreen(false, nullptr, &error); });
    pollfd waiting{listening.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    kernel::Descriptor program(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(program.valid());
    EXPECT_EQ(Next(program.get()).kind, Kind::Join);
    ASSERT_TRUE(SendScreenMessage(program.get(), ScreenMessage{Kind::Joined}));
    joining.join();
    ASSERT_TRUE(display) << error;
    SharedScreen& shared = *display->Shared();

    shared.ClaimForeground(0x10);
    const ScreenMessage claim = Next(program.get());
    EXPECT_EQ(claim.kind, Kind::Front);
    EXPECT_EQ(claim.number[0], 1);
    ScreenMessage stale{Kind::Foreground};
    stale.window = 0x7700000010;
    stale.number[0] = 0;  // sent before the screen heard the claim
    ASSERT_TRUE(SendScreenMessage(program.get(), stale));
    EXPECT_FALSE(HearsForeground(*display));
    EXPECT_TRUE(shared.InFront());

    ScreenMessage current = stale;
    current.number[0] = 1;  // after it: another program came to the front since
    ASSERT_TRUE(SendScreenMessage(program.get(), current));
    EXPECT_TRUE(HearsForeground(*display));
    EXPECT_FALSE(shared.InFront());
    display.reset();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ppc::display
