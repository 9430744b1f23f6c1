#include "display/sdl_display.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "display/sdl_key_map.h"
#include "display/sdl_library.h"
#include "kernel/descriptor.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"

namespace ppc::display {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// About 60 frames a second: enough for a stylus, and the program never waits on vsync.
constexpr milliseconds FrameInterval{16};
// Where the host gives no descriptor to sleep on (Wayland, SDL's dummy
// driver), Wait checks for a Wake between slices this long.
constexpr milliseconds WakeCheckInterval{10};
// The largest factor chosen for the user: more makes a window taller than most desktops.
constexpr int LargestFittedScale = 3;

// COLORREF's byte order (0x00BBGGRR): the screen goes to the texture unconverted.
constexpr Uint32 ScreenFormat = SDL_PIXELFORMAT_XBGR8888;

struct VideoSubsystem {
    VideoSubsystem() = default;
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    ~VideoSubsystem() {
        if (started) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool started = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { Sdl().SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { Sdl().SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { Sdl().SDL_DestroyTexture(texture); }
};

// The largest whole factor at which the screen fits the usable desktop, at
// least 1; nothing when the desktop's size is unknown.
std::optional<int> LargestScaleThatFits() {
    SDL_Rect usable{};
    if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
    return std::max(std::min(usable.w / ScreenWidth, usable.h / ScreenHeight), 1);
}

int ChooseScale() { return std::min(LargestScaleThatFits().value_or(1), LargestFittedScale); }

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Why no display server can be reached, in the user's terms.
std::string NoDisplayServer() {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return "there is no display server (DISPLAY and WAYLAND_DISPLAY are unset)";
    std::string server = IsSet("DISPLAY") ? "DISPLAY=" + std::string(std::getenv("DISPLAY")) : "";
    if (IsSet("WAYLAND_DISPLAY")) server += (server.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
    return "SDL cannot reach the display server (" + server + ")";
}

// Xlib converts a title by the C library's character locale, which the
// device leaves "C": there UTF-8 has no converter, so SDL never sets
// _NET_WM_NAME and WM_NAME gets the raw bytes as Latin-1. A UTF-8 locale
// while the title is set gives both. FIXME: the locale is the process's,
// changed for the moment the title is set, while other threads may run.
class Utf8Characters {
public:
    Utf8Characters() {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        previous_ = current ? current : "C";
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) previous_.clear();
    }
    Utf8Characters(const Utf8Characters&) = delete;
    Utf8Characters& operator=(const Utf8Characters&) = delete;
    ~Utf8Characters() {
        if (!previous_.empty()) std::setlocale(LC_CTYPE, previous_.c_str());
    }

private:
    std::string previous_;
};

// SDL writes WM_NAME in the locale's encoding, typed "UTF-8": window
// managers that read WM_NAME know only STRING (Latin-1) and COMPOUND_TEXT,
// which Xlib makes from UTF-8 when asked, as ICCCM has it. Xlib is SDL's own
// (already loaded): the display links no X library of its own.
void WriteIcccmTitle(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (Sdl().SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    auto fromUtf8 = reinterpret_cast<decltype(&Xutf8TextListToTextProperty)>(dlsym(xlib, "Xutf8TextListToTextProperty"));
    auto setName = reinterpret_cast<decltype(&XSetWMName)>(dlsym(xlib, "XSetWMName"));
    auto release = reinterpret_cast<decltype(&XFree)>(dlsym(xlib, "XFree"));
    auto flush = reinterpret_cast<decltype(&XFlush)>(dlsym(xlib, "XFlush"));
    if (fromUtf8 && setName && release && flush) {
        std::string text = title;
        char* list[] = {text.data()};
        XTextProperty property{};
        if (fromUtf8(system.info.x11.display, list, 1, XStdICCTextStyle, &property) >= Success && property.value) {
            setName(system.info.x11.display, system.info.x11.window, &property);
            release(property.value);
            flush(system.info.x11.display);
        }
    }
    dlclose(xlib);  // SDL keeps its own reference
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { Sdl().SDL_FreeSurface(surface); }
};

// An icon as SDL takes it: 32-bit pixels, 0xAABBGGRR like the screen's colours with alpha on top.
void ShowIcon(SDL_Window* window, const WindowIcon& icon) {
    const gdi::Surface& colours = icon.colours;
    if (colours.width <= 0 || colours.height <= 0 || colours.pixels.size() != size_t(colours.width) * size_t(colours.height)) {
        return;
    }
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        Sdl().SDL_CreateRGBSurfaceWithFormat(0, colours.width, colours.height, 32, SDL_PIXELFORMAT_ABGR8888));
    if (!surface) return;
    for (int y = 0; y < colours.height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + ptrdiff_t(y) * surface->pitch);
        for (int x = 0; x < colours.width; ++x) {
            const size_t at = size_t(y) * size_t(colours.width) + size_t(x);
            const bool clear = at < icon.transparent.size() && icon.transparent[at];
            row[x] = (colours.pixels[at] & 0x00FFFFFF) | (clear ? 0u : 0xFF000000u);
        }
    }
    Sdl().SDL_SetWindowIcon(window, surface.get());
}

// The device itself, for programs without an icon of their own: a dark
// handheld with its screen and a button, 32 x 32.
WindowIcon DeviceIcon() {
    constexpr int Size = 32;
    WindowIcon icon{gdi::Surface(Size, Size), std::vector<bool>(size_t(Size) * Size, true)};
    auto fill = [&](int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                icon.colours.Set(x, y, colour);
                icon.transparent[size_t(y) * Size + size_t(x)] = false;
            }
        }
    };
    fill(7, 1, 25, 31, 0x00403C38);   // the case
    fill(6, 2, 26, 30, 0x00403C38);   // its rounded corners
    fill(9, 4, 23, 23, 0x00F0E4D8);   // the screen
    fill(9, 4, 23, 6, 0x00A05020);    // its navigation bar
    fill(13, 25, 19, 28, 0x00908880); // the button
    return icon;
}

// Whether SDL also reports this key press as SDL_TEXTINPUT while text input
// is on: printable keys without Ctrl (SDL drops the control characters that
// Ctrl and the editing keys make).
bool TypesText(const SDL_Keysym& key) {
    if (key.mod & KMOD_CTRL) return false;
    if (key.sym & SDLK_SCANCODE_MASK) return false;
    return key.sym >= SDLK_SPACE && key.sym != SDLK_DELETE;
}

}  // namespace

struct SdlDisplay::Host {
    // Declared first so that it closes last, after the window and its renderer.
    VideoSubsystem video;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SDL_Renderer, WindowDeleter> renderer;
    std::unique_ptr<SDL_Texture, WindowDeleter> texture;
    int scale = 1;

    std::vector<uint32_t> frame = std::vector<uint32_t>(size_t(ScreenWidth) * ScreenHeight, 0);
    bool dirty = true;
    Clock::time_point lastShown{};

    bool shown = false;
    bool stylusDown = false;
    bool textInput = false;
    std::atomic<bool> woken{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "Wake must be async-signal-safe");
    // Wake writes here (a signal handler may: SDL_PushEvent is not safe there),
    // and Wait sleeps on it beside the X server's connection.
    kernel::Descriptor wakeSignal{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    // The X server's connection, -1 where the host has none to wait on.
    int hostDescriptor = -1;

    void Drain(std::vector<InputEvent>& events) {
        SDL_Event event;
        while (Sdl().SDL_PollEvent(&event)) Translate(event, events);
    }

    void Draw() {
        Sdl().SDL_UpdateTexture(texture.get(), nullptr, frame.data(), ScreenWidth * int(sizeof(uint32_t)));
        Sdl().SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        Sdl().SDL_RenderClear(renderer.get());
        Sdl().SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    }

    void ShowFrameIfDue() {
        const auto now = Clock::now();
        if (!dirty || now - lastShown < FrameInterval) return;
        // The window appears with its first frame, its size limits and icon already set.
        if (!shown) {
            Sdl().SDL_ShowWindow(window.get());
            shown = true;
        }
        Draw();
        Sdl().SDL_RenderPresent(renderer.get());
        dirty = false;
        lastShown = now;
    }

    void Translate(const SDL_Event& event, std::vector<InputEvent>& events) {
        using Kind = InputEvent::Kind;
        auto stylus = [&](Kind kind, int x, int y) {
            InputEvent input;
            input.kind = kind;
            // A press or drag beside the screen (a larger window) lands on its edge.
            input.x = std::clamp(x, 0, ScreenWidth - 1);
            input.y = std::clamp(y, 0, ScreenHeight - 1);
            events.push_back(input);
        };
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                stylusDown = true;
                stylus(Kind::StylusDown, event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (stylusDown) stylus(Kind::StylusMove, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !stylusDown) break;
                stylusDown = false;
                stylus(Kind::StylusUp, event.button.x, event.button.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                InputEvent input;
                input.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
                input.virtualKey = VirtualKeyFromSdl(event.key.keysym.sym);
                input.control = (event.key.keysym.mod & KMOD_CTRL) != 0;
                input.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                input.textFollows = input.kind == Kind::KeyDown && textInput && TypesText(event.key.keysym);
                if (input.virtualKey != 0) events.push_back(input);
                break;
            }
            case SDL_TEXTINPUT:
                // Only an edit control with the focus takes text.
                if (!textInput) break;
                for (const char16_t unit : kernel::ToUtf16(event.text.text)) {
                    InputEvent input;
                    input.kind = Kind::Character;
                    input.character = unit;
                    events.push_back(input);
                }
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    dirty = true;
                }
                break;
            case SDL_QUIT: events.push_back(InputEvent{}); break;
            default: break;
        }
    }
};

std::unique_ptr<SdlDisplay> SdlDisplay::Open(std::string* error, int scale) {
    if (!LoadSdl(error)) return nullptr;
    auto fail = [error](const std::string& what) -> std::unique_ptr<SdlDisplay> {
        if (error) *error = what + ": " + Sdl().SDL_GetError();
        return nullptr;
    };
    // The program handles its own signals; SDL would turn Ctrl+C into a quit event.
    Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Sdl().SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Drawn by the processor into the window's own surface: an OpenGL context
    // would bring a software rasteriser's threads and a hundred megabytes.
    Sdl().SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that activates the window is a tap too, as on the device.
    Sdl().SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // Without a display server SDL would fall back on drivers that draw
    // nowhere (offscreen, KMS): only the servers the host names are tried,
    // unless SDL_VIDEODRIVER names a driver of the user's choice.
    const bool driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen) {
        std::string drivers = IsSet("DISPLAY") ? "x11" : "";
        if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            if (error) *error = NoDisplayServer();
            return nullptr;
        }
        Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }

    auto host = std::make_unique<Host>();
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(driverChosen ? "SDL cannot start its video" : NoDisplayServer());
    host->video.started = true;

    host->scale = scale > 0 ? std::min(scale, LargestScale) : ChooseScale();
    if (const std::optional<int> fits = LargestScaleThatFits(); fits && host->scale > *fits) {
        kernel::Warn("PPC_SCALE=" + std::to_string(host->scale) + " makes the window larger than the desktop; showing it at " +
                     std::to_string(*fits) + ", the largest scale that fits");
        host->scale = *fits;
    }
    const std::string& program = kernel::ProgramName();
    const std::string title = (program.empty() ? "" : program + " \u2014 ") + "Pocket PC screen";
    {
        const Utf8Characters characters;
        host->window.reset(Sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                  ScreenWidth * host->scale, ScreenHeight * host->scale,
                                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
        if (host->window) WriteIcccmTitle(host->window.get(), title);
    }
    if (!host->window) return fail("SDL cannot create the window");
    host->renderer.reset(Sdl().SDL_CreateRenderer(host->window.get(), -1, 0));
    if (!host->renderer) return fail("SDL cannot draw in the window");
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (Sdl().SDL_GetWindowWMInfo(host->window.get(), &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11 &&
        host->wakeSignal.valid()) {
        host->hostDescriptor = ConnectionNumber(system.info.x11.display);
    }
    // Smaller, and device pixels would be dropped.
    Sdl().SDL_SetWindowMinimumSize(host->window.get(), ScreenWidth, ScreenHeight);
    ShowIcon(host->window.get(), DeviceIcon());
    // Mouse coordinates then arrive in screen pixels, and pixels stay square.
    if (Sdl().SDL_RenderSetLogicalSize(host->renderer.get(), ScreenWidth, ScreenHeight) != 0 ||
        Sdl().SDL_RenderSetIntegerScale(host->renderer.get(), SDL_TRUE) != 0) {
        return fail("SDL cannot scale the screen");
    }
    host->texture.reset(Sdl().SDL_CreateTexture(host->renderer.get(), ScreenFormat, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                          ScreenHeight));
    if (!host->texture) return fail("SDL cannot create the screen's texture");
    Sdl().SDL_SetTextureScaleMode(host->texture.get(), SDL_ScaleModeNearest);
    // SDL starts with text input on; it stays off until an edit control has the focus.
    Sdl().SDL_StopTextInput();
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::move(host)));
}

SdlDisplay::SdlDisplay(std::unique_ptr<Host> host) : host_(std::move(host)) {}
SdlDisplay::~SdlDisplay() = default;

void SdlDisplay::Present(const gdi::Surface& screen) {
    if (screen.width <= 0 || screen.height <= 0 || screen.pixels.size() < size_t(screen.width) * size_t(screen.height)) {
        return;  // not a whole surface: nothing to show from it
    }
    // Only the part that overlaps the device's screen is shown.
    const int width = std::min(screen.width, ScreenWidth);
    const int height = std::min(screen.height, ScreenHeight);
    for (int y = 0; y < height; ++y) {
        std::copy_n(screen.pixels.begin() + ptrdiff_t(y) * screen.width, width,
                    host_->frame.begin() + ptrdiff_t(y) * ScreenWidth);
    }
    host_->dirty = true;
}

std::vector<InputEvent> SdlDisplay::Wait(int timeoutMilliseconds) { return WaitOrReady({}, timeoutMilliseconds); }

std::vector<InputEvent> SdlDisplay::WaitOrReady(std::span<pollfd> descriptors, int timeoutMilliseconds) {
    const auto deadline = Clock::now() + milliseconds(timeoutMilliseconds);
    std::vector<InputEvent> events;
    std::vector<pollfd> entries;
    for (bool ready = false;;) {
        host_->Drain(events);
        host_->ShowFrameIfDue();
        // Drawing reads the X server's replies, and Xlib keeps the events that
        // came with them: taken now, the connection shows nothing left unread.
        host_->Drain(events);
        uint64_t signalled = 0;
        while (::read(host_->wakeSignal.get(), &signalled, sizeof signalled) > 0) {
        }
        const bool woken = host_->woken.exchange(false);
        if (woken || ready || !events.empty()) break;

        const auto now = Clock::now();
        if (timeoutMilliseconds >= 0 && now >= deadline) break;
        std::optional<milliseconds> slice;
        if (timeoutMilliseconds >= 0) slice = std::chrono::ceil<milliseconds>(deadline - now);
        // A pending frame goes out on time even while the host is quiet.
        if (host_->dirty) {
            const auto due = std::max(std::chrono::ceil<milliseconds>(host_->lastShown + FrameInterval - now), milliseconds(0));
            slice = slice ? std::min(*slice, due) : due;
        }
        if (host_->hostDescriptor < 0) {
            // FIXME: without the host's descriptor (Wayland, SDL's dummy
            // driver) a Wake and the descriptors are looked at between slices.
            slice = slice ? std::min(*slice, WakeCheckInterval) : WakeCheckInterval;
            if (!descriptors.empty()) {
                ready = ::poll(descriptors.data(), nfds_t(descriptors.size()), 0) > 0;
                if (ready) continue;
            }
            if (slice->count() > 0) Sdl().SDL_WaitEventTimeout(nullptr, int(slice->count()));
            continue;
        }
        entries.assign(descriptors.begin(), descriptors.end());
        entries.push_back({host_->hostDescriptor, POLLIN, 0});
        entries.push_back({host_->wakeSignal.get(), POLLIN, 0});
        const int count = ::poll(entries.data(), nfds_t(entries.size()), slice ? int(slice->count()) : -1);
        if (count <= 0) continue;
        for (size_t index = 0; index < descriptors.size(); ++index) {
            descriptors[index].revents = entries[index].revents;
            ready = ready || entries[index].revents != 0;
        }
    }
    return events;
}

void SdlDisplay::Wake() {
    host_->woken.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(host_->wakeSignal.get(), &one, sizeof one);
}

void SdlDisplay::SetTextInput(bool enabled) {
    if (enabled == host_->textInput) return;
    host_->textInput = enabled;
    if (enabled) Sdl().SDL_StartTextInput();
    else Sdl().SDL_StopTextInput();
}

int SdlDisplay::Scale() const { return host_->scale; }

void SdlDisplay::PushMouseForTesting(Mouse action, int windowX, int windowY) {
    SDL_Event event{};
    if (action == Mouse::Move) {
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.windowID = Sdl().SDL_GetWindowID(host_->window.get());
        event.motion.state = host_->stylusDown ? SDL_BUTTON_LMASK : 0;
        event.motion.x = windowX;
        event.motion.y = windowY;
    } else {
        event.button.type = action == Mouse::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = Sdl().SDL_GetWindowID(host_->window.get());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = action == Mouse::Press ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = windowX;
        event.button.y = windowY;
    }
    Sdl().SDL_PushEvent(&event);
}

void SdlDisplay::PushKeyForTesting(bool pressed, const char* sdlKeyName, bool control, bool shift) {
    SDL_Event event{};
    event.key.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Sdl().SDL_GetWindowID(host_->window.get());
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = Sdl().SDL_GetKeyFromName(sdlKeyName);
    event.key.keysym.scancode = Sdl().SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.keysym.mod = Uint16((control ? KMOD_LCTRL : 0) | (shift ? KMOD_LSHIFT : 0));
    Sdl().SDL_PushEvent(&event);
}

void SdlDisplay::PushTextForTesting(const char* utf8) {
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = Sdl().SDL_GetWindowID(host_->window.get());
    Sdl().SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    Sdl().SDL_PushEvent(&event);
}

void SdlDisplay::PushQuitForTesting() {
    SDL_Event event{};
    event.quit.type = SDL_QUIT;
    Sdl().SDL_PushEvent(&event);
}

SdlDisplay::WindowFacts SdlDisplay::FactsForTesting() const {
    WindowFacts facts;
    SDL_Window* window = host_->window.get();
    facts.title = Sdl().SDL_GetWindowTitle(window);
    Sdl().SDL_GetWindowSize(window, &facts.width, &facts.height);
    Sdl().SDL_GetWindowMinimumSize(window, &facts.minimumWidth, &facts.minimumHeight);
    return facts;
}

gdi::Surface SdlDisplay::DrawnForTesting() {
    int width = 0, height = 0;
    Sdl().SDL_GetRendererOutputSize(host_->renderer.get(), &width, &height);
    gdi::Surface drawn(width, height);
    host_->Draw();
    Sdl().SDL_RenderReadPixels(host_->renderer.get(), nullptr, ScreenFormat, drawn.pixels.data(), width * int(sizeof(uint32_t)));
    for (uint32_t& pixel : drawn.pixels) pixel &= 0x00FFFFFF;
    return drawn;
}

}  // namespace ppc::display

namespace ppc::display {
void SdlDisplay::Raise() {
    if (host_->window) Sdl().SDL_RaiseWindow(host_->window.get());
}

void SdlDisplay::SetIcon(const WindowIcon& icon) { ShowIcon(host_->window.get(), icon); }

void SdlDisplay::SetTitle(const std::string& title) {
    if (!host_->window) return;
    const Utf8Characters characters;
    Sdl().SDL_SetWindowTitle(host_->window.get(), title.c_str());
    WriteIcccmTitle(host_->window.get(), title);
}
}  // namespace ppc::display
