/*
 * Prepares a device folder for a run of the helper, runs it, and reads back what it left: stored
 * items, registry keys, trace lines and title pixels. A test seeds the store first, then runs a
 * command, then compares the outcome with pictures drawn by the device's own code. The registry
 * functions and TitleStrip work inside the test process and share its one device root, which stays
 * where the last of them put it, so they set it again before they touch the device.
 * ReferenceScreen sets it in a second program instead.
 */
#include "helper_device.h"

#include <gtest/gtest.h>

#include <map>

#include "com/automation_date.h"
#include "display/display.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "screen_positions.h"
#include "pimstore.h"
#include "windows.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

namespace {

constexpr int TitleStripWidth = 170;  // the title's part of the navigation bar; the clock or "ok" follows

// A contact's text goes into its last name, the other kinds' into the subject. The remaining
// fields keep the record's defaults until the caller fills them in.
ItemRecord Item(ItemKind kind, const std::u16string& text) {
    ItemRecord record;
    record.kind = kind;
    record.Text(kind == ItemKind::Contact ? TextField::LastName : TextField::Subject) = text;
    return record;
}

// A device of the test process's own, for drawing references in-process.
void UseDrawingDevice() {
    // Made once per process; the process id in the name keeps test programs that run side by side
    // out of each other's folder.
    static const std::filesystem::path root = [] {
        auto folder = std::filesystem::temp_directory_path() / ("ppc-helper-titles-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
    // Done on every call, not only the first: the registry functions below leave the root at a
    // test's device folder.
    kernel::SetDeviceRoot(root);
    windows::ResetDeviceForTests();
}

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

SeededItems SeedStore(const DeviceFolder& device) {
    std::filesystem::create_directories(device.root);
    pimstore::OpenedStore opened = pimstore::Store::Open(device.root / "pim.vol");
    EXPECT_TRUE(opened.store) << opened.error;
    const std::shared_ptr<pimstore::Store> store = opened.store;
    // EXPECT_TRUE reports the failure but does not stop, so the null store is caught here; the
    // caller then gets oids that are all 0.
    if (!store) return {};
    // Oids of three digits, as on a device in use (and commands of 10 characters at least).
    EXPECT_EQ(store->SetNextOid(101), S_OK);
    ItemRecord contact = Item(ItemKind::Contact, u"Adams");
    contact.Text(TextField::FirstName) = u"Zoe";
    contact.Text(TextField::CompanyName) = u"Contoso";
    ItemRecord task = Item(ItemKind::Task, u"Pay the rent");
    task.due = com::AutomationDate(2026, 12, 31);
    ItemRecord single = Item(ItemKind::Appointment, u"Dentist");
    single.start = com::AutomationDate(2026, 12, 18, 10, 0);
    single.end = com::AutomationDate(2026, 12, 18, 10, 30);
    ItemRecord weekly = Item(ItemKind::Appointment, u"Stand-up");
    weekly.start = com::AutomationDate(2026, 12, 17, 9, 15);
    weekly.end = com::AutomationDate(2026, 12, 17, 9, 30);
    pimstore::Recurrence pattern;
    pattern.type = pimstore::RecurrenceType::Weekly;
    pattern.dayOfWeekMask = olThursday;
    // 17 December 2026 is a Thursday, so the first appointment matches the day mask; ten weekly
    // ones end on 18 February 2027.
    pattern.patternStart = *weekly.start;
    pattern.occurrences = 10;
    weekly.recurrence = pattern;
    std::vector<ItemRecord> items{contact, task, single, weekly};
    EXPECT_EQ(store->SaveAll(items), S_OK);
    // Read from the vector, because its copies went to SaveAll and not the locals above. The order
    // must match the fields of SeededItems: contact, task, single, weekly.
    return {items[0].oid, items[1].oid, items[2].oid, items[3].oid};
}

// Rebuilds the device path below the root with the host's own separators: "\Windows\Notes.exe"
// becomes Windows, then Notes.exe. The path must start with a backslash, since its first character
// is dropped unseen; an empty one makes substr throw.
void InstallOnDevice(const DeviceFolder& device, const std::string& hostFile, const std::string& devicePath) {
    std::filesystem::path target = device.root;
    std::string part;
    // The backslash added at the end closes the last part, which would otherwise never reach the
    // target.
    for (char character : devicePath.substr(1) + "\\") {
        if (character != '\\') {
            part += character;
            continue;
        }
        target /= part;
        part.clear();
    }
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(hostFile, target, std::filesystem::copy_options::overwrite_existing);
}

void InstallLanguageLibrary(const DeviceFolder& device, const std::string& devicePath) {
    InstallOnDevice(device, LANGUAGE_LIBRARY_FILE, devicePath);
}

void StoreRegistryString(const DeviceFolder& device, const std::u16string& key, const std::u16string& name,
                         const std::u16string& value) {
    kernel::SetDeviceRoot(device.root);
    HKEY opened = nullptr;
    DWORD disposition = 0;
    // ASSERT_EQ returns from this function alone, so after a failure the calling test still goes
    // on, with the value not stored.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &opened, &disposition),
              ERROR_SUCCESS);
    // The size is in bytes and counts the closing zero: a value of 2 characters is stored as (2 +
    // 1) * 2 = 6 bytes.
    EXPECT_EQ(RegSetValueEx(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD((value.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

bool RegistryKeyExists(const DeviceFolder& device, const std::u16string& key) {
    kernel::SetDeviceRoot(device.root);
    HKEY opened = nullptr;
    // Opens and never creates, so asking leaves the registry as it was. Any failure to open counts
    // as a missing key.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

std::optional<ItemRecord> StoredItem(const DeviceFolder& device, uint32_t oid) {
    auto store = pimstore::Store::Open(device.root / "pim.vol").store;
    ItemRecord record;
    // A store that does not open and an oid that does not read give the same empty answer.
    if (!store || store->Read(oid, record) != S_OK) return std::nullopt;
    return record;
}

// Tries each oid below the store's next one and skips those that do not read, so gaps do no harm.
// The items come in rising oid order, which callers use to find the newest at the back. A store
// that fails to open gives an empty list.
std::vector<ItemRecord> StoredItems(const DeviceFolder& device) {
    std::vector<ItemRecord> items;
    auto store = pimstore::Store::Open(device.root / "pim.vol").store;
    uint64_t next = 0;
    if (!store || FAILED(store->NextOid(next))) return items;
    for (uint64_t oid = 1; oid < next; ++oid) {
        ItemRecord record;
        if (store->Read(uint32_t(oid), record) == S_OK) items.push_back(record);
    }
    return items;
}

// Turns the date into whole days, then adds hours and minutes unchecked: 1 January 1900 is day 2,
// so 00:30 on it is 2 * 1440 + 30 = 2910. The cast cuts toward zero, so adding 0.5 rounds to the
// nearest day for day numbers from 0 on.
int64_t Minutes(int year, int month, int day, int hour, int minute) {
    // Whole days and minutes are exact in a double, so rounding is exact too.
    return int64_t(com::AutomationDate(year, month, day) + 0.5) * 1440 + hour * 60 + minute;
}

// Dividing by 1440 instead could differ in the last bit, and the tests compare these values bit by
// bit.
double DayValue(int64_t minutes) { return double(minutes) * 0x1.6C16C16C16C17p-11; }

ProgramRun RunHelper(const DeviceFolder& device, const std::string& command, const std::string& script) {
    return RunProgram(TESSALY_PATH, {command}, device.Environment(script));
}

// Puts a backslash before each quote and backslash, so \Temp\n1 becomes "\\Temp\\n1", quotes
// included.
std::string TraceQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char character : text) {
        if (character == '"' || character == '\\') quoted += '\\';
        quoted += character;
    }
    return quoted + "\"";
}

std::vector<std::string> TraceLines(const DeviceFolder& device, const std::vector<std::string>& starts) {
    std::vector<std::string> lines;
    for (const std::string& line : device.TraceLines())
        for (const std::string& start : starts)
            if (line.rfind(start, 0) == 0) {
                lines.push_back(line);
                // A line that matches two of the starts is still taken once.
                break;
            }
    return lines;
}

// Copies the top left corner only, leaving out the clock, so that pictures taken at different
// times can be equal.
gdi::Surface TitleStripOf(const gdi::Surface& screen) {
    gdi::Surface strip(TitleStripWidth, screen::NavigationBarHeight);
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) strip.pixels[size_t(y * strip.width + x)] = screen.At(x, y);
    return strip;
}

gdi::Surface TitleStrip(const std::u16string& title) {
    static std::map<std::u16string, gdi::Surface> made;
    // A title drawn before is answered without touching the device or its root.
    if (auto found = made.find(title); found != made.end()) return found->second;
    UseDrawingDevice();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = PlainProcedure;
    windowClass.lpszClassName = u"TitleReference";
    RegisterClass(&windowClass);
    // The window lies wholly outside the screen, one pixel at -10, -10, so it adds nothing but its
    // title. It must still exist when the screen is composed below.
    HWND window = CreateWindowEx(0, u"TitleReference", title.c_str(), WS_VISIBLE, -10, -10, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
    gdi::Surface strip = TitleStripOf(windows::ComposeScreen());
    DestroyWindow(window);
    windows::ResetDeviceForTests();
    made.emplace(title, strip);
    return strip;
}

bool SameSurface(const gdi::Surface& left, const gdi::Surface& right) {
    // The sizes are compared too, because 2 by 3 and 3 by 2 surfaces hold equally many pixels.
    return left.width == right.width && left.height == right.height && left.pixels == right.pixels;
}

void ExpectTitle(const gdi::Surface& screen, const std::u16string& title, const std::string& label) {
    const gdi::Surface strip = TitleStripOf(screen);
    // Checked apart from the title itself, so a failure tells whether the helper's own window was
    // left in front or some other title was.
    EXPECT_FALSE(SameSurface(strip, TitleStrip(u"Lanterra PIM Helper"))) << label << ": the helper's window is shown";
    EXPECT_TRUE(SameSurface(strip, TitleStrip(title))) << label << ": the navigation bar does not say \""
                                                       << kernel::ToUtf8(title) << "\"";
}

gdi::Surface ReferenceScreen(const DeviceFolder& device, uint32_t oid, std::optional<double> occurrence,
                             ItemScreen kind) {
    // Numbers the pictures, so several references made in one device folder do not overwrite each
    // other.
    static int counter = 0;
    const std::string name = "reference-" + std::to_string(counter++) + ".png";
    const std::filesystem::path shot = device.Path(name);
    StartedProgram reference([&] {
        kernel::SetDeviceRoot(device.root);
        // The script is set before the dialog opens: it takes the picture, then presses the button
        // that ends the dialog. The editor is left by "cancel", since its "ok" would save the item
        // being looked at.
        windows::ResetDeviceForTests(scripts::ParseScript("snap " + shot.string() + "\nbutton " +
                                                          (kind == ItemScreen::Viewer ? "ok" : "cancel") + "\n")
                                         .commands);
        CoInitializeEx(nullptr, 0);
        IPOutlookApp* application = nullptr;
        // Each step that can fail ends the program with its own code, 1 to 4, which the check
        // after Wait reports.
        if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                    reinterpret_cast<void**>(&application))) ||
            FAILED(application->Logon(0)))
            return 1;
        IDispatch* item = nullptr;
        if (FAILED(application->GetItemFromOid(long(oid), &item)) || !item) return 2;
        IUnknown* shown = item;
        IAppointment* appointment = nullptr;
        IRecurrencePattern* pattern = nullptr;
        IAppointment* found = nullptr;
        // With a date, the item is asked for its pattern and the pattern for that one occurrence,
        // which is then shown in place of the series.
        if (occurrence) {
            if (FAILED(item->QueryInterface(IID_IAppointment, reinterpret_cast<void**>(&appointment))) ||
                FAILED(appointment->GetRecurrencePattern(&pattern)) ||
                FAILED(pattern->GetOccurrence(*occurrence, &found)) || !found)
                return 3;
            shown = found;
        }
        IItem* itemInterface = nullptr;
        if (FAILED(shown->QueryInterface(IID_IItem, reinterpret_cast<void**>(&itemInterface)))) return 4;
        if (kind == ItemScreen::Viewer)
            itemInterface->Display();
        else
            itemInterface->Edit(nullptr);
        return 0;
    });
    // Waiting comes first, as the picture is complete only once the program has ended.
    EXPECT_EQ(reference.Wait(), 0) << "the reference screen of " << oid;
    return ReadScreenshot(shot);
}

}  // namespace ppc::testing
