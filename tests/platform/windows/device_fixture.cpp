// The device fixture with windows of the recording class.
#include "device_fixture.h"

namespace ppc::testing {

// Each test starts with the recording class registered and the log emptied, and both Make methods
// need that class to exist first.
void RecordingDeviceTest::SetUp() {
    DeviceTest::SetUp();
    RegisterRecordingClass();
    Log().clear();
}

HWND RecordingDeviceTest::MakeTopLevel(const char* name, DWORD style) {
    return CreateWindowEx(0, RecordingClass, u"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          nullptr, nullptr, nullptr, const_cast<char*>(name));
}

// The area's right and bottom are exclusive edges: {10, 20, 50, 35} makes a child 40 wide and 15
// high.
HWND RecordingDeviceTest::MakeChild(const char* name, HWND parent, RECT area, DWORD style) {
    return CreateWindowEx(0, RecordingClass, u"", WS_CHILD | style, area.left, area.top, area.right - area.left,
                          area.bottom - area.top, parent, nullptr, nullptr, const_cast<char*>(name));
}

}  // namespace ppc::testing
