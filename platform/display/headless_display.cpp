// The display when nothing is shown: programs run (scripts, tests, servers)
// without a host screen. Waiting is a sleep that Wake can cut short.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/display.h"

namespace ppc::display {
namespace {

// An eventfd that Wake writes to and Wait polls: write() is
// async-signal-safe, and a Wake before the Wait is not lost.
class WakeSignal {
public:
    WakeSignal() : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (descriptor_ < 0) {
            throw std::runtime_error(std::string("cannot create the display's wake signal: ") + std::strerror(errno));
        }
    }
    ~WakeSignal() { close(descriptor_); }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Raise() {
        const int savedErrno = errno;  // may run inside a signal handler
        const uint64_t one = 1;
        // A full counter (EAGAIN) is already raised; nothing else can fail here.
        [[maybe_unused]] ssize_t written = write(descriptor_, &one, sizeof one);
        errno = savedErrno;
    }

    // Sleeps until raised or the timeout (negative: no limit); clears it.
    void WaitFor(int timeoutMilliseconds) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        pollfd entry{descriptor_, POLLIN, 0};
        int ready;
        int remaining = timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds;
        // A signal interrupts poll; wait on for what is left of the timeout.
        while ((ready = poll(&entry, 1, remaining)) < 0 && errno == EINTR) {
            if (timeoutMilliseconds >= 0) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                remaining = int(std::max<int64_t>(0, left.count()));
            }
        }
        if (ready > 0) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t drained = read(descriptor_, &count, sizeof count);
        }
    }

private:
    int descriptor_;
};

class HeadlessDisplay final : public Display {
public:
    // The window layer keeps the screen itself; there is nothing to show it on.
    void Present(const gdi::Surface&) override {}
    std::vector<InputEvent> Wait(int timeoutMilliseconds) override {
        wake_.WaitFor(timeoutMilliseconds);
        return {};
    }
    void Wake() override { wake_.Raise(); }
    void SetTextInput(bool) override {}
    bool IsHeadless() const override { return true; }

private:
    WakeSignal wake_;
};

}  // namespace

std::unique_ptr<Display> CreateHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace ppc::display
