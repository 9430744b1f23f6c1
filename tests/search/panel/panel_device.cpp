/*
 * Gives panel tests a device with the program's resources, a bare main window and direct access to
 * the registry values under the options key. SetUp registers the resource module and creates the
 * window before a test body runs. Store and Stored work on raw bytes and types, so that tests can
 * set up and inspect values that the program itself would not write. The pixel helpers turn a
 * drawing context or a bitmap resource into lists that can be compared directly.
 */
#include "panel_device.h"

#include <unistd.h>

#include <span>

#include "resources/module.h"
#include "windows/device_state.h"
#include "windows/window.h"

extern "C" const unsigned char vesperon_panel_resources[];
extern "C" const unsigned long vesperon_panel_resources_size;

namespace ppc::testing {

namespace {
const char16_t* const OptionsKey = u"Software\\Brannik\\Vesperon";

// The static is initialised on the first call only, so the resources are registered once per
// process and later tests share the handle.
HINSTANCE VesperonModule() {
    static HINSTANCE module = resources::RegisterModule(
        std::span<const uint8_t>(vesperon_panel_resources, size_t(vesperon_panel_resources_size)), u"vesperon");
    return module;
}

LRESULT CALLBACK PlainMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// Creates the key when it is missing and opens it otherwise. The caller owns the handle and has to
// close it.
HKEY OpenOptionsKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, OptionsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}
}  // namespace

// The base class goes first, since the calls below work on the device it sets up. The result of
// RegisterClass is not looked at; a class that is unknown shows up as a null window in the
// assertion.
void PanelDevice::SetUp() {
    DeviceTest::SetUp();
    instance = VesperonModule();
    resources::SetProgramInstance(instance);
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = PlainMainProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = u"PanelTestMain";
    RegisterClass(&windowClass);
    mainWindow = CreateWindowEx(0, u"PanelTestMain", u"Panel test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(mainWindow, nullptr);
}

void PanelDevice::Store(const char16_t* name, DWORD type, std::vector<BYTE> data) {
    HKEY key = OpenOptionsKey();
    EXPECT_EQ(RegSetValueEx(key, name, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

void PanelDevice::StoreNumber(const char16_t* name, DWORD number) {
    // Splits the number low byte first: 0x12345678 is stored as 78 56 34 12.
    Store(name, REG_DWORD, {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)});
}

std::optional<StoredValue> PanelDevice::Stored(const char16_t* name) {
    HKEY key = OpenOptionsKey();
    StoredValue value;
    DWORD size = 0;
    // Without a buffer the query reports only type and size; the second call then fetches the
    // data. A missing value gives nullopt, whereas an empty one gives a value whose data has no
    // bytes.
    if (RegQueryValueEx(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return std::nullopt;
    }
    value.data.resize(size);
    EXPECT_EQ(RegQueryValueEx(key, name, nullptr, &value.type, value.data.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    return value;
}

// The result runs row by row, so the pixel at column c and row r of the area is entry r * width +
// c: with width 3, column 2 of row 1 is entry 5.
std::vector<COLORREF> Pixels(HDC context, int x, int y, int width, int height) {
    std::vector<COLORREF> pixels;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) pixels.push_back(GetPixel(context, column, row));
    return pixels;
}

std::vector<COLORREF> PicturePixels(HINSTANCE instance, int id, int size) {
    HBITMAP picture = LoadBitmap(instance, MAKEINTRESOURCE(id));
    EXPECT_NE(picture, nullptr) << "bitmap " << id;
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, picture);
    std::vector<COLORREF> pixels = Pixels(context, 0, 0, size, size);
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(context, previous);
    DeleteDC(context);
    DeleteObject(picture);
    return pixels;
}

}  // namespace ppc::testing
