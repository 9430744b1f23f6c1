// The in-process fixture: a fresh device for each test.
#include "device_test.h"

#include <unistd.h>

#include <vector>

#include "kernel/device_root.h"
#include "windows.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {

void DeviceTest::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& character : name)
        if (character == '/') character = '-';  // parameterised tests
    root = std::filesystem::temp_directory_path() / ("ppc-test-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    kernel::SetDeviceRoot(root);
    windows::ResetDeviceForTests();
}

void DeviceTest::TearDown() {
    // Windows left by a test are not the next test's business.
    for (HWND window : windows::TopLevelWindows()) DestroyWindow(window);
    windows::ResetDeviceForTests();
    // A failed test leaves its device for a look.
    if (!HasFailure()) std::filesystem::remove_all(root);
}

void DeviceTest::Pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) break;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

}  // namespace ppc::testing
