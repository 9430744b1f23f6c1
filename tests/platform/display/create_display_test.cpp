#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "display/display.h"

namespace ppc::display {
namespace {

// Sets the variables the choice depends on, and restores them afterwards.
class CreateDisplayTest : public ::testing::Test {
protected:
    static constexpr const char* Variables[] = {"PPC_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

    void SetUp() override {
        for (const char* name : Variables) {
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
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

    std::map<std::string, std::string> saved_;
};

TEST_F(CreateDisplayTest, ChoosesFromTheEnvironment) {
    struct Case {
        const char* ppcDisplay;
        const char* hostDisplay;  // DISPLAY
        const char* videoDriver;  // SDL_VIDEODRIVER
        bool headless;
        const char* warning;  // part of what is said on standard error, or nullptr for silence
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true, nullptr},
        {"", nullptr, nullptr, true, nullptr},
        {"headless", ":0", "dummy", true, nullptr},
        {"window", nullptr, "dummy", false, nullptr},
        {nullptr, ":0", "dummy", false, nullptr},
        {"windowed", nullptr, "dummy", true, "PPC_DISPLAY=\"windowed\""},
        {"Headless", ":0", "dummy", false, "PPC_DISPLAY=\"Headless\""},
        // A window that cannot open falls back, and says so.
        {"window", nullptr, "no-such-driver", true, "cannot open the device's window"},
        {nullptr, ":0", "no-such-driver", true, "cannot open the device's window"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string("PPC_DISPLAY=") + (c.ppcDisplay ? c.ppcDisplay : "(unset)") +
                                  " DISPLAY=" + (c.hostDisplay ? c.hostDisplay : "(unset)") +
                                  " SDL_VIDEODRIVER=" + (c.videoDriver ? c.videoDriver : "(unset)");
        Set("PPC_DISPLAY", c.ppcDisplay);
        Set("DISPLAY", c.hostDisplay);
        Set("SDL_VIDEODRIVER", c.videoDriver);
        ::testing::internal::CaptureStderr();
        const auto display = CreateDisplay();
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(display) << label;
        EXPECT_EQ(display->IsHeadless(), c.headless) << label << "; said: " << said;
        if (c.warning) EXPECT_NE(said.find(c.warning), std::string::npos) << label << "; said: " << said;
        else EXPECT_EQ(said, "") << label;
    }
}

TEST_F(CreateDisplayTest, WaylandCountsAsAHostDisplay) {
    Set("WAYLAND_DISPLAY", "wayland-0");
    Set("SDL_VIDEODRIVER", "dummy");
    EXPECT_FALSE(CreateDisplay()->IsHeadless());
}

}  // namespace
}  // namespace ppc::display
