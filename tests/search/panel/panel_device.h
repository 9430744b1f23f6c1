// A fresh headless device for each test of the search panel's pieces, with
// vesperon's resources as the program's and a plain main window to hold the
// panel.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device_test.h"
#include "windows.h"

namespace ppc::testing {

struct StoredValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

class PanelDevice : public DeviceTest {
protected:
    void SetUp() override;

    // The options' registry values, read and written behind the program's back.
    static void Store(const char16_t* name, DWORD type, std::vector<BYTE> data);
    static void StoreNumber(const char16_t* name, DWORD number);
    static std::optional<StoredValue> Stored(const char16_t* name);

    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
};

// Colours as the drawing layer keeps them (COLORREF order).
std::vector<COLORREF> Pixels(HDC context, int x, int y, int width, int height);
// The top left size x size pixels of a bitmap of the program's resources.
std::vector<COLORREF> PicturePixels(HINSTANCE instance, int id, int size = 19);

}  // namespace ppc::testing
