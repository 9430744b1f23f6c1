// MessageBox: the platform's button sets and results, the keys, and its trace line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "device_fixture.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

const std::filesystem::path TraceFile =
    std::filesystem::temp_directory_path() / ("ppc-message-box-trace-" + std::to_string(getpid()) + ".txt");
// The trace is opened on first use, so it must be named before any test runs.
const bool traceNamed = [] {
    std::filesystem::remove(TraceFile);
    setenv("PPC_TRACE", TraceFile.c_str(), 1);
    return true;
}();

std::string LastTraceLine() {
    std::ifstream file(TraceFile);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    return last;
}

struct Case {
    const char* name;
    UINT type;
    const char* script;
    int expected;
};

const Case Cases[] = {
    {"OkButton", MB_OK, "button ok", IDOK},
    {"EscapeOnALoneOkIsOk", MB_OK | MB_ICONWARNING, "key escape", IDOK},
    {"EnterTakesTheDefault", MB_YESNO | MB_DEFBUTTON2, "key return", IDNO},
    {"YesButton", MB_YESNO, "button yes", IDYES},
    {"EscapeIsCancel", MB_YESNOCANCEL, "key escape", IDCANCEL},
    {"RetryButton", MB_RETRYCANCEL, "button RETRY", IDRETRY},
    {"IgnoreButton", MB_ABORTRETRYIGNORE, "button ignore", IDIGNORE},
    // Escape means nothing without a Cancel button; the box waits for a real answer.
    {"EscapeWithoutCancelWaits", MB_YESNO, "key escape\nbutton no", IDNO},
};

class MessageBoxes : public RecordingDeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MessageBoxes, GiveTheButtonsResult) {
    const Case& test = GetParam();
    scripts::Script script = scripts::ParseScript(test.script);
    ASSERT_FALSE(script.error);
    windows::ResetDeviceForTests(script.commands);
    HWND owner = MakeTopLevel("owner");
    int answer = MessageBox(owner, u"Delete \"x\"?", u"Vesperon", test.type);
    EXPECT_EQ(answer, test.expected);
    EXPECT_EQ(LastTraceLine(), "messagebox \"Delete \\\"x\\\"?\" \"Vesperon\" " + std::to_string(test.type) + " " +
                                   std::to_string(test.expected));
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner is active again";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxes, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ppc::testing
