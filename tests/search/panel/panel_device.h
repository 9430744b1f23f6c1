// A fresh headless device for each test of the search panel's pieces, with
// vesperon's resources as the program's and a plain main window to hold the
// panel.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "windows.h"

namespace ppc::testing {

struct StoredValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

class PanelDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Pump();

    // The options' registry values, read and written behind the program's back.
    static void Store(const char16_t* name, DWORD type, std::vector<BYTE> data);
    static void StoreNumber(const char16_t* name, DWORD number);
    static std::optional<StoredValue> Stored(const char16_t* name);

    std::filesystem::path root;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
};

// Colours as the drawing layer keeps them (COLORREF order).
std::vector<COLORREF> Pixels(HDC context, int x, int y, int width, int height);
std::vector<COLORREF> PicturePixels(HINSTANCE instance, int id);

}  // namespace ppc::testing
