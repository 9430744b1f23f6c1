// The device's screen: the top-level windows of every program put together
// in one order, input routed, the foreground moved between programs, scripts
// served.
#include "programs/shell/device_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "scripts/png_file.h"
#include "display/screen_protocol.h"
#include "kernel/descriptor.h"
#include "kernel/device_root.h"
#include "programs/shell/shell_session.h"

namespace ppc::shell {

namespace {

using display::InputEvent;
using display::LayerPart;
using display::ScreenMessage;
using display::ScreenRectangle;
using Kind = ScreenMessage::Kind;
using Clock = std::chrono::steady_clock;

constexpr int Width = display::ScreenWidth;
constexpr int Height = display::ScreenHeight;
constexpr size_t LayerBytes = size_t(Width) * Height * sizeof(uint32_t);
constexpr uint32_t DesktopColour = 0x00FFFFFF;
// A program that does not answer within this long is taken as idle (it hangs):
// the others' scripts go on.
constexpr auto IdlePatience = std::chrono::seconds(5);
// How long a script waits for a program it started to join.
constexpr auto StartPatience = std::chrono::seconds(20);
// How long the shell's script waits for the program that a second instance
// brought forward.
constexpr auto FrontPatience = std::chrono::seconds(1);
// A shell that no program joins does not stay.
constexpr auto JoinPatience = std::chrono::seconds(10);
// Room for the device's clock: a page.
constexpr off_t ClockBytes = 4096;
// How many owners up a window's family is looked for.
constexpr size_t MaximumFamily = 16;

kernel::Descriptor listener;
volatile std::sig_atomic_t stopAsked = 0;

void AskToStop(int) { stopAsked = 1; }

struct Program {
    kernel::Descriptor socket;
    uint32_t pid = 0;
    std::string name;
    const uint32_t* layer = nullptr;  // the program's mapped layer; null until it joined
    // Its top-level windows back to front and its bars, as it last committed them.
    std::vector<LayerPart> parts;
    bool textInput = false;
    // It showed a window at some time; one that leaves without ever having
    // shown one brought its running instance forward instead.
    bool showedWindow = false;
    // It let a script's wait for idle programs run out (it hangs): scripts no
    // longer wait for it until it speaks again.
    bool unresponsive = false;
    // How many times it claimed the foreground, as the screen has heard: a
    // notice that the foreground went elsewhere carries it, so that a
    // program that claimed again since knows the notice is older than that.
    int32_t claims = 0;

    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (layer) ::munmap(const_cast<uint32_t*>(layer), LayerBytes);
    }
};

struct PendingSync {
    Program* asker;  // null: the shell's own script
    std::set<Program*> waiting;
    Clock::time_point deadline;
    uint64_t nextTimerDue = UINT64_MAX;  // the earliest of those that answered
};

struct PendingButton {
    Program* asker;  // null: the shell's own script
    Program* target;
};

ScreenRectangle Clipped(ScreenRectangle rectangle) {
    rectangle.left = std::clamp(rectangle.left, 0, Width);
    rectangle.right = std::clamp(rectangle.right, 0, Width);
    rectangle.top = std::clamp(rectangle.top, 0, Height);
    rectangle.bottom = std::clamp(rectangle.bottom, 0, Height);
    return rectangle;
}

bool Empty(const ScreenRectangle& rectangle) { return rectangle.left >= rectangle.right || rectangle.top >= rectangle.bottom; }

ScreenRectangle Union(const ScreenRectangle& first, const ScreenRectangle& second) {
    if (Empty(first)) return second;
    if (Empty(second)) return first;
    return {std::min(first.left, second.left), std::min(first.top, second.top), std::max(first.right, second.right),
            std::max(first.bottom, second.bottom)};
}

ScreenRectangle Intersection(const ScreenRectangle& first, const ScreenRectangle& second) {
    return {std::max(first.left, second.left), std::max(first.top, second.top), std::min(first.right, second.right),
            std::min(first.bottom, second.bottom)};
}

bool Contains(const ScreenRectangle& rectangle, int x, int y) {
    return x >= rectangle.left && x < rectangle.right && y >= rectangle.top && y < rectangle.bottom;
}

// A top-level window in the device's order: its program's layer shows it
// wherever none of that program's own windows lies above it, and a program
// keeps its own windows in the order they have here, so copying each
// window's rectangle from its program's layer, back to front, shows the
// windows of all programs in one order.
struct PlacedWindow {
    Program* program;
    LayerPart part;
    // Brought to the front before its program committed it: it holds its
    // place in the order (another program's window raised since comes above
    // it) and shows nothing until the commit fills it in.
    bool awaited = false;
};

bool Shown(LayerPart::Place place) { return place != LayerPart::Place::Bars; }

// Which of `positions` form the longest run that rises (the windows that kept
// their order); of runs as long, the one of the earliest: a window that
// moved is taken to have moved up, as raising a window is the common move.
std::vector<bool> LongestInOrder(const std::vector<size_t>& positions) {
    const size_t count = positions.size();
    std::vector<size_t> length(count, 1), previous(count, count);
    for (size_t index = 0; index < count; ++index)
        for (size_t earlier = 0; earlier < index; ++earlier)
            if (positions[earlier] < positions[index] && length[earlier] + 1 > length[index]) {
                length[index] = length[earlier] + 1;
                previous[index] = earlier;
            }
    std::vector<bool> stays(count, false);
    size_t end = count;
    for (size_t index = 0; index < count; ++index)
        if (end == count || length[index] > length[end]) end = index;
    for (size_t index = end; index < count; index = previous[index]) stays[index] = true;
    return stays;
}

class Screen {
public:
    Screen(std::unique_ptr<display::Display> display, bool stay)
        : display_(std::move(display)), screen_(Width, Height), session_(stay) {
        std::fill(screen_.pixels.begin(), screen_.pixels.end(), DesktopColour);
        session_.Draw();
        // The device's clock, which its first program fills with its own.
        // FIXME: the shell's own clock (the Today screen's, its script's waits)
        // is not this one: taking it would move a first program's virtual
        // time on by however long the shell took to start.
        clock_ = kernel::Descriptor(::memfd_create("ppc-clock", MFD_CLOEXEC));
        if (clock_.valid() && ::ftruncate(clock_.get(), ClockBytes) != 0) clock_ = kernel::Descriptor();
        device_ = kernel::DeviceRoot().filename().string();
        if (device_.empty()) device_ = "device";
        ShowTitle();
    }

    int Serve() {
        const auto started = Clock::now();
        bool joined = false;
        for (;;) {
            std::vector<pollfd> entries{{listener.get(), POLLIN, 0}, {session_.WatchDescriptor(), POLLIN, 0}};
            for (const auto& program : order_) entries.push_back({program->socket.get(), POLLIN, 0});
            int timeout = session_.Timeout(ScriptWaiting());
            if (!syncs_.empty() || expected_ > 0) timeout = timeout < 0 ? 50 : std::min(timeout, 50);
            if (!joined && !session_.Stays()) timeout = timeout < 0 ? 100 : std::min(timeout, 100);
            if (session_.HasLaunches()) timeout = timeout < 0 ? 50 : std::min(timeout, 50);
            // The programs' sockets, the store's watch and the host window's input, in one sleep.
            const std::vector<InputEvent> input = display_->WaitOrReady(entries, timeout);
            if (entries[0].revents & POLLIN) Accept();
            if ((entries[1].revents & POLLIN) && session_.StoreChanged()) damage_ = FullScreen();
            if (session_.ClockMoved()) damage_ = FullScreen();
            // Programs may go while their messages are served: find each by its socket again.
            for (size_t index = 2; index < entries.size(); ++index)
                if (entries[index].revents & (POLLIN | POLLHUP | POLLERR)) Read(entries[index].fd);
            for (const InputEvent& event : input) Route(event);
            ExpireSyncs();
            if (const int ended = session_.LaunchesEnded()) {
                expected_ = std::max(0, expected_ - ended);
                // A program that ended without joining (it brought its
                // running instance forward) asked that one directly, not
                // through the screen: the script waits for a program to
                // come to the front (for a while: it may have been in front).
                if (scriptSettling_) frontAwaited_ = Clock::now() + FrontPatience;
            }
            FinishSyncs();
            if (session_.Stays()) {
                // SIGINT or SIGTERM: the device closes, each program first.
                if (stopAsked) Quit(0);
                if (!ScriptWaiting() && !quitting_) RunScript();
                ShowChanges();
                if (quitting_ && (order_.empty() || Clock::now() > quitDeadline_)) return session_.ExitCode();
                continue;
            }
            ShowChanges();
            if (!order_.empty()) joined = true;
            if (joined && order_.empty()) {
                // A program may be starting just now: it is served, or finds no screen and starts a new shell.
                Accept();
                if (!order_.empty()) continue;
                listener = kernel::Descriptor();
                return 0;
            }
            if (!joined && Clock::now() - started > JoinPatience) return 0;
        }
    }

private:
    void Accept() {
        for (;;) {
            kernel::Descriptor socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!socket.valid()) return;
            // The socket's name is open to every local user: only this user's programs join.
            ucred credentials{};
            socklen_t length = sizeof credentials;
            if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
                credentials.uid != ::getuid())
                continue;
            auto program = std::make_unique<Program>();
            program->socket = std::move(socket);
            program->pid = uint32_t(credentials.pid);
            // A program that starts comes to the front of the same screen.
            order_.push_back(std::move(program));
        }
    }

    Program* FindBySocket(int socket) {
        for (const auto& program : order_)
            if (program->socket.get() == socket) return program.get();
        return nullptr;
    }

    void Read(int socket) {
        for (;;) {
            Program* program = FindBySocket(socket);
            if (!program) return;
            bool closed = false;
            int passed = -1;
            std::optional<ScreenMessage> message = display::ReceiveScreenMessage(socket, &passed, closed);
            kernel::Descriptor file(passed);
            if (closed) {
                Remove(program);
                return;
            }
            if (!message) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                continue;
            }
            Serve(*program, *message, std::move(file));
        }
    }

    void Send(Program& program, const ScreenMessage& message) {
        // A program that does not read (it hangs) loses what does not fit; the screen goes on.
        display::SendScreenMessage(program.socket.get(), message);
    }

    void Serve(Program& program, const ScreenMessage& message, kernel::Descriptor file) {
        program.unresponsive = false;
        switch (message.kind) {
            case Kind::Join: {
                struct stat facts {};
                if (program.layer || !file.valid() || ::fstat(file.get(), &facts) != 0 || size_t(facts.st_size) < LayerBytes)
                    return;
                void* mapped = ::mmap(nullptr, LayerBytes, PROT_READ, MAP_SHARED, file.get(), 0);
                if (mapped == MAP_FAILED) return;
                program.layer = static_cast<const uint32_t*>(mapped);
                program.name = message.text;
                session_.Joined(program.pid);
                ScreenMessage joined{Kind::Joined};
                joined.number[0] = display_->IsHeadless() ? 1 : 0;
                // Every program of the device keeps the device's one clock.
                display::SendScreenMessage(program.socket.get(), joined, clock_.get());
                if (expected_ > 0) {
                    // A script started it: the script goes on once it is idle too.
                    --expected_;
                    for (PendingSync& sync : syncs_) sync.waiting.insert(&program);
                    if (!syncs_.empty()) Send(program, ScreenMessage{Kind::Ping});
                }
                return;
            }
            case Kind::Commit: {
                if (!program.layer || message.rectangles.empty()) return;
                damage_ = Union(damage_, Clipped(message.rectangles[0]));
                std::vector<LayerPart> parts;
                for (LayerPart part : message.parts) {
                    part.rectangle = Clipped(part.rectangle);
                    if (!Empty(part.rectangle)) parts.push_back(part);
                }
                if (parts != program.parts) {
                    Program* barsBefore = BarsOwner();
                    DamageParts(program);
                    program.parts = std::move(parts);
                    for (const LayerPart& part : program.parts)
                        if (Shown(part.place)) program.showedWindow = true;
                    PlaceWindows(program);
                    DamageParts(program);
                    DamageBarsChange(barsBefore);
                }
                return;
            }
            case Kind::Front:
                program.claims = message.number[0];
                BringToFront(program, message.window);
                if (frontAwaited_) {
                    // The script goes on once the programs have shown it.
                    frontAwaited_.reset();
                    for (PendingSync& sync : syncs_)
                        if (!sync.asker)
                            for (const auto& other : order_)
                                if (!other->unresponsive && sync.waiting.insert(other.get()).second)
                                    Send(*other, ScreenMessage{Kind::Ping});
                }
                return;
            case Kind::Release:
                if (front_ == &program) NextToFront(&program);
                return;
            case Kind::RouteInput:
                Route(message.input);
                return;
            case Kind::Button: {
                Program* target = front_;
                if (!target || target == &program) {
                    ScreenMessage done{Kind::ButtonDone};
                    Send(program, done);
                    return;
                }
                buttons_.push_back(PendingButton{&program, target});
                ScreenMessage press{Kind::Button};
                press.text = message.text;
                Send(*target, press);
                return;
            }
            case Kind::ButtonDone:
                for (auto pending = buttons_.begin(); pending != buttons_.end(); ++pending)
                    if (pending->target == &program) {
                        Program* asker = pending->asker;
                        buttons_.erase(pending);
                        if (asker)
                            Send(*asker, message);
                        else
                            ScriptButtonDone(message.number[0] == 1);
                        return;
                    }
                return;
            case Kind::Sync: {
                PendingSync sync{&program, {}, Clock::now() + IdlePatience};
                for (const auto& other : order_)
                    if (other.get() != &program && !other->unresponsive) {
                        sync.waiting.insert(other.get());
                        Send(*other, ScreenMessage{Kind::Ping});
                    }
                syncs_.push_back(std::move(sync));
                FinishSyncs();
                return;
            }
            case Kind::Expect:
                if (message.number[0] < 0) {
                    expected_ = std::max(0, expected_ - 1);
                } else {
                    ++expected_;
                    expectDeadline_ = Clock::now() + StartPatience;
                }
                FinishSyncs();
                return;
            case Kind::Idle:
                for (PendingSync& sync : syncs_)
                    if (sync.waiting.erase(&program)) sync.nextTimerDue = std::min(sync.nextTimerDue, message.window);
                FinishSyncs();
                return;
            case Kind::Snap: {
                Compose(ScreenRectangle{0, 0, Width, Height});
                ScreenMessage done{Kind::SnapDone};
                std::string error;
                if (scripts::WritePng(screen_, message.text, &error))
                    done.number[0] = 1;
                else
                    done.text = error;
                Send(program, done);
                return;
            }
            case Kind::Capture:
                if (message.number[0] != 0)
                    capture_ = &program;
                else if (capture_ == &program)
                    capture_ = nullptr;
                return;
            case Kind::TextInput:
                program.textInput = message.number[0] != 0;
                if (&program == front_) display_->SetTextInput(program.textInput);
                return;
            default:
                return;
        }
    }

    void Remove(Program* program) {
        Program* barsBefore = BarsOwner();
        DamageParts(*program);
        std::erase_if(windows_, [program](const PlacedWindow& placed) { return placed.program == program; });
        if (stylusOwner_ == program) stylusOwner_ = nullptr;
        if (capture_ == program) capture_ = nullptr;
        if (asked_ == program) asked_ = nullptr;
        for (PendingSync& sync : syncs_) sync.waiting.erase(program);
        std::erase_if(syncs_, [program](const PendingSync& sync) { return sync.asker == program; });
        for (auto pending = buttons_.begin(); pending != buttons_.end();) {
            if (pending->target == program) {
                if (pending->asker)
                    Send(*pending->asker, ScreenMessage{Kind::ButtonDone});
                else
                    ScriptButtonDone(false);
                pending = buttons_.erase(pending);
            } else if (pending->asker == program) {
                pending = buttons_.erase(pending);
            } else {
                ++pending;
            }
        }
        const bool wasFront = front_ == program;
        auto found = std::find_if(order_.begin(), order_.end(), [program](const auto& entry) { return entry.get() == program; });
        std::unique_ptr<Program> gone = std::move(*found);
        order_.erase(found);
        if (wasFront) {
            front_ = nullptr;
            NextToFront(nullptr);
        }
        DamageBarsChange(barsBefore == program ? nullptr : barsBefore);
        // A program that joined and left without showing a window asked its
        // running instance to come forward directly, not through the screen:
        // the script waits for a program to come to the front (for a while:
        // that one may have been in front already).
        if (scriptSettling_ && !program->showedWindow) frontAwaited_ = Clock::now() + FrontPatience;
        FinishSyncs();
    }

    void BringToFront(Program& program, uint64_t window) {
        if (asked_ == &program) {
            asked_ = nullptr;
            if (overtaken_) {
                // It answers being asked to the front, but another program came
                // to the front meanwhile (one just started): that one stays.
                ScreenMessage notice{Kind::Foreground};
                notice.window = foreground_;
                notice.number[0] = program.claims;
                Send(program, notice);
                return;
            }
        } else if (asked_) {
            overtaken_ = true;
        }
        auto found = std::find_if(order_.begin(), order_.end(), [&](const auto& entry) { return entry.get() == &program; });
        if (found != order_.end() && found + 1 != order_.end()) {
            std::unique_ptr<Program> moving = std::move(*found);
            order_.erase(found);
            order_.push_back(std::move(moving));
        }
        Program* barsBefore = BarsOwner();
        RaiseWindow(program, window);
        front_ = &program;
        DamageBarsChange(barsBefore);
        foreground_ = window;
        ScreenMessage notice{Kind::Foreground};
        notice.window = window;
        for (const auto& other : order_)
            if (other.get() != &program) {
                notice.number[0] = other->claims;
                Send(*other, notice);
            }
        display_->SetTextInput(program.textInput);
        ShowTitle();
    }

    // The program in front let go (or ended): the next one in the order that
    // shows a window comes to the front, and hears of it.
    void NextToFront(Program* leaving) {
        Program* barsBefore = BarsOwner();
        front_ = nullptr;
        foreground_ = 0;
        front_ = FrontmostProgram(leaving);
        DamageBarsChange(barsBefore);
        ScreenMessage notice{Kind::Foreground};
        for (const auto& other : order_)
            if (other.get() != front_) {
                notice.number[0] = other->claims;
                Send(*other, notice);
            }
        if (front_) {
            Send(*front_, ScreenMessage{Kind::Activate});
            asked_ = front_;
            overtaken_ = false;
        }
        display_->SetTextInput(front_ && front_->textInput);
        ShowTitle();
    }

    // The program of the frontmost window under the stylus: windows that stay
    // above the others, the bars of the program in front, then the windows.
    Program* ProgramAt(int x, int y) {
        for (auto placed = windows_.rbegin(); placed != windows_.rend(); ++placed)
            if (placed->part.place == LayerPart::Place::Topmost && Contains(placed->part.rectangle, x, y))
                return placed->program;
        if (Program* bars = BarsOwner())
            for (const LayerPart& part : bars->parts)
                if (part.place == LayerPart::Place::Bars && Contains(part.rectangle, x, y)) return bars;
        for (auto placed = windows_.rbegin(); placed != windows_.rend(); ++placed)
            if (placed->part.place == LayerPart::Place::Window && Contains(placed->part.rectangle, x, y))
                return placed->program;
        return nullptr;
    }

    // The program whose window is frontmost, other than `leaving`.
    Program* FrontmostProgram(Program* leaving) {
        for (LayerPart::Place place : {LayerPart::Place::Window, LayerPart::Place::Topmost})
            for (auto placed = windows_.rbegin(); placed != windows_.rend(); ++placed)
                if (placed->program != leaving && !placed->awaited && placed->part.place == place) return placed->program;
        return nullptr;
    }

    // The bars shown are those of the program in front, else of the frontmost window's.
    Program* BarsOwner() {
        if (front_ && !front_->parts.empty()) return front_;
        return FrontmostProgram(nullptr);
    }

    void DamageParts(const Program& program) {
        for (const LayerPart& part : program.parts) damage_ = Union(damage_, part.rectangle);
    }

    void DamageBars(const Program* program) {
        if (!program) return;
        for (const LayerPart& part : program->parts)
            if (part.place == LayerPart::Place::Bars) damage_ = Union(damage_, part.rectangle);
    }

    // The bars shown change with the program in front.
    void DamageBarsChange(Program* before) {
        Program* now = BarsOwner();
        if (now == before) return;
        DamageBars(before);
        DamageBars(now);
    }

    // Takes the program's windows as it committed them: those it no longer
    // shows leave the order; of those it still shows, the most that kept
    // their order among themselves keep their places among the others'
    // windows, and each one the program moved comes directly above the one
    // below it in the program's order (a window raised in the program comes
    // above the others' windows that lay between); a new one comes at the top
    // of the program's place.
    void PlaceWindows(Program& program) {
        std::vector<LayerPart> own;
        for (const LayerPart& part : program.parts)
            if (Shown(part.place)) own.push_back(part);
        auto placedHere = [&](uint64_t window) {
            return std::any_of(windows_.begin(), windows_.end(), [&](const PlacedWindow& placed) {
                return placed.program == &program && placed.part.window == window;
            });
        };
        std::erase_if(windows_, [&](const PlacedWindow& placed) {
            return placed.program == &program &&
                   std::none_of(own.begin(), own.end(), [&](const LayerPart& part) { return part.window == placed.part.window; });
        });
        std::vector<LayerPart> kept, fresh;
        for (const LayerPart& part : own) (placedHere(part.window) ? kept : fresh).push_back(part);
        std::vector<uint64_t> before;  // the kept windows in the device's order
        for (const PlacedWindow& placed : windows_)
            if (placed.program == &program) before.push_back(placed.part.window);
        std::vector<size_t> position(kept.size());
        for (size_t index = 0; index < kept.size(); ++index)
            position[index] = size_t(std::find(before.begin(), before.end(), kept[index].window) - before.begin());
        const std::vector<bool> stays = LongestInOrder(position);
        auto entryOf = [&](uint64_t window) {
            return std::find_if(windows_.begin(), windows_.end(), [&](const PlacedWindow& placed) {
                return placed.program == &program && placed.part.window == window;
            });
        };
        for (size_t index = 0; index < kept.size(); ++index)
            if (stays[index]) *entryOf(kept[index].window) = PlacedWindow{&program, kept[index]};
        std::erase_if(windows_, [&](const PlacedWindow& placed) {
            if (placed.program != &program) return false;
            for (size_t index = 0; index < kept.size(); ++index)
                if (kept[index].window == placed.part.window) return !stays[index];
            return false;
        });
        const size_t firstStaying = size_t(std::find(stays.begin(), stays.end(), true) - stays.begin());
        for (size_t index = 0; index < kept.size(); ++index) {
            if (stays[index]) continue;
            if (index == 0)
                windows_.insert(entryOf(kept[firstStaying].window), PlacedWindow{&program, kept[index]});
            else
                windows_.insert(entryOf(kept[index - 1].window) + 1, PlacedWindow{&program, kept[index]});
        }
        for (const LayerPart& part : fresh) {
            auto frontmost = std::find_if(windows_.rbegin(), windows_.rend(),
                                          [&](const PlacedWindow& placed) { return placed.program == &program; });
            if (frontmost == windows_.rend())
                windows_.push_back(PlacedWindow{&program, part});
            else
                windows_.insert(frontmost.base(), PlacedWindow{&program, part});
        }
    }

    // The program brought `window` to the front: it comes to the top of the
    // device's order with the windows of its owner's family (owned windows
    // stay above their owner), and the program's windows that stay above the
    // others come above the other programs' such windows.
    void RaiseWindow(Program& program, uint64_t window) {
        if (!window) return;
        auto ownerOf = [&](uint64_t handle) -> uint64_t {
            for (const PlacedWindow& placed : windows_)
                if (placed.program == &program && placed.part.window == handle) return placed.part.owner;
            return 0;
        };
        if (std::none_of(windows_.begin(), windows_.end(), [&](const PlacedWindow& placed) {
                return placed.program == &program && placed.part.window == window;
            })) {
            // Not committed yet: its place at the top is held for it, so that a
            // window another program raises before this commit stays above it.
            LayerPart awaited;
            awaited.window = window;
            windows_.push_back(PlacedWindow{&program, awaited, true});
        }
        // The family's root: owners are followed a bounded number of steps, so a loop of owners ends.
        auto rootOf = [&](uint64_t handle) {
            for (size_t step = 0; step < MaximumFamily; ++step) {
                const uint64_t owner = ownerOf(handle);
                if (!owner || owner == handle) break;
                handle = owner;
            }
            return handle;
        };
        const uint64_t root = rootOf(window);
        auto rises = [&](const PlacedWindow& placed) {
            return placed.program == &program &&
                   (placed.part.place == LayerPart::Place::Topmost || rootOf(placed.part.window) == root);
        };
        auto moving = std::stable_partition(windows_.begin(), windows_.end(), [&](const PlacedWindow& placed) { return !rises(placed); });
        for (auto placed = moving; placed != windows_.end(); ++placed) damage_ = Union(damage_, placed->part.rectangle);
    }

    void Route(const InputEvent& event) {
        Program* target = nullptr;
        const bool stylus = event.kind == InputEvent::Kind::StylusDown || event.kind == InputEvent::Kind::StylusMove ||
                            event.kind == InputEvent::Kind::StylusUp;
        if (stylus && ShellTakesStylus(event)) return;
        if (stylus && capture_) {
            // The program whose window holds the capture takes the stylus wherever it is.
            stylusOwner_ = event.kind == InputEvent::Kind::StylusUp ? nullptr : capture_;
            ScreenMessage message{Kind::Input};
            message.input = event;
            Send(*capture_, message);
            return;
        }
        switch (event.kind) {
            case InputEvent::Kind::StylusDown:
                // The program that takes the stylus down keeps it until it comes up.
                target = stylusOwner_ = ProgramAt(event.x, event.y);
                break;
            case InputEvent::Kind::StylusMove:
            case InputEvent::Kind::StylusUp:
                target = stylusOwner_ ? stylusOwner_ : ProgramAt(event.x, event.y);
                if (event.kind == InputEvent::Kind::StylusUp) stylusOwner_ = nullptr;
                break;
            case InputEvent::Kind::KeyDown:
            case InputEvent::Kind::KeyUp:
            case InputEvent::Kind::Character:
                target = front_ ? front_ : FrontmostProgram(nullptr);
                break;
            case InputEvent::Kind::Quit:
                // The host window closed: the shell closes every program.
                for (const auto& program : order_) Send(*program, ScreenMessage{Kind::Quit});
                if (session_.Stays()) Quit(0);
                return;
            default:
                return;
        }
        if (!target) return;
        ScreenMessage message{Kind::Input};
        message.input = event;
        Send(*target, message);
    }

    void FinishSyncs() {
        for (auto sync = syncs_.begin(); sync != syncs_.end();) {
            if (sync->waiting.empty() && expected_ == 0 && (sync->asker || !frontAwaited_)) {
                if (sync->asker) {
                    ScreenMessage synced{Kind::Synced};
                    synced.window = sync->nextTimerDue;
                    Send(*sync->asker, synced);
                } else {
                    scriptSettling_ = false;
                }
                sync = syncs_.erase(sync);
            } else {
                ++sync;
            }
        }
    }

    void ExpireSyncs() {
        const auto now = Clock::now();
        for (PendingSync& sync : syncs_)
            if (now >= sync.deadline) {
                for (Program* late : sync.waiting) late->unresponsive = true;
                sync.waiting.clear();
            }
        // A started program that never joins (it failed early) holds nothing up for long.
        if (expected_ > 0 && now >= expectDeadline_) expected_ = 0;
        if (frontAwaited_ && now >= *frontAwaited_) frontAwaited_.reset();
        FinishSyncs();
    }

    void Copy(const Program& program, const ScreenRectangle& rectangle, const ScreenRectangle& area) {
        if (!program.layer) return;
        ScreenRectangle part = Intersection(rectangle, area);
        if (Empty(part)) return;
        for (int y = part.top; y < part.bottom; ++y)
            std::memcpy(&screen_.pixels[size_t(y) * Width + part.left], &program.layer[size_t(y) * Width + part.left],
                        size_t(part.right - part.left) * sizeof(uint32_t));
    }

    // Puts the windows together in the damaged part only: the windows back to
    // front, the bars of the program in front, the windows that stay above.
    void Compose(const ScreenRectangle& area) {
        if (Empty(area)) return;
        // Where no program covers the screen, the Today screen shows.
        const gdi::Surface& today = session_.Background();
        for (int y = area.top; y < area.bottom; ++y)
            std::copy_n(&today.pixels[size_t(y) * Width + area.left], area.right - area.left,
                        &screen_.pixels[size_t(y) * Width + area.left]);
        for (const PlacedWindow& placed : windows_)
            if (placed.part.place == LayerPart::Place::Window) Copy(*placed.program, placed.part.rectangle, area);
        if (const Program* bars = BarsOwner())
            for (const LayerPart& part : bars->parts)
                if (part.place == LayerPart::Place::Bars) Copy(*bars, part.rectangle, area);
        for (const PlacedWindow& placed : windows_)
            if (placed.part.place == LayerPart::Place::Topmost) Copy(*placed.program, placed.part.rectangle, area);
        session_.DrawOver(screen_);
    }

    void ShowChanges() {
        if (Empty(damage_)) return;
        Compose(damage_);
        damage_ = ScreenRectangle{};
        display_->Present(screen_);
    }

    void ShowTitle() {
        std::string title = device_ + " \u2014 " + (front_ && !front_->name.empty() ? front_->name : "Pocket PC screen");
        if (title != title_) {
            title_ = title;
            display_->SetTitle(title);
        }
    }

    static ScreenRectangle FullScreen() { return ScreenRectangle{0, 0, Width, Height}; }

    // The Start menu and the Today screen take the stylus where they show
    // (the menu wherever it is open, until the stylus comes up).
    bool ShellTakesStylus(const InputEvent& event) {
        if (event.kind == InputEvent::Kind::StylusDown) {
            shellStylus_ = !capture_ && session_.StylusDown(event.x, event.y, ProgramAt(event.x, event.y) == nullptr);
            if (shellStylus_) damage_ = FullScreen();
            return shellStylus_;
        }
        if (!shellStylus_) return false;
        if (event.kind == InputEvent::Kind::StylusUp) {
            shellStylus_ = false;
            if (std::optional<Launch> launch = session_.StylusUp(event.x, event.y)) {
                damage_ = FullScreen();
                if (session_.Start(*launch)) ++expected_, expectDeadline_ = Clock::now() + StartPatience;
            }
        }
        return true;
    }

    bool ScriptWaiting() const { return scriptSettling_ || scriptButton_ || session_.Waiting(); }

    // Settles after each step of the shell's script: every program idle,
    // those it started joined.
    void Settle() {
        PendingSync sync{nullptr, {}, Clock::now() + IdlePatience};
        for (const auto& other : order_)
            if (!other->unresponsive) {
                sync.waiting.insert(other.get());
                Send(*other, ScreenMessage{Kind::Ping});
            }
        syncs_.push_back(std::move(sync));
        scriptSettling_ = true;
        FinishSyncs();
    }

    void ScriptButtonDone(bool pressed) {
        scriptButton_ = false;
        if (!pressed) {
            session_.Fail("no button \"" + pendingLabel_ + "\" in the window in front");
            Quit(2);
            return;
        }
        Settle();
    }

    void Quit(int code) {
        if (quitting_) return;
        quitting_ = true;
        session_.SetExitCode(code);
        quitDeadline_ = Clock::now() + std::chrono::seconds(5);
        for (const auto& program : order_) Send(*program, ScreenMessage{Kind::Quit});
    }

    // Runs the shell's script on, up to its next step that waits.
    void RunScript() {
        while (!ScriptWaiting() && !quitting_) {
            ShellStep step = session_.NextStep();
            switch (step.kind) {
                case ShellStep::Kind::None:
                    return;
                case ShellStep::Kind::Finished:
                    Quit(session_.ExitCode());
                    return;
                case ShellStep::Kind::Input:
                    for (const InputEvent& event : step.events) Route(event);
                    Settle();
                    break;
                case ShellStep::Kind::Snap: {
                    Compose(FullScreen());
                    std::string error;
                    if (!scripts::WritePng(screen_, step.path, &error)) {
                        session_.Fail(error);
                        Quit(2);
                    }
                    break;
                }
                case ShellStep::Kind::Start:
                    if (session_.Start(step.launch)) {
                        ++expected_;
                        expectDeadline_ = Clock::now() + StartPatience;
                    }
                    Settle();
                    break;
                case ShellStep::Kind::Button: {
                    if (!front_) {
                        session_.Fail("no program in front to press \"" + step.label + "\"");
                        Quit(2);
                        return;
                    }
                    buttons_.push_back(PendingButton{nullptr, front_});
                    ScreenMessage press{Kind::Button};
                    press.text = step.label;
                    pendingLabel_ = step.label;
                    scriptButton_ = true;
                    Send(*front_, press);
                    break;
                }
            }
        }
    }

    std::unique_ptr<display::Display> display_;
    gdi::Surface screen_;
    ShellSession session_;
    bool shellStylus_ = false;  // the stylus went down on the shell's own picture
    bool scriptSettling_ = false;
    // A started program ended without joining: until when the shell's script
    // waits for a program to claim the front.
    std::optional<Clock::time_point> frontAwaited_;
    bool scriptButton_ = false;
    std::string pendingLabel_;
    bool quitting_ = false;
    Clock::time_point quitDeadline_{};
    std::vector<std::unique_ptr<Program>> order_;  // back to front, as they last came to the front
    std::vector<PlacedWindow> windows_;            // the device's top-level windows, back to front
    Program* front_ = nullptr;
    uint64_t foreground_ = 0;
    Program* stylusOwner_ = nullptr;
    Program* capture_ = nullptr;  // the program whose window holds the stylus capture
    // The program asked to the front after the one in front left, until it
    // answers; and whether another came to the front meanwhile.
    Program* asked_ = nullptr;
    bool overtaken_ = false;
    ScreenRectangle damage_{};
    std::vector<PendingSync> syncs_;
    std::vector<PendingButton> buttons_;
    int expected_ = 0;  // programs started by scripts that have not joined yet
    Clock::time_point expectDeadline_{};
    std::string device_;
    std::string title_;
    kernel::Descriptor clock_;
};

}  // namespace

bool HoldDeviceScreen(std::string& problem) {
    kernel::Descriptor socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        problem = std::strerror(errno);
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = display::ScreenSocketName();
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(socket.get(), 16) != 0) {
        problem = errno == EADDRINUSE ? "another shell holds it" : std::strerror(errno);
        return false;
    }
    listener = std::move(socket);
    return true;
}

bool AdoptDeviceScreen(int descriptor, std::string& problem) {
    int listening = 0;
    socklen_t length = sizeof listening;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) {
        problem = "descriptor " + std::to_string(descriptor) + " is no listening socket";
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    listener = kernel::Descriptor(descriptor);
    return true;
}

int ServeDeviceScreen(std::unique_ptr<display::Display> display, bool stay) {
    if (stay) {
        std::signal(SIGINT, AskToStop);
        std::signal(SIGTERM, AskToStop);
    }
    Screen screen(std::move(display), stay);
    return screen.Serve();
}

}  // namespace ppc::shell
