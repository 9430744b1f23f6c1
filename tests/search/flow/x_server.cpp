/*
 * Runs an Xvfb server as a child process and gives tests two ways to reach it: an Xlib connection
 * for properties, pixels, key mappings and grabs, and xdotool processes for input and window
 * searches. Start has to succeed first, and the destructor takes both connection and server down.
 * X errors are counted for the whole process and the count is never reset, so after one failed
 * request the methods that check it keep returning false. They call XSync before the check,
 * because errors arrive later than the requests that caused them.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace ppc::testing {
namespace {

// Xlib's own handler ends the process on any error; a window that went away
// between two requests is a test failure, not a crash.
int errors = 0;
// Xlib ignores the value returned here; the count is what callers look at.
int CountError(::Display*, XErrorEvent*) {
    ++errors;
    return 0;
}

::Display* AsDisplay(void* display) { return static_cast<::Display*>(display); }

// Empty when the property is absent or has another type. `format` is written just when data came
// back, so callers should start it at 0.
std::vector<unsigned char> Property(::Display* display, Window window, Atom property, Atom type, int* format) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    // The length is in 32-bit units, so 1 << 20 allows 4 MiB.
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType, &actualFormat, &count, &after,
                           &data) != Success || data == nullptr) {
        return bytes;
    }
    // Format 32 comes as longs, whatever their size on the client.
    const size_t unit = actualFormat == 32 ? sizeof(long) : size_t(actualFormat / 8);
    // With 8-byte longs, ten values of format 32 fill 80 bytes here, not 40.
    bytes.assign(data, data + count * unit);
    *format = actualFormat;
    XFree(data);
    return bytes;
}

// A text property as a window manager reads it, in UTF-8: STRING is
// Latin-1, UTF8_STRING is UTF-8; any other type is named in brackets.
std::string TextProperty(::Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Any type is accepted, because the type found decides below how the bytes are decoded.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success || data == nullptr) {
        return "[none]";
    }
    const std::string bytes(reinterpret_cast<const char*>(data), count * size_t(format / 8));
    XFree(data);
    if (type == XA_STRING) {
        std::string text;
        for (const unsigned char byte : bytes) {
            // Latin-1 from 0x80 up becomes two bytes of UTF-8: 0xDF gives 0xC0 | 3 = 0xC3 and 0x80
            // | 0x1F = 0x9F.
            if (byte < 0x80) text += char(byte);
            else text += {char(0xC0 | byte >> 6), char(0x80 | (byte & 0x3F))};
        }
        return text;
    }
    if (type == XInternAtom(display, "UTF8_STRING", False)) return bytes;
    if (type == XInternAtom(display, "COMPOUND_TEXT", False)) {
        // Xlib converts to UTF-8 only from a UTF-8 locale.
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        // The previous name was copied first, since this call may overwrite the string setlocale
        // returned.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        XTextProperty property{reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), type, format,
                               bytes.size()};
        char** list = nullptr;
        int items = 0;
        std::string text = "[COMPOUND_TEXT that Xlib cannot read]";
        // Success is 0; a positive result counts characters that could not be converted, and then
        // the bracketed text stays.
        if (Xutf8TextPropertyToTextList(display, &property, &list, &items) == Success) {
            text.clear();
            for (int index = 0; index < items; ++index) text += list[index];
            XFreeStringList(list);
        }
        std::setlocale(LC_CTYPE, previous.c_str());
        return text;
    }
    char* typeName = XGetAtomName(display, type);
    const std::string named = "[" + std::string(typeName ? typeName : "?") + "]";
    if (typeName) XFree(typeName);
    return named;
}

}  // namespace

// Without a PATH nothing is found, and empty entries, as in "a::b", are skipped.
bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((std::filesystem::path(folder) / tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::unique_ptr<XServer> XServer::Start(std::string* error) {
    int channel[2];
    if (pipe(channel) != 0) {
        *error = "no pipe for Xvfb";
        return nullptr;
    }
    // Owned from here on, so each early return below runs the destructor, which ends a server
    // already forked.
    std::unique_ptr<XServer> server(new XServer);
    server->server_ = fork();
    if (server->server_ == 0) {
        close(channel[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // -displayfd: the server takes the first free display number and writes it there once it listens.
        const std::string descriptor = std::to_string(channel[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached just when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent held this end open, a server that died early would never show as end of
    // file, and the loop would wait out its poll.
    close(channel[1]);
    std::string number;
    pollfd ready{channel[0], POLLIN, 0};
    // Reads a byte at a time up to the newline, waiting at most 60 s for each: "7\n" becomes the
    // display ":7". End of file or a timeout leaves no newline, which is the failure tested below.
    for (char digit = 0; number.find('\n') == std::string::npos;) {
        if (poll(&ready, 1, 60000) <= 0 || read(channel[0], &digit, 1) != 1) break;
        number += digit;
    }
    close(channel[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb did not start";
        return nullptr;
    }
    server->name_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(CountError);
    server->display_ = XOpenDisplay(server->name_.c_str());
    if (!server->display_) {
        *error = "cannot connect to Xvfb on " + server->name_;
        return nullptr;
    }
    return server;
}

XServer::~XServer() {
    // Disconnect before the server goes: Xlib ends the process when its connection breaks.
    if (display_) XCloseDisplay(AsDisplay(display_));
    if (server_ > 0) {
        kill(server_, SIGTERM);
        // Reaps the child, so that no zombie outlives the test.
        waitpid(server_, nullptr, 0);
    }
}

// Returns what the tool printed, final newline included, or nothing if it failed. Blocks until the
// tool has ended.
std::optional<std::string> XServer::Xdotool(const std::vector<std::string>& arguments) const {
    int output[2];
    if (pipe(output) != 0) return std::nullopt;
    pid_t child = fork();
    if (child == 0) {
        close(output[0]);
        dup2(output[1], 1);
        // Changes the child's environment alone; the test process keeps its own DISPLAY.
        setenv("DISPLAY", name_.c_str(), 1);
        // `timeout` bounds a --sync that would wait for ever.
        std::vector<const char*> command{"timeout", "60", "xdotool"};
        for (const std::string& argument : arguments) command.push_back(argument.c_str());
        command.push_back(nullptr);
        execvp("timeout", const_cast<char* const*>(command.data()));
        _exit(127);
    }
    // Otherwise the read loop would never meet end of file.
    close(output[1]);
    std::string text;
    char buffer[256];
    // Drains the pipe before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Covers 124, by which `timeout` reports that time ran out, and the 127 above; partial output
    // is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// --sync waits for the window to appear, within the 60 s limit of Xdotool. If several are listed,
// stoul stops at the first newline and so takes the first.
std::optional<unsigned long> XServer::WindowOf(pid_t program) const {
    auto found = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(program)});
    if (!found || found->empty()) return std::nullopt;
    return std::stoul(*found);
}

// Binds each keysym to a key code that has no symbol at any level, searching from the highest code
// down, so existing keys keep their meaning. Returns false when spare codes run out, though those
// already bound stay bound.
bool XServer::AddKeys(const std::vector<unsigned long>& keysyms) {
    ::Display* display = AsDisplay(display_);
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    if (!map) return false;
    size_t next = 0;
    for (int code = last; code >= first && next < keysyms.size(); --code) {
        // The map is flat, with perCode symbols for each code: if first is 8 and perCode 7, code
        // 10 starts at index 14.
        KeySym* symbols = map + size_t(code - first) * size_t(perCode);
        bool spare = true;
        for (int level = 0; level < perCode; ++level) spare = spare && symbols[level] == NoSymbol;
        if (!spare) continue;
        std::vector<KeySym> bound(size_t(perCode), NoSymbol);
        // Level 0 is the unshifted one, so the key needs no modifier.
        bound[0] = keysyms[next++];
        XChangeKeyboardMapping(display, code, perCode, bound.data(), 1);
    }
    XFree(map);
    // The server has handled the new mapping once this returns, so a tool started next sees it.
    XSync(display, False);
    return next == keysyms.size() && errors == 0;
}

std::optional<gdi::Surface> XServer::Capture(unsigned long window) {
    ::Display* display = AsDisplay(display_);
    XWindowAttributes attributes{};
    // XGetImage fails on a window that is not viewable. ExpectShows in the tests treats the empty
    // result as "not yet" and tries again.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image) return std::nullopt;
    gdi::Surface shown(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);  // 0xRRGGBB on a 24-bit TrueColor screen
            // Swaps red and blue, as the surface keeps red in the low byte: 0x003C7B becomes
            // 0x7B3C00.
            shown.Set(x, y, uint32_t((pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16));
        }
    }
    XDestroyImage(image);
    return shown;
}

// Whatever the window does not supply keeps its default in WindowFacts, so a missing hint or icon
// shows up as a failed comparison in the test.
XServer::WindowFacts XServer::Facts(unsigned long window) {
    ::Display* display = AsDisplay(display_);
    WindowFacts facts;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        facts.width = attributes.width;
        facts.height = attributes.height;
    }
    XSizeHints hints{};
    long supplied = 0;
    // The minimum fields mean something just when the PMinSize flag is set.
    if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
        facts.minimumWidth = hints.min_width;
        facts.minimumHeight = hints.min_height;
    }
    int format = 0;
    std::vector<unsigned char> icon = Property(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, &format);
    if (format == 32 && icon.size() >= 2 * sizeof(long)) {
        const auto* values = reinterpret_cast<const unsigned long*>(icon.data());
        const size_t count = icon.size() / sizeof(long);
        // The first two values are width and height: a 32 x 32 icon needs 2 + 1024 = 1026 values.
        // Further images after the first are left out.
        const size_t pixels = size_t(values[0]) * size_t(values[1]);
        // Xlib hands out format 32 as longs, sign-extended from the 32 bits the server keeps.
        if (count >= 2 + pixels) {
            // With 8-byte longs an opaque black 0xFF000000 arrives as 0xFFFFFFFFFF000000; the mask
            // makes it comparable again.
            for (size_t at = 0; at < 2 + pixels; ++at) facts.icon.push_back(values[at] & 0xFFFFFFFFul);
        }
    }
    facts.netWmName = TextProperty(display, window, "_NET_WM_NAME");
    facts.wmName = TextProperty(display, window, "WM_NAME");
    // As the window manager shows it, whichever encoding the program chose.
    if (auto title = Xdotool({"getwindowname", std::to_string(window)}); title && !title->empty()) {
        // Cuts the newline that xdotool prints after the name.
        facts.title = title->substr(0, title->size() - 1);
    }
    return facts;
}

// Asks the program to close, with the message a window manager sends for its close button. The
// window is not destroyed here, and true means the request went out, not that the program ended;
// callers wait for that themselves.
bool XServer::Close(unsigned long window) {
    ::Display* display = AsDisplay(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XSync(display, False);
    return sent && errors == 0;
}

// First half of a click on an inactive window: call this, click, then call FocusOnTheGrabbedClick,
// which lets the frozen pointer go on and removes the grab.
bool XServer::GrabTheNextClick(unsigned long window) {
    ::Display* display = AsDisplay(display_);
    // Another window is active: the desktop's.
    XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
    // The pointer freezes at the press until the grab lets it on.
    XGrabButton(display, Button1, AnyModifier, window, False, ButtonPressMask, GrabModeSync, GrabModeAsync, None, None);
    // The grab must be in place at the server before xdotool, on a connection of its own, sends
    // the click.
    XSync(display, False);
    return errors == 0;
}

bool XServer::FocusOnTheGrabbedClick(unsigned long window, int seconds) {
    ::Display* display = AsDisplay(display_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool pressed = false;
    while (!pressed && std::chrono::steady_clock::now() < until) {
        XEvent event{};
        // Xlib's own queue is emptied before polling, because events it has already read no longer
        // wake the socket. Events other than the press are discarded.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            pressed = pressed || event.type == ButtonPress;
        }
        if (pressed) break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 50);
    }
    if (pressed) {
        // Focus first, then the replayed press: requests on one connection are handled in order,
        // so the window is active when the click reaches it.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XAllowEvents(display, ReplayPointer, CurrentTime);
    }
    // Done after a timeout too, so that later clicks are not caught by the grab.
    XUngrabButton(display, Button1, AnyModifier, window);
    XSync(display, False);
    return pressed && errors == 0;
}

}  // namespace ppc::testing
