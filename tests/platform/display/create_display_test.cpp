/*
 * Checks how CreateDisplay turns environment variables into a window, a headless display or a
 * refusal, and which scale the window gets. The fixture clears the variables before each test and
 * puts them back afterwards, so the machine's own desktop has no say. The tests then set what a
 * case needs, create a display and compare it with what was written to standard error or returned
 * as the error text. Windows open on SDL's dummy driver, so no display server is needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "display/display.h"
#include "display/sdl_display.h"

namespace ppc::display {
namespace {

// Sets the variables the choice depends on, and restores them afterwards.
class CreateDisplayTest : public ::testing::Test {
protected:
    // A variable that a test sets must be listed here, or its value would leak into the tests that
    // follow.
    static constexpr const char* Variables[] = {"PPC_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "PPC_SCALE"};

    void SetUp() override {
        for (const char* name : Variables) {
            // Only variables that were set are saved; one missing from the map was unset, and
            // TearDown unsets it again instead of leaving it empty.
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : Variables) {
            if (auto found = saved_.find(name); found != saved_.end()) setenv(name, found->second.c_str(), 1);
            else unsetenv(name);
        }
    }
    // Null unsets the variable, while an empty text sets it to nothing; the cases below try both
    // for PPC_DISPLAY.
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

    std::map<std::string, std::string> saved_;
};

// WAYLAND_DISPLAY stays unset throughout, as SetUp left it, so DISPLAY alone tells whether there
// is a host display.
TEST_F(CreateDisplayTest, ChoosesFromTheEnvironment) {
    enum class Outcome { Headless, Window, Refused };
    struct Case {
        const char* ppcDisplay;
        const char* hostDisplay;  // DISPLAY
        const char* videoDriver;  // SDL_VIDEODRIVER
        Outcome outcome;
        const char* said;  // part of the warning on standard error or of the refusal, or nullptr for silence
    };
    // No X server listens there: SDL cannot reach it and falls back on a driver that shows nothing.
    const char* unreachable = ":4093";
    // An unknown PPC_DISPLAY is warned about and then treated as if unset: "windowed" without a
    // host display ends headless, while "Headless" with :0 ends in a window, since the capital
    // makes it a different word. An exact "headless" wins even when a window could open.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Outcome::Headless, nullptr},
        {"", nullptr, nullptr, Outcome::Headless, nullptr},
        {"headless", ":0", "dummy", Outcome::Headless, nullptr},
        {"window", nullptr, "dummy", Outcome::Window, nullptr},
        {nullptr, ":0", "dummy", Outcome::Window, nullptr},
        {"windowed", nullptr, "dummy", Outcome::Headless, "PPC_DISPLAY=\"windowed\""},
        {"Headless", ":0", "dummy", Outcome::Window, "PPC_DISPLAY=\"Headless\""},
        // A window asked for by name that cannot open is an error, never a program nobody sees.
        {"window", nullptr, nullptr, Outcome::Refused,
         "no window can be opened: there is no display server (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {"window", unreachable, nullptr, Outcome::Refused, "SDL cannot reach the display server (DISPLAY=:4093)"},
        {"window", nullptr, "no-such-driver", Outcome::Refused, "PPC_DISPLAY=window, but no window can be opened"},
        // The default falls back, and says so.
        {nullptr, ":0", "no-such-driver", Outcome::Headless, "cannot open the device's window"},
        {nullptr, unreachable, nullptr, Outcome::Headless, "SDL cannot reach the display server (DISPLAY=:4093)"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string("PPC_DISPLAY=") + (c.ppcDisplay ? c.ppcDisplay : "(unset)") +
                                  " DISPLAY=" + (c.hostDisplay ? c.hostDisplay : "(unset)") +
                                  " SDL_VIDEODRIVER=" + (c.videoDriver ? c.videoDriver : "(unset)");
        // All three are set for every case, null included, so nothing carries over from the case
        // before.
        Set("PPC_DISPLAY", c.ppcDisplay);
        Set("DISPLAY", c.hostDisplay);
        Set("SDL_VIDEODRIVER", c.videoDriver);
        std::string error;
        ::testing::internal::CaptureStderr();
        const auto display = CreateDisplay(&error);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // A refusal is reported through the error text alone: standard error stays empty, so the
        // caller can report the reason once. There is no display to look at, hence the continue.
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(display) << label;
            EXPECT_EQ(said, "") << label;
            EXPECT_NE(error.find(c.said), std::string::npos) << label << "; the reason given: " << error;
            continue;
        }
        ASSERT_TRUE(display) << label << "; the reason given: " << error;
        EXPECT_EQ(display->IsHeadless(), c.outcome == Outcome::Headless) << label << "; said: " << said;
        // Warnings are matched by a part of their text, but a case without one demands complete
        // silence.
        if (c.said) EXPECT_NE(said.find(c.said), std::string::npos) << label << "; said: " << said;
        else EXPECT_EQ(said, "") << label;
    }
}

TEST_F(CreateDisplayTest, TheScaleCanBeChosen) {
    Set("PPC_DISPLAY", "window");
    Set("SDL_VIDEODRIVER", "dummy");
    std::string error;
    // SetUp unset PPC_SCALE, so this window gets the scale the display picks by itself.
    const auto fitted = CreateDisplay(&error);
    ASSERT_TRUE(fitted) << error;
    // A cast to a reference throws if the display is not an SdlDisplay, so a headless fallback
    // fails the test here.
    const int fittedScale = dynamic_cast<const SdlDisplay&>(*fitted).Scale();

    // SDL's dummy desktop is 1024 x 768: a scale of 2 is the largest that fits.
    constexpr int Fits = 2;
    // The warnings below spell out 2 as the largest scale, so the test stops here if the desktop
    // gives another one.
    ASSERT_EQ(fittedScale, Fits);
    struct Case {
        const char* scale;
        int expected;  // 0: the scale that fits, with a warning
        const char* said;  // what the warning says; null: nothing
    };
    // Two kinds of wrong value: 5 and 8 are within 1 to 8 but too large for this desktop, so they
    // are lowered to 2; 0, 9, -2, 2.5 and "two" are no valid scale at all and are ignored. Both
    // end at 2, and only the warning tells them apart.
    const Case cases[] = {
        {"1", 1, nullptr},
        {"2", 2, nullptr},
        // Too large for the desktop: lowered, and the user told why.
        {"5", Fits, "PPC_SCALE=5 makes the window larger than the desktop; showing it at 2, the largest scale that fits"},
        {"8", Fits, "PPC_SCALE=8 makes the window larger than the desktop; showing it at 2, the largest scale that fits"},
        {"0", 0, "PPC_SCALE=\"0\" is not a whole number from 1 to 8"},
        {"9", 0, "PPC_SCALE=\"9\" is not a whole number from 1 to 8"},
        {"-2", 0, "PPC_SCALE=\"-2\" is not a whole number from 1 to 8"},
        {"2.5", 0, "PPC_SCALE=\"2.5\" is not a whole number from 1 to 8"},
        {"two", 0, "PPC_SCALE=\"two\" is not a whole number from 1 to 8"},
    };
    for (const Case& c : cases) {
        Set("PPC_SCALE", c.scale);
        ::testing::internal::CaptureStderr();
        const auto display = CreateDisplay(&error);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(display) << c.scale << ": " << error;
        const auto& window = dynamic_cast<const SdlDisplay&>(*display);
        // An expected 0 stands for the fitted scale, so "9" is compared with 2.
        const int expected = c.expected > 0 ? c.expected : fittedScale;
        EXPECT_EQ(window.Scale(), expected) << c.scale;
        // The window's real width has to follow the scale too, not just the number that Scale
        // reports.
        EXPECT_EQ(window.FactsForTesting().width, ScreenWidth * expected) << c.scale;
        if (c.said) EXPECT_NE(said.find(c.said), std::string::npos) << c.scale << "; said: " << said;
        else EXPECT_EQ(said, "") << c.scale;
    }
}

// With PPC_DISPLAY and DISPLAY unset, WAYLAND_DISPLAY alone must lead to a window. The dummy
// driver opens it, so no Wayland server has to exist under that name.
TEST_F(CreateDisplayTest, WaylandCountsAsAHostDisplay) {
    Set("WAYLAND_DISPLAY", "wayland-0");
    Set("SDL_VIDEODRIVER", "dummy");
    std::string error;
    const auto display = CreateDisplay(&error);
    ASSERT_TRUE(display) << error;
    EXPECT_FALSE(display->IsHeadless());
}

}  // namespace
}  // namespace ppc::display
