#include "device_fixture.h"

#include <unistd.h>

#include "kernel/device.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {

void DeviceTest::SetUp() {
    root = std::filesystem::temp_directory_path() / ("ppc-windows-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    kernel::SetDeviceRoot(root);
    windows::ResetDeviceForTests();
    RegisterRecordingClass();
    Log().clear();
}

void DeviceTest::TearDown() {
    // Windows left by a test are not the next test's business.
    std::vector<HWND> topLevel = windows::TopLevelWindows();
    for (HWND window : topLevel) DestroyWindow(window);
    windows::ResetDeviceForTests();
    std::filesystem::remove_all(root);
}

void DeviceTest::Pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) break;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

HWND DeviceTest::MakeTopLevel(const char* name, DWORD style) {
    return CreateWindowEx(0, RecordingClass, u"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          nullptr, nullptr, nullptr, const_cast<char*>(name));
}

HWND DeviceTest::MakeChild(const char* name, HWND parent, RECT area, DWORD style) {
    return CreateWindowEx(0, RecordingClass, u"", WS_CHILD | style, area.left, area.top, area.right - area.left,
                          area.bottom - area.top, parent, nullptr, nullptr, const_cast<char*>(name));
}

}  // namespace ppc::testing
