// vesperon in a real window: an SDL window on an X server of the test's own
// (Xvfb), driven as a user drives it, with xdotool: typing on the host's
// keyboard, taps, a search, and the window's close button. What the window
// shows is compared, pixel for pixel, with the headless screenshots of the
// same steps. Skipped where Xvfb or xdotool is missing, unless
// PPC_WINDOW_TESTS=required (as in continuous integration).
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "scripts/png_file.h"
#include "resources/icon_image.h"
#include "search_device.h"
#include "x_server.h"

namespace ppc::testing {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine under the sanitizers; a pass never waits it out.
constexpr auto WindowPatience = 60s;
constexpr int Scale = 2;

// Each screen pixel is a Scale x Scale square of the window.
int Mismatches(const gdi::Surface& window, const gdi::Surface& screen) {
    if (window.width != screen.width * Scale || window.height != screen.height * Scale) return -1;
    int wrong = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) wrong += window.At(x, y) != screen.At(x / Scale, y / Scale);
    return wrong;
}

std::string ScreenPoint(int coordinate) { return std::to_string(coordinate * Scale); }

// An .ico file's image of `size` pixels with the most colours, decoded as the device decodes icons.
std::optional<resources::IconPixels> IconFromFile(const std::string& path, int size) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 6) return std::nullopt;
    auto word = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
    auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    const uint32_t count = word(4);
    std::optional<size_t> best;
    uint32_t bestBits = 0;
    for (uint32_t index = 0; index < count && 6 + 16 * (index + 1) <= bytes.size(); ++index) {
        const size_t entry = 6 + 16 * index;
        const int width = bytes[entry] ? bytes[entry] : 256;
        if (width != size || word(entry + 6) < bestBits) continue;
        bestBits = word(entry + 6);
        best = entry;
    }
    if (!best || dword(*best + 12) + dword(*best + 8) > bytes.size()) return std::nullopt;
    std::string problem;
    return resources::DecodeIconImage(std::span<const uint8_t>(bytes).subspan(dword(*best + 12), dword(*best + 8)), problem);
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* required = std::getenv("PPC_WINDOW_TESTS");
        for (const char* tool : {"Xvfb", "xdotool", "timeout"}) {
            if (OnPath(tool)) continue;
            if (required && std::string(required) == "required") FAIL() << tool << " is missing (scripts/install-dependencies.sh installs it)";
            GTEST_SKIP() << tool << " is missing: no real window here";
        }
        std::string error;
        server_ = XServer::Start(&error);
        ASSERT_TRUE(server_) << error;
    }

    // Waits until the window shows `screen`; on failure keeps both pictures beside the test.
    void ExpectShows(unsigned long window, const gdi::Surface& screen, const std::string& step) {
        const auto until = std::chrono::steady_clock::now() + WindowPatience;
        std::optional<gdi::Surface> shown;
        int wrong = -1;
        do {
            shown = server_->Capture(window);
            wrong = shown ? Mismatches(*shown, screen) : -1;
            if (wrong == 0) return;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        const std::filesystem::path folder = std::filesystem::current_path();
        std::string error;
        scripts::WritePng(screen, (folder / ("expected-window-" + step + ".png")).string(), &error);
        if (shown) scripts::WritePng(*shown, (folder / ("actual-window-" + step + ".png")).string(), &error);
        ADD_FAILURE() << step << ": the window never showed the headless screen (" << wrong
                      << " host pixels differ at the end); both are kept in " << folder << " as *-window-" << step
                      << ".png";
    }

    std::unique_ptr<XServer> server_;
};

// vesperon on this device in a window of the test's X server, as the host
// shows it: no Wayland, no SDL driver chosen by the test's own environment.
// Under the sanitizers, what the host libraries (D-Bus, Xlib) allocate in a
// real window is theirs to keep.
Variables WindowVariables(const DeviceFolder& device, const XServer& server) {
    Variables variables = device.Environment();
    variables["PPC_DISPLAY"] = "window";
    variables["DISPLAY"] = server.Name();
    variables["PPC_SCALE"] = std::to_string(Scale);
    variables["WAYLAND_DISPLAY"] = std::nullopt;
    variables["SDL_VIDEODRIVER"] = std::nullopt;
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    variables["LSAN_OPTIONS"] = std::string(leakOptions ? leakOptions : "") + (leakOptions && *leakOptions ? ":" : "") +
                                "suppressions=" HOST_LIBRARY_LEAKS;
    return variables;
}

TEST_F(RealWindow, TypingATapASearchAndTheCloseButton) {
    // A layout with "ß" on a key of its own, as a German keyboard has it.
    ASSERT_TRUE(server_->AddKeys({XK_ssharp}));

    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Anna", u"Wei\u00DF"), ContactNamed(u"Bruno", u"Weissmann"),
                                               TaskAbout(u"Wei\u00DFwein kaufen"), ContactNamed(u"Clara", u"Schwarz")};
    // The same steps headless, as the script gives them.
    DeviceFolder headless;
    std::vector<pimstore::ItemRecord> headlessItems = items;  // each store gives its items their oids
    WriteStore(headless, headlessItems);
    const std::vector<std::string> steps = {"start", "focused", "typed", "results"};
    const std::string script = Shot(headless, "start") + Tap(122, 69) + Shot(headless, "focused") +
                               "type Wei\xC3\x9F\n" + Shot(headless, "typed") + Tap(204, 69) + Shot(headless, "results");
    const std::vector<gdi::Surface> screens = RunAndRead(headless, script, steps);
    ASSERT_FALSE(HasFailure());

    DeviceFolder device;
    WriteStore(device, items);
    StartedProgram program(VESPERON_PATH, {}, WindowVariables(device, *server_));
    const std::optional<unsigned long> window = server_->WindowOf(program.Process());
    if (!window) {
        program.Kill();
        FAIL() << "vesperon's window never appeared; it said: " << program.Errors();
    }
    ExpectShows(*window, screens[0], "start");

    // What the window tells the window manager.
    const XServer::WindowFacts facts = server_->Facts(*window);
    EXPECT_EQ(facts.title, "vesperon \u2014 Pocket PC screen");
    // Beyond Latin-1, as window managers read it: UTF-8 in _NET_WM_NAME, and
    // WM_NAME in an encoding that says what it holds.
    EXPECT_EQ(facts.netWmName, "vesperon \u2014 Pocket PC screen");
    EXPECT_EQ(facts.wmName, "vesperon \u2014 Pocket PC screen");
    EXPECT_EQ(facts.width, 240 * Scale);
    EXPECT_EQ(facts.height, 320 * Scale);
    EXPECT_EQ(facts.minimumWidth, 240);
    EXPECT_EQ(facts.minimumHeight, 320);
    const auto icon = IconFromFile(std::string(VESPERON_PICTURES) + "/vesperon.ico", 32);
    ASSERT_TRUE(icon);
    ASSERT_EQ(facts.icon.size(), 2u + 32 * 32) << "the window has no 32 x 32 icon";
    EXPECT_EQ(facts.icon[0], 32u);
    int iconWrong = 0;
    for (size_t at = 0; at < 32 * 32; ++at) {
        const unsigned long argb = facts.icon[2 + at];
        const uint32_t colour = icon->image.pixels[at];
        const unsigned long expected = icon->transparent[at] ? 0 : 0xFF000000ul | (colour & 0xFF) << 16 | (colour & 0xFF00) |
                                                                      (colour >> 16 & 0xFF);
        iconWrong += icon->transparent[at] ? (argb >> 24) != 0 : argb != expected;
    }
    EXPECT_EQ(iconWrong, 0) << "pixels of the window's icon differ from vesperon.ico's";

    // Keys go where the host's focus is, as on a desktop after a click on the window.
    ASSERT_TRUE(server_->Xdotool({"windowfocus", "--sync", std::to_string(*window)}));
    // A tap into the query box: its caret shows once the edit control has the focus.
    ASSERT_TRUE(server_->Xdotool({"mousemove", "--window", std::to_string(*window), ScreenPoint(122), ScreenPoint(69),
                                  "click", "1"}));
    ExpectShows(*window, screens[1], "focused");
    // A shifted letter and one beyond ASCII: each appears once.
    ASSERT_TRUE(server_->Xdotool({"type", "Wei\xC3\x9F"}));
    ExpectShows(*window, screens[2], "typed");
    ASSERT_TRUE(server_->Xdotool({"mousemove", "--window", std::to_string(*window), ScreenPoint(204), ScreenPoint(69),
                                  "click", "1"}));
    ExpectShows(*window, screens[3], "results");

    ASSERT_TRUE(server_->Close(*window));
    const std::optional<int> code = program.Wait(WindowPatience);
    ASSERT_TRUE(code) << "the close button did not end vesperon";
    EXPECT_EQ(*code, 0) << program.Errors();
    const std::vector<std::string> trace = device.TraceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit 0");
}

TEST_F(RealWindow, TheHostsF1AndArrowKeysWorkTheSoftKeyMenu) {
    // The same keys headless, as the script gives them.
    DeviceFolder headless;
    const std::vector<std::string> steps = {"start", "menu", "closed", "about", "back"};
    const std::string script = Shot(headless, "start") + "key f1\n" + Shot(headless, "menu") + "key escape\n" +
                               Shot(headless, "closed") + "key f1\nkey down\nkey return\n" + Shot(headless, "about") +
                               "key return\n" + Shot(headless, "back");
    const std::vector<gdi::Surface> screens = RunAndRead(headless, script, steps);
    ASSERT_FALSE(HasFailure());

    DeviceFolder device;
    StartedProgram program(VESPERON_PATH, {}, WindowVariables(device, *server_));
    const std::optional<unsigned long> window = server_->WindowOf(program.Process());
    if (!window) {
        program.Kill();
        FAIL() << "vesperon's window never appeared; it said: " << program.Errors();
    }
    ExpectShows(*window, screens[0], "soft-key-start");
    ASSERT_TRUE(server_->Xdotool({"windowfocus", "--sync", std::to_string(*window)}));
    // F1 is the left soft key: the Tools menu opens with "About" highlighted.
    ASSERT_TRUE(server_->Xdotool({"key", "F1"}));
    ExpectShows(*window, screens[1], "soft-key-menu");
    ASSERT_TRUE(server_->Xdotool({"key", "Escape"}));
    ExpectShows(*window, screens[2], "soft-key-closed");
    ASSERT_TRUE(server_->Xdotool({"key", "F1", "Down", "Return"}));
    ExpectShows(*window, screens[3], "soft-key-about");
    ASSERT_TRUE(server_->Xdotool({"key", "Return"}));
    ExpectShows(*window, screens[4], "soft-key-back");

    ASSERT_TRUE(server_->Close(*window));
    const std::optional<int> code = program.Wait(WindowPatience);
    ASSERT_TRUE(code) << "the close button did not end vesperon";
    EXPECT_EQ(*code, 0) << program.Errors();
    std::vector<std::string> dialogs;
    for (const std::string& line : device.TraceLines())
        if (line.rfind("dialog ", 0) == 0) dialogs.push_back(line);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"dialog open \"About Vesperon\"", "dialog close \"About Vesperon\" 1"}));
}

TEST_F(RealWindow, AClickThatActivatesTheWindowIsATapToo) {
    DeviceFolder headless;
    const std::vector<std::string> steps = {"start", "focused"};
    const std::string script = Shot(headless, "start") + Tap(122, 69) + Shot(headless, "focused");
    const std::vector<gdi::Surface> screens = RunAndRead(headless, script, steps);
    ASSERT_FALSE(HasFailure());

    DeviceFolder device;
    StartedProgram program(VESPERON_PATH, {}, WindowVariables(device, *server_));
    const std::optional<unsigned long> window = server_->WindowOf(program.Process());
    if (!window) {
        program.Kill();
        FAIL() << "vesperon's window never appeared; it said: " << program.Errors();
    }
    ExpectShows(*window, screens[0], "inactive-start");
    // A click on the window that is not active, under a window manager that
    // focuses on a click: the window gets the focus and then the press.
    ASSERT_TRUE(server_->GrabTheNextClick(*window));
    ASSERT_TRUE(server_->Xdotool({"mousemove", "--window", std::to_string(*window), ScreenPoint(122), ScreenPoint(69),
                                  "click", "1"}));
    ASSERT_TRUE(server_->FocusOnTheGrabbedClick(*window, 10)) << "the click never reached the window";
    ExpectShows(*window, screens[1], "inactive-tapped");

    ASSERT_TRUE(server_->Close(*window));
    ASSERT_TRUE(program.Wait(WindowPatience)) << "the close button did not end vesperon";
}

// PPC_SCALE=4 makes a window 1280 pixels tall, on a desktop 1024 high.
TEST_F(RealWindow, AScaleTooLargeForTheDesktopIsLoweredWithAWarning) {
    DeviceFolder device;
    Variables variables = WindowVariables(device, *server_);
    variables["PPC_SCALE"] = "4";
    StartedProgram program(VESPERON_PATH, {}, variables);
    const std::optional<unsigned long> window = server_->WindowOf(program.Process());
    if (!window) {
        program.Kill();
        FAIL() << "vesperon's window never appeared; it said: " << program.Errors();
    }
    const XServer::WindowFacts facts = server_->Facts(*window);
    EXPECT_EQ(facts.width, 240 * 3);
    EXPECT_EQ(facts.height, 320 * 3);
    ASSERT_TRUE(server_->Close(*window));
    ASSERT_TRUE(program.Wait(WindowPatience)) << "the close button did not end vesperon";
    EXPECT_NE(program.Errors().find("PPC_SCALE=4 makes the window larger than the desktop; showing it at 3, the largest "
                                    "scale that fits"),
              std::string::npos)
        << program.Errors();
}

// The host windows on the test's X server, each with its title.
std::vector<std::pair<unsigned long, std::string>> HostWindows(const XServer& server) {
    std::vector<std::pair<unsigned long, std::string>> windows;
    // By class: xdotool's search by name reads only a WM_NAME of type STRING (Latin-1).
    std::istringstream found(server.Xdotool({"search", "--onlyvisible", "--class", "."}).value_or(""));
    for (std::string line; std::getline(found, line);) {
        if (line.empty()) continue;
        std::string title = server.Xdotool({"getwindowname", line}).value_or("");
        if (!title.empty() && title.back() == '\n') title.pop_back();
        windows.emplace_back(std::stoul(line), title);
    }
    return windows;
}

void Install(const DeviceFolder& device, const std::string& file, const std::string& place) {
    std::filesystem::create_directories((device.root / place).parent_path());
    std::filesystem::copy_file(file, device.root / place, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(RealWindow, OneDeviceHasOneHostWindowWhateverTheNumberOfItsPrograms) {
    static constexpr const char* NoteFile = "My Documents/shopping.txt";
    auto prepare = [](const DeviceFolder& device) {
        std::filesystem::create_directories(device.root / "My Documents");
        std::ofstream(device.root / NoteFile) << "Milk\r\nBread\r\n";
    };
    // The Notes program alone, headless, on a device of its own.
    DeviceFolder alone;
    prepare(alone);
    const ProgramRun notes = RunProgram(NOTES_PROGRAM_FILE, {"-opendoc", "\\My Documents\\shopping.txt"},
                                        alone.Environment(Shot(alone, "notes")));
    ASSERT_EQ(notes.exitCode, 0) << notes.errors;
    const gdi::Surface notesScreen = ReadScreenshot(alone.Path("notes"));

    // vesperon, the helper asking its question over it, and the Notes program over both, on one device.
    DeviceFolder device;
    prepare(device);
    const ProgramRun sample = RunProgram(PIM_PATH, {"--root", device.root.string(), "sample", "--contacts", "40",
                                                    "--appointments", "25", "--tasks", "15", "--seed", "1"},
                                         device.Environment());
    ASSERT_EQ(sample.exitCode, 0) << sample.errors;
    Install(device, VESPERON_PATH, "Program Files/Vesperon/vesperon.exe");
    Install(device, TESSALY_PATH, "Program Files/Brannik/Lanterra/tessaly.exe");
    Install(device, LANGUAGE_LIBRARY_FILE, "Program Files/Brannik/Lanterra/LangRes/VesperonEngRc.dll");
    Install(device, NOTES_PROGRAM_FILE, "Windows/Notes.exe");
    Install(device, SHELL_PATH, "Windows/shell32.exe");
    Variables variables = WindowVariables(device, *server_);
    variables["PPC_SCRIPT"] = device.ScriptFile(
        "start \"\\Program Files\\Brannik\\Lanterra\\tessaly.exe\" PO O A 58|66858435\n"
        "start \\Windows\\Notes.exe -opendoc \\My Documents\\shopping.txt\n").string();
    StartedProgram program((device.root / "Program Files/Vesperon/vesperon.exe").string(), {}, variables);
    ASSERT_TRUE(WaitForTrace(device, "start Notes")) << ReadWholeFile(device.trace) << program.Errors();
    ASSERT_TRUE(WaitForTrace(device, "foreground \"Notes\"")) << ReadWholeFile(device.trace) << program.Errors();

    // The device's one window, titled by the device and the program in front.
    const std::string title = device.root.filename().string() + " \u2014 Notes";
    std::vector<std::pair<unsigned long, std::string>> windows;
    const auto until = std::chrono::steady_clock::now() + WindowPatience;
    do {
        windows = HostWindows(*server_);
        if (windows.size() == 1 && windows[0].second == title) break;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    ASSERT_EQ(windows.size(), 1u) << "host windows: " << windows.size();
    EXPECT_EQ(windows[0].second, title);
    const XServer::WindowFacts facts = server_->Facts(windows[0].first);
    EXPECT_EQ(facts.netWmName, title);
    EXPECT_EQ(facts.wmName, title);
    ExpectShows(windows[0].first, notesScreen, "notes-in-front");

    // The window's close button closes the device's every program, as the shell does.
    ASSERT_TRUE(server_->Close(windows[0].first));
    const std::optional<int> code = program.Wait(WindowPatience);
    ASSERT_TRUE(code) << "the close button did not end vesperon";
    EXPECT_EQ(*code, 0) << program.Errors();
    EXPECT_TRUE(WaitForTrace(device, "exit 0", 3)) << "vesperon, the helper and the Notes program end";
}

// Needs no X server: it shows what happens without one.
TEST(WindowWithoutADisplayServer, IsRefusedClearlyWithAnExitCode) {
    DeviceFolder device;
    Variables variables = device.Environment();
    variables["PPC_DISPLAY"] = "window";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) variables[name] = std::nullopt;
    StartedProgram program(VESPERON_PATH, {}, variables);
    const std::optional<int> code = program.Wait(WindowPatience);
    ASSERT_TRUE(code) << "vesperon ran on with a window nobody can see";
    EXPECT_EQ(*code, 1);
    const std::string said = program.Errors();
    EXPECT_EQ(said.rfind("vesperon: PPC_DISPLAY=window, but no window can be opened: there is no display server "
                         "(DISPLAY and WAYLAND_DISPLAY are unset)",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("PPC_DISPLAY=headless runs without one."), std::string::npos) << said;
    const std::vector<std::string> trace = device.TraceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit 1");
}

// With the device's shell, too: the shell cannot open the window either, and
// the program says so as without it.
TEST(WindowWithoutADisplayServer, IsRefusedClearlyOnADeviceWithItsShell) {
    DeviceFolder device;
    Install(device, SHELL_PATH, "Windows/shell32.exe");
    Variables variables = device.Environment();
    variables["PPC_DISPLAY"] = "window";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) variables[name] = std::nullopt;
    StartedProgram program(VESPERON_PATH, {}, variables);
    const std::optional<int> code = program.Wait(WindowPatience);
    ASSERT_TRUE(code) << "vesperon ran on with a window nobody can see";
    EXPECT_EQ(*code, 1);
    EXPECT_NE(program.Errors().find("vesperon: PPC_DISPLAY=window, but no window can be opened"), std::string::npos)
        << program.Errors();
    const std::vector<std::string> trace = device.TraceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit 1");
}

}  // namespace
}  // namespace ppc::testing
