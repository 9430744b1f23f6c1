// A script that cannot go on stops its program with exit code 2 and says
// why, naming the line; what came before it was carried out. Run on a
// program of the test's own, without the window system.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scripts/script_runner.h"

namespace ppc::scripts {
namespace {

// Exit never returns: the fake leaves the step by this exception instead.
struct Exited {
    // Carries the code given to Exit out through StepScript to the catch in RunScript, where it
    // becomes the outcome's exit code.
    int code;
};

// Records in done what the script asks for and gives it nothing to wait on: no input is ever
// queued, no work is waiting, no timer falls due and WaitForHost returns at once.
class FakeProgram final : public ScriptedProgram {
public:
    std::vector<std::u16string> buttons;  // the labels the active window has
    std::vector<std::string> done;        // what the script did, in order

    display::SharedScreen* SharedScreen() override { return nullptr; }
    void QueueInput(const display::InputEvent& event) override {
        // A tap leaves two entries, since its release is no StylusDown: "tap 1 1" is recorded as
        // "down", "other".
        done.push_back(event.kind == display::InputEvent::Kind::StylusDown ? "down" : "other");
    }
    bool InputQueued() override { return false; }
    bool WorkWaiting() override { return false; }
    uint64_t NextTimerDue() override { return UINT64_MAX; }
    void WaitForHost(int) override {}
    bool PressButton(const std::u16string& label) override {
        // The label must match exactly. A miss records nothing, so "button Cancel" against {"OK"}
        // adds no entry to done.
        for (const std::u16string& button : buttons)
            if (button == label) {
                done.push_back("button");
                return true;
            }
        return false;
    }
    const gdi::Surface& ComposeScreen() override { return screen_; }
    void StartProgram(const std::u16string&, const std::u16string&) override { done.push_back("start"); }
    void Exit(int code) override { throw Exited{code}; }

private:
    // ComposeScreen returns a reference, so the surface has to live as long as the program.
    gdi::Surface screen_{display::ScreenWidth, display::ScreenHeight};
};

struct Outcome {
    std::vector<std::string> done;
    // Empty when the script ran to its end without calling Exit, which keeps that apart from an
    // exit with code 0.
    std::optional<int> exitCode;
    std::string warning;
};

Outcome RunScript(const std::string& text, std::vector<std::u16string> buttons) {
    const Script parsed = ParseScript(text);
    ScriptState script;
    script.commands = parsed.commands;
    // The parse error goes into the state beside the commands instead of being checked here,
    // because the commands before a bad line must still run.
    script.error = parsed.error;
    script.running = true;
    FakeProgram program;
    program.buttons = std::move(buttons);
    Outcome outcome;
    ::testing::internal::CaptureStderr();
    // Both ways out of the loop, a false from StepScript and the exception, lead to the end of the
    // stderr capture. GoogleTest allows one such capture at a time, so it must end before the next
    // case starts.
    try {
        while (StepScript(script, program)) {
        }
    } catch (const Exited& exited) {
        outcome.exitCode = exited.code;
    }
    outcome.warning = ::testing::internal::GetCapturedStderr();
    outcome.done = program.done;
    return outcome;
}

TEST(ScriptStops, WhereItCannotGoOnAndSaysWhy) {
    // Nothing here creates the folder, so the screenshot has nowhere to go.
    const std::string unwritable = (std::filesystem::path(::testing::TempDir()) / "no such folder" / "shot.png").string();
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::u16string> buttons;
        std::vector<std::string> done;
        std::optional<int> exitCode;
        std::string warning;  // what the message holds
    };
    const Case cases[] = {
        {"a button the active window has", "button OK\nstart \\Windows\\notes.exe\n", {u"OK"}, {"button", "start"},
         std::nullopt, ""},
        {"a button it lacks", "tap 1 1\nbutton Cancel\nstart \\Windows\\notes.exe\n", {u"OK"}, {"down", "other"}, 2,
         "script line 2: no button \"Cancel\" in the active window"},
        {"a bad line after good ones", "tap 1 1\nstart \\Windows\\notes.exe\nfly away\n", {}, {"down", "other", "start"},
         2, "script line 3: unknown command \"fly\""},
        {"a screenshot it cannot write", "snap " + unwritable + "\nstart \\Windows\\notes.exe\n", {}, {}, 2,
         "script line 1: cannot write the screenshot: cannot write \"" + unwritable + "\""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunScript(c.script, c.buttons);
        EXPECT_EQ(outcome.done, c.done) << c.name;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
        // An empty warning demands a silent stderr; any other text need only occur somewhere in
        // what was written.
        if (c.warning.empty())
            EXPECT_EQ(outcome.warning, "") << c.name;
        else
            EXPECT_NE(outcome.warning.find(c.warning), std::string::npos) << c.name << ": " << outcome.warning;
    }
}

}  // namespace
}  // namespace ppc::scripts
