#include "search_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pimstore/store.h"

namespace ppc::testing {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

namespace {
// 17 December 2026, 09:00, as an automation date.
constexpr double December17 = 46373.375;
// The input panel's top row on the screen and its rows of keys.
constexpr int KeyboardTop = 214;
struct KeyRow {
    int top, left;
    const char* characters;
};
constexpr KeyRow KeyRows[] = {{0, 0, "1234567890"}, {16, 0, "qwertyuiop.,"}, {32, 10, "asdfghjkl"}, {48, 20, "zxcvbnm@-/"}};

std::string TapKey(char character) {
    if (character == ' ') return Tap(120, KeyboardTop + 72);
    for (const KeyRow& row : KeyRows)
        for (int index = 0; row.characters[index]; ++index)
            if (row.characters[index] == character) return Tap(row.left + index * 20 + 10, KeyboardTop + row.top + 8);
    ADD_FAILURE() << "no key for '" << character << "'";
    return {};
}

std::string QueryBoxAndSearch(const std::string& typing) {
    return Tap(2 + 120, 54 + 15) + typing + Tap(2 + 202, 54 + 15);
}
}  // namespace

std::string Tap(int screenX, int screenY) { return "tap " + std::to_string(screenX) + " " + std::to_string(screenY) + "\n"; }
std::string TapList(int x, int y) { return Tap(ListX + x, ListY + y); }

std::string SearchByKeys(const std::string& query) {
    std::string keys;
    for (char character : query) keys += TapKey(character);
    return QueryBoxAndSearch(keys);
}

std::string SearchByTyping(const std::string& query) { return QueryBoxAndSearch("type " + query + "\n"); }

ItemRecord ContactNamed(const std::u16string& first, const std::u16string& last) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    record.Text(TextField::FirstName) = first;
    record.Text(TextField::LastName) = last;
    return record;
}

ItemRecord AppointmentAbout(const std::u16string& subject) {
    ItemRecord record;
    record.kind = ItemKind::Appointment;
    record.Text(TextField::Subject) = subject;
    record.start = December17;
    record.end = December17 + 1.0 / 24;
    return record;
}

ItemRecord TaskAbout(const std::u16string& subject) {
    ItemRecord record;
    record.kind = ItemKind::Task;
    record.Text(TextField::Subject) = subject;
    return record;
}

void WriteStore(const DeviceFolder& device, std::vector<ItemRecord>& items, uint64_t firstOid) {
    std::filesystem::create_directories(device.root);
    std::string error;
    auto store = pimstore::Store::Open(device.root / "pim.vol", &error);
    ASSERT_TRUE(store) << error;
    if (firstOid) {
        ASSERT_EQ(store->SetNextOid(firstOid, &error), S_OK) << error;
    }
    ASSERT_EQ(store->SaveAll(items), S_OK);
}

void DeleteItem(const DeviceFolder& device, uint32_t oid) {
    auto store = pimstore::Store::Open(device.root / "pim.vol");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Delete(oid), S_OK);
}

std::string Shot(const DeviceFolder& device, const std::string& name) { return "snap " + device.Path(name).string() + "\n"; }

std::vector<gdi::Surface> RunAndRead(const DeviceFolder& device, const std::string& script,
                                     const std::vector<std::string>& shots) {
    ProgramRun run = RunProgram(VESPERON_PATH, device.Environment(script));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<gdi::Surface> screens;
    for (const std::string& name : shots) {
        std::string error;
        auto image = display::ReadPng(device.Path(name).string(), &error);
        EXPECT_TRUE(image) << name << ": " << error;
        screens.push_back(image ? *image : gdi::Surface(240, 320));
    }
    return screens;
}

uint32_t ListPixel(const gdi::Surface& screen, int x, int y) { return screen.At(ListX + x, ListY + y); }

void KeepOnFailure(const DeviceFolder& device, const std::string& name) {
    if (!::testing::Test::HasFailure() || !std::filesystem::exists(device.Path(name))) return;
    std::filesystem::path kept = std::filesystem::current_path() / ("actual-search-" + name);
    std::filesystem::copy_file(device.Path(name), kept, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "the actual screen is kept in " << kept;
}

Picture ReadPicture(const std::string& file) {
    std::ifstream stream(std::string(VESPERON_PICTURES) + "/" + file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    Picture picture;
    EXPECT_GT(bytes.size(), 54u) << file;
    if (bytes.size() <= 54) return picture;
    auto dword = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(bytes[28], 24) << file;
    picture.width = int(dword(18));
    int32_t height = int32_t(dword(22));
    picture.height = height < 0 ? -height : height;
    const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    const uint32_t offset = dword(10);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            size_t row = height > 0 ? size_t(picture.height - 1 - y) : size_t(y);
            size_t at = offset + row * stride + size_t(x) * 3;
            picture.pixels.push_back(at + 2 < bytes.size() ? Colour(bytes[at + 2], bytes[at + 1], bytes[at]) : 0);
        }
    return picture;
}

std::vector<std::string> Displays(const DeviceFolder& device) {
    std::vector<std::string> lines;
    for (const std::string& line : device.TraceLines())
        if (line.rfind("poom display", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace ppc::testing
