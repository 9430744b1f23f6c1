// A fresh device for each test: its own root folder, a headless screen and
// an empty message queue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "display/display.h"
#include "message_recorder.h"
#include "windows.h"

namespace ppc::testing {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the message loop until nothing is left to do, as the idle program would.
    void Pump();
    HWND MakeTopLevel(const char* name, DWORD style = WS_VISIBLE);
    HWND MakeChild(const char* name, HWND parent, RECT area, DWORD style = WS_VISIBLE);
    std::filesystem::path root;
};

}  // namespace ppc::testing
