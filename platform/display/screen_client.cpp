// A program's side of the device's shared screen: its windows drawn into a
// memory file that the screen's process maps too, the changed part committed
// over a Unix socket, and what the device sends back (routed input, the
// foreground moving between programs, requests of scripts) read from it.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <thread>

#include "display/display.h"
#include "display/screen_protocol.h"
#include "kernel/clock.h"
#include "kernel/descriptor.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"

namespace ppc::display {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = ScreenMessage::Kind;

// How long a program waits for the screen to answer: long enough for a loaded machine.
constexpr auto Patience = std::chrono::seconds(20);

sockaddr_un ScreenAddress(socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = ScreenSocketName();
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

int ConnectToScreen() {
    int descriptor = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    socklen_t length;
    const sockaddr_un address = ScreenAddress(length);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

class ScreenClient final : public Display, public SharedScreen {
public:
    ScreenClient(kernel::Descriptor socket, kernel::Descriptor layerFile, uint32_t* layer, bool window)
        : socketFile_(std::move(socket)), layerFile_(std::move(layerFile)), layer_(layer), window_(window),
          wakeFile_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), socket_(socketFile_.get()), wake_(wakeFile_.get()) {}
    ~ScreenClient() override { ::munmap(layer_, LayerBytes()); }

    bool Join() {
        ScreenMessage join{Kind::Join};
        join.number[0] = int32_t(::getpid());
        join.text = kernel::ProgramName();
        return SendScreenMessage(socket_, join, layerFile_.get());
    }

    // Whether the screen took the program; false when it went away first.
    void TakeAsJoined() { joined_ = true; }
    bool AwaitJoined() {
        std::optional<ScreenMessage> answer = Await(Kind::Joined);
        joined_ = answer.has_value();
        // A shell that could not open the window it was asked for by default shows none.
        if (answer) window_ = answer->number[0] == 0;
        return joined_;
    }

    static size_t LayerBytes() { return size_t(ScreenWidth) * ScreenHeight * sizeof(uint32_t); }

    void Present(const gdi::Surface&) override {}
    SharedScreen* Shared() override { return this; }

    std::vector<InputEvent> Wait(int timeoutMilliseconds) override {
        std::vector<InputEvent> events;
        ReadAvailable();
        if (arrived_.empty() && timeoutMilliseconds != 0) {
            pollfd entries[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
            // A signal ends the wait early, as it does the headless display's.
            const int ready = ::poll(entries, 2, timeoutMilliseconds);
            if (ready > 0 && (entries[1].revents & POLLIN)) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t drained = ::read(wake_, &count, sizeof count);
            }
            ReadAvailable();
        }
        events.assign(arrived_.begin(), arrived_.end());
        arrived_.clear();
        return events;
    }
    void Wake() override {
        const int savedErrno = errno;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
        errno = savedErrno;
    }
    void SetTextInput(bool enabled) override {
        if (enabled == textInput_) return;
        textInput_ = enabled;
        ScreenMessage message{Kind::TextInput};
        message.number[0] = enabled ? 1 : 0;
        Send(message);
    }
    bool IsHeadless() const override { return !window_; }

    void PresentLayer(const gdi::Surface& layer, const std::vector<LayerPart>& parts) override {
        // Only what changed is copied, and only that is committed.
        ScreenRectangle changed{ScreenWidth, ScreenHeight, 0, 0};
        const int width = std::min(layer.width, ScreenWidth), height = std::min(layer.height, ScreenHeight);
        for (int y = 0; y < height; ++y) {
            const uint32_t* source = &layer.pixels[size_t(y) * layer.width];
            uint32_t* target = &layer_[size_t(y) * ScreenWidth];
            int left = 0;
            while (left < width && source[left] == target[left]) ++left;
            if (left == width) continue;
            int right = width;
            while (right > left && source[right - 1] == target[right - 1]) --right;
            std::memcpy(target + left, source + left, size_t(right - left) * sizeof(uint32_t));
            changed.left = std::min(changed.left, int32_t(left));
            changed.right = std::max(changed.right, int32_t(right));
            changed.top = std::min(changed.top, int32_t(y));
            changed.bottom = std::max(changed.bottom, int32_t(y + 1));
        }
        bool partsChanged = parts != parts_;
        if (changed.left >= changed.right && !partsChanged) return;
        if (changed.left >= changed.right) changed = ScreenRectangle{};
        parts_ = parts;
        ScreenMessage message{Kind::Commit};
        message.rectangles.push_back(changed);
        // The frontmost parts are the ones kept when there are more than a message holds.
        const size_t first = parts.size() > MaximumParts ? parts.size() - MaximumParts : 0;
        message.parts.assign(parts.begin() + ptrdiff_t(first), parts.end());
        Send(message);
    }
    void Idle(uint64_t nextTimerDue) override {
        if (!pinged_) return;
        pinged_ = false;
        ScreenMessage message{Kind::Idle};
        message.window = nextTimerDue;
        Send(message);
    }
    void ClaimForeground(uint64_t window) override {
        inFront_ = true;
        // A notice read before this claim, not yet handed out, is older than
        // it: handed out now, it would take back the window just activated.
        std::erase_if(arrived_, [](const InputEvent& event) { return event.kind == InputEvent::Kind::Foreground; });
        ScreenMessage message{Kind::Front};
        message.window = window;
        message.number[0] = ++claims_;
        Send(message);
    }
    void ReleaseForeground() override {
        if (!inFront_) return;
        inFront_ = false;
        Send(ScreenMessage{Kind::Release});
    }
    bool InFront() const override { return inFront_; }
    void RouteInput(const InputEvent& event) override {
        ScreenMessage message{Kind::RouteInput};
        message.input = event;
        Send(message);
    }
    void HoldCapture(bool held) override {
        if (held == capture_) return;
        capture_ = held;
        ScreenMessage message{Kind::Capture};
        message.number[0] = held ? 1 : 0;
        Send(message);
    }
    bool PressButtonInFront(const std::u16string& label) override {
        ScreenMessage message{Kind::Button};
        message.text = kernel::ToUtf8(label);
        Send(message);
        std::optional<ScreenMessage> answer = Await(Kind::ButtonDone);
        return answer && answer->number[0] == 1;
    }
    void ButtonPressed(bool pressed) override {
        ScreenMessage message{Kind::ButtonDone};
        message.number[0] = pressed ? 1 : 0;
        Send(message);
    }
    uint64_t Synchronize() override {
        Send(ScreenMessage{Kind::Sync});
        std::optional<ScreenMessage> answer = Await(Kind::Synced);
        return answer ? answer->window : UINT64_MAX;
    }
    void ExpectNewProgram(bool expected) override {
        ScreenMessage message{Kind::Expect};
        message.number[0] = expected ? 1 : -1;
        Send(message);
    }
    bool Snap(const std::string& path, std::string* error) override {
        ScreenMessage message{Kind::Snap};
        message.text = path;
        Send(message);
        std::optional<ScreenMessage> answer = Await(Kind::SnapDone);
        if (answer && answer->number[0] == 1) return true;
        if (error) *error = answer ? answer->text : "the device's screen does not answer";
        return false;
    }

private:
    void Send(const ScreenMessage& message) {
        if (lost_) return;
        // The screen reads as fast as it can; a full socket waits for room.
        for (;;) {
            if (SendScreenMessage(socket_, message)) return;
            if (errno != EAGAIN && errno != EWOULDBLOCK) break;
            pollfd entry{socket_, POLLOUT, 0};
            if (::poll(&entry, 1, 1000) < 0 && errno != EINTR) break;
        }
        Lost();
    }
    // The screen has gone: the program cannot show anything any more.
    void Lost() {
        if (lost_) return;
        lost_ = true;
        if (!joined_) return;
        kernel::Warn("the device's screen has gone; the program closes");
        arrived_.push_back(InputEvent{InputEvent::Kind::Quit});
    }
    // Takes what the screen sent; the answer of `awaited` is kept aside.
    void Take(const ScreenMessage& message, kernel::Descriptor file) {
        switch (message.kind) {
            case Kind::Input:
                arrived_.push_back(message.input);
                break;
            case Kind::Foreground: {
                // Sent before the screen heard this program's last claim: that claim stands.
                if (message.number[0] < claims_) break;
                inFront_ = false;
                InputEvent event{InputEvent::Kind::Foreground};
                event.window = message.window;
                arrived_.push_back(event);
                break;
            }
            case Kind::Activate:
                inFront_ = true;
                arrived_.push_back(InputEvent{InputEvent::Kind::Activate});
                break;
            case Kind::Button: {
                InputEvent event{InputEvent::Kind::PressButton};
                event.text = kernel::ToUtf16(message.text);
                arrived_.push_back(event);
                break;
            }
            case Kind::Ping:
                pinged_ = true;
                break;
            case Kind::Quit:
                arrived_.push_back(InputEvent{InputEvent::Kind::Quit});
                break;
            case Kind::Joined:
                // The device's one clock, from here on this program's too.
                if (file.valid()) kernel::ShareDeviceClock(file.get());
                // A program that started the shell itself does not wait for this.
                if (!joined_) answers_.push_back(message);
                break;
            default:
                answers_.push_back(message);
                break;
        }
    }
    void ReadAvailable() {
        while (!lost_) {
            bool closed = false;
            int passed = -1;
            std::optional<ScreenMessage> message = ReceiveScreenMessage(socket_, &passed, closed);
            kernel::Descriptor file(passed);
            if (closed) {
                Lost();
                return;
            }
            if (!message) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                continue;  // an unreadable message: dropped
            }
            Take(*message, std::move(file));
        }
    }
    std::optional<ScreenMessage> Await(Kind kind) {
        const auto deadline = Clock::now() + Patience;
        for (;;) {
            for (auto answer = answers_.begin(); answer != answers_.end(); ++answer)
                if (answer->kind == kind) {
                    ScreenMessage found = *answer;
                    answers_.erase(answer);
                    return found;
                }
            // Waiting here is being idle: another program's script may wait for this one.
            Idle(UINT64_MAX);
            if (lost_ || Clock::now() >= deadline) return std::nullopt;
            pollfd entry{socket_, POLLIN, 0};
            ::poll(&entry, 1, 100);
            ReadAvailable();
        }
    }

    kernel::Descriptor socketFile_;
    kernel::Descriptor layerFile_;
    uint32_t* layer_;  // the mapping of the layer's file, unmapped with the object
    bool window_;
    kernel::Descriptor wakeFile_;
    int socket_;
    int wake_;
    bool textInput_ = false;
    bool capture_ = false;
    int32_t claims_ = 0;  // times this program claimed the foreground
    bool inFront_ = false;
    bool pinged_ = false;
    bool lost_ = false;
    bool joined_ = false;
    std::vector<LayerPart> parts_;
    std::deque<InputEvent> arrived_;
    std::deque<ScreenMessage> answers_;
};

}  // namespace

namespace {

std::unique_ptr<ScreenClient> TryToJoin(bool window, bool (*start)(int), bool& fresh, std::string* error) {
    kernel::Descriptor socket(ConnectToScreen());
    fresh = false;
    if (!socket.valid() && start) {
        kernel::Descriptor listening(ListenAsDeviceScreen());
        if (listening.valid()) {
            // Connections wait in the socket's queue until the shell takes them.
            if (!start(listening.get())) {
                if (error) *error = "the device's shell cannot be started";
                return nullptr;
            }
            fresh = true;
        }
        // Another program bound it first: its shell is starting.
        const auto deadline = Clock::now() + Patience;
        while (!(socket = kernel::Descriptor(ConnectToScreen())).valid() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!socket.valid()) {
        if (error) *error = "the device's screen cannot be reached";
        return nullptr;
    }
    kernel::Descriptor layerFile(::memfd_create("ppc-layer", MFD_CLOEXEC));
    void* mapped = MAP_FAILED;
    if (layerFile.valid() && ::ftruncate(layerFile.get(), off_t(ScreenClient::LayerBytes())) == 0)
        mapped = ::mmap(nullptr, ScreenClient::LayerBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, layerFile.get(), 0);
    if (mapped == MAP_FAILED) {
        if (error) *error = std::string("no memory for the program's layer: ") + std::strerror(errno);
        return nullptr;
    }
    auto client = std::make_unique<ScreenClient>(std::move(socket), std::move(layerFile), static_cast<uint32_t*>(mapped), window);
    if (!client->Join()) {
        if (error) *error = "the device's screen does not take the program";
        return nullptr;
    }
    return client;
}

}  // namespace

int ListenAsDeviceScreen() {
    kernel::Descriptor socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) return -1;
    socklen_t length;
    const sockaddr_un address = ScreenAddress(length);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(socket.get(), 16) != 0)
        return -1;
    return socket.release();
}

std::unique_ptr<Display> JoinDeviceScreen(bool window, bool (*start)(int), std::string* error) {
    // A shell that was ending as this program came takes none: a new one is
    // started. One this program started itself is surely there.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool fresh = false;
        std::unique_ptr<ScreenClient> client = TryToJoin(window, start, fresh, error);
        if (!client) return nullptr;
        // A headless shell that this program started surely takes it; a
        // window may not open, and then the program says so itself.
        if (fresh && !window) {
            client->TakeAsJoined();
            return client;
        }
        if (client->AwaitJoined()) return client;
        if (fresh) {
            // The shell said why itself.
            if (error) error->clear();
            return nullptr;
        }
    }
    if (error) *error = "the device's screen does not take the program";
    return nullptr;
}

}  // namespace ppc::display
