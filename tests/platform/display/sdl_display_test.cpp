/*
 * Runs an SdlDisplay on SDL's dummy driver and checks both directions of its work: input coming in
 * and pictures going out. For input, a test pushes synthetic mouse, key, text or quit events,
 * which stay queued until Wait turns them into InputEvents, so the pushes come before the Wait.
 * For output, Present hands over a screen and DrawnForTesting reads back the window's pixels. The
 * fixture opens a new display for each test, and mouse positions are multiplied by its scale
 * because they are given in window pixels.
 */
#include "display/sdl_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "ce/user_styles.h"
#include "kernel/diagnostics.h"

namespace ppc::display {
namespace {

using Kind = InputEvent::Kind;
using Mouse = SdlDisplay::Mouse;

// Only an upper bound: queued events or a Wake end the wait early, so a passing test does not
// spend it.
constexpr int LongWait = 120000;

// SDL's "dummy" video driver needs no host display; where SDL cannot start
// even that, these tests are skipped.
class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because the setenv below may invalidate the storage
        // that getenv points to.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) savedDriver_ = driver;
        // SDL chooses its driver when video starts, so this has to be set before Open.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        display_ = SdlDisplay::Open(&error);
        // GTEST_SKIP returns from SetUp, so Scale is not called on a null display. TearDown still
        // runs afterwards and must cope with that null.
        if (!display_) GTEST_SKIP() << "SDL cannot open a window here: " << error;
        scale_ = display_->Scale();
    }
    void TearDown() override {
        display_.reset();
        if (savedDriver_) setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

    // What the pushed events became; the Wait returns as soon as they are there.
    std::vector<InputEvent> Input() { return display_->Wait(LongWait); }

    // Empty means the variable was unset, which TearDown restores with unsetenv rather than with
    // an empty value.
    std::optional<std::string> savedDriver_;
    std::unique_ptr<SdlDisplay> display_;
    // Window pixels per screen pixel along each axis.
    int scale_ = 1;
};

TEST_F(SdlDisplayTest, OpensAtAWholeScaleWithinLimits) {
    EXPECT_FALSE(display_->IsHeadless());
    EXPECT_GE(scale_, 1);
    EXPECT_LE(scale_, 3);
    // A zero timeout only polls: opening the window must not leave start-up events behind that
    // look like input.
    EXPECT_TRUE(display_->Wait(0).empty());
}

TEST_F(SdlDisplayTest, TheWindowSaysWhatItIsAndKeepsEveryScreenPixel) {
    // The program name is shared by the whole process. It is put back right after Open, before the
    // ASSERT that could leave the test early, so the title must also have been fixed while
    // opening.
    const std::string savedName = kernel::ProgramName();
    kernel::SetProgramName("vesperon");
    display_.reset();
    std::string error;
    display_ = SdlDisplay::Open(&error);
    kernel::SetProgramName(savedName);
    ASSERT_TRUE(display_) << error;

    const SdlDisplay::WindowFacts facts = display_->FactsForTesting();
    EXPECT_EQ(facts.title, "vesperon \u2014 Pocket PC screen");
    EXPECT_EQ(facts.width, ScreenWidth * scale_);
    EXPECT_EQ(facts.height, ScreenHeight * scale_);
    // The smallest window still has one window pixel for each screen pixel, whatever scale it
    // opened at.
    EXPECT_EQ(facts.minimumWidth, ScreenWidth);
    EXPECT_EQ(facts.minimumHeight, ScreenHeight);
}

TEST_F(SdlDisplayTest, TheCloseRequestIsQuit) {
    display_->Present(gdi::Surface(ScreenWidth, ScreenHeight, 0x00336699));
    display_->PushQuitForTesting();
    const auto events = Input();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Quit);
}

TEST_F(SdlDisplayTest, WakeFromAnotherThreadEndsTheWait) {
    std::thread waker([&] {
        // The pause makes it likely that the main thread is already inside Wait when Wake is
        // called.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display_->Wake();
    });
    EXPECT_TRUE(display_->Wait(LongWait).empty());
    // The thread uses display_ through the fixture, so it must finish before TearDown; destroying
    // a std::thread that was not joined would also end the process.
    waker.join();
}

TEST_F(SdlDisplayTest, TheLeftButtonIsTheStylusInScreenPixels) {
    const int s = scale_;
    display_->PushMouseForTesting(Mouse::Move, 30 * s, 30 * s);  // hovering is not input
    // The y is the last window row belonging to screen row 20: at scale 2 it is 41, and 41 / 2
    // gives 20. Rounding to the nearest pixel would give 21.
    display_->PushMouseForTesting(Mouse::Press, 10 * s, 20 * s + s - 1);
    display_->PushMouseForTesting(Mouse::Move, 11 * s, 21 * s);
    // Column 300 and row 400 do not exist on the screen, so the drag is held at its last pixel,
    // (239, 319).
    display_->PushMouseForTesting(Mouse::Move, 300 * s, 400 * s);  // dragged off the screen
    display_->PushMouseForTesting(Mouse::Release, 239 * s, 5 * s);
    // With the button up again this is hovering, so six pushes leave four events.
    display_->PushMouseForTesting(Mouse::Move, 50 * s, 50 * s);

    struct Expected {
        Kind kind;
        int x, y;
    };
    const Expected expected[] = {{Kind::StylusDown, 10, 20},
                                 {Kind::StylusMove, 11, 21},
                                 {Kind::StylusMove, 239, 319},
                                 {Kind::StylusUp, 239, 5}};
    const auto events = Input();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
}

TEST_F(SdlDisplayTest, KeysBecomeTheDevicesVirtualKeys) {
    struct Case {
        const char* sdlName;
        int virtualKey;
        bool control, shift;
    };
    const Case cases[] = {
        {"A", 0x41, false, false},          {"Z", 0x5A, false, true},       {"Q", 0x51, true, false},
        {"0", 0x30, false, false},          {"9", 0x39, false, false},      {"Return", VK_RETURN, false, false},
        {"Keypad Enter", VK_RETURN, false, false}, {"Escape", VK_ESCAPE, false, false},
        {"Backspace", VK_BACK, false, false}, {"Tab", VK_TAB, false, true},  {"Space", VK_SPACE, false, false},
        {"Left", VK_LEFT, false, false},    {"Up", VK_UP, false, false},    {"Right", VK_RIGHT, true, true},
        {"Down", VK_DOWN, false, false},    {"Home", VK_HOME, false, false}, {"End", VK_END, false, false},
        {"Delete", VK_DELETE, false, false}, {"PageUp", VK_PRIOR, false, false}, {"PageDown", VK_NEXT, false, false},
        {"F1", VK_F1, false, false},        {"F2", VK_F2, false, false},
    };
    for (const Case& c : cases) {
        // This key must vanish without a trace: three pushes give two events.
        display_->PushKeyForTesting(true, "F7", c.control, c.shift);  // not a key of the device
        display_->PushKeyForTesting(true, c.sdlName, c.control, c.shift);
        display_->PushKeyForTesting(false, c.sdlName, c.control, c.shift);
        // Drained in each turn, so events of one key cannot be counted with the next.
        const auto events = Input();
        ASSERT_EQ(events.size(), 2u) << c.sdlName;
        EXPECT_EQ(events[0].kind, Kind::KeyDown) << c.sdlName;
        EXPECT_EQ(events[1].kind, Kind::KeyUp) << c.sdlName;
        for (const InputEvent& event : events) {
            EXPECT_EQ(event.virtualKey, c.virtualKey) << c.sdlName;
            EXPECT_EQ(event.control, c.control) << c.sdlName;
            EXPECT_EQ(event.shift, c.shift) << c.sdlName;
        }
    }
}

TEST_F(SdlDisplayTest, TextArrivesOnlyWhileTextInputIsOn) {
    display_->PushTextForTesting("x");
    // The quit gives Wait something to return at once, and its arriving alone shows that the text
    // was dropped, not delayed.
    display_->PushQuitForTesting();
    auto events = Input();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Quit);

    display_->SetTextInput(true);
    display_->PushTextForTesting("\xC3\xA9\xF0\x9F\x98\x80");  // é and an emoji beyond the BMP
    events = Input();
    // Characters are UTF-16 units, so a code point above 0xFFFF takes two events. For U+1F600,
    // subtracting 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    const char16_t expected[] = {u'\u00E9', 0xD83D, 0xDE00};
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, Kind::Character) << i;
        EXPECT_EQ(events[i].character, expected[i]) << i;
    }

    display_->SetTextInput(false);
    display_->PushTextForTesting("y");
    display_->PushQuitForTesting();
    events = Input();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Quit);
}

TEST_F(SdlDisplayTest, DrawsEachScreenPixelAsAWholeSquare) {
    gdi::Surface screen(ScreenWidth, ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y) {
        // The colour encodes the position, so a shifted or swapped pixel shows up. Pixel (3, 5)
        // gets 3 in the lowest byte, 5 in the next and 3 ^ 5 = 6 in the third, which is 0x060503.
        for (int x = 0; x < ScreenWidth; ++x) screen.Set(x, y, uint32_t(x) | uint32_t(y % 256) << 8 | uint32_t((x ^ y) & 0xFF) << 16);
    }
    display_->Present(screen);
    const gdi::Surface drawn = display_->DrawnForTesting();
    ASSERT_EQ(drawn.width, ScreenWidth * scale_);
    ASSERT_EQ(drawn.height, ScreenHeight * scale_);

    int wrong = 0;
    for (int y = 0; y < drawn.height; ++y) {
        // Dividing leads each window pixel back to its screen pixel: at scale 2, columns 6 and 7
        // of rows 10 and 11 must all equal screen pixel (3, 5). Each mismatch adds one.
        for (int x = 0; x < drawn.width; ++x) wrong += drawn.At(x, y) != screen.At(x / scale_, y / scale_);
    }
    if (wrong > 0) {
        // The process id keeps test processes running side by side from overwriting each other's
        // picture.
        const std::string path = ::testing::TempDir() + "sdl_drawn_" + std::to_string(::getpid()) + ".ppm";
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << drawn.width << " " << drawn.height << "\n255\n";
        // PPM wants red, green, blue byte order, and red is the lowest byte of a pixel. The shifts
        // bind tighter than the &, so each term picks one byte.
        for (const uint32_t c : drawn.pixels) out.put(char(c & 0xFF)).put(char(c >> 8 & 0xFF)).put(char(c >> 16 & 0xFF));
        ADD_FAILURE() << wrong << " pixels differ; the window drew " << path;
    }
}

}  // namespace
}  // namespace ppc::display
