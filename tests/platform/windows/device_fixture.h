// The device fixture with windows of the recording class, whose procedure
// logs every message it receives.
#pragma once

#include "device_test.h"
#include "message_recorder.h"
#include "windows.h"

namespace ppc::testing {

class RecordingDeviceTest : public DeviceTest {
protected:
    void SetUp() override;
    HWND MakeTopLevel(const char* name, DWORD style = WS_VISIBLE);
    HWND MakeChild(const char* name, HWND parent, RECT area, DWORD style = WS_VISIBLE);
};

}  // namespace ppc::testing
