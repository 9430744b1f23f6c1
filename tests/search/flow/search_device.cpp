/*
 * Prepares a search on a test device and reads back what came of it. Item records are built in
 * memory and saved into the device's pim.vol, which has to happen before the program starts;
 * script text for taps and typing then goes to RunAndRead, which runs vesperon and returns the
 * shots. List positions are relative to the results list and are shifted by ListX and ListY, for
 * taps and for pixel reads alike.
 */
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

// The first tap gives the query box the focus, so it has to come before the typing.
std::string QueryBoxAndSearch(const std::string& typing) { return Tap(screen::QueryBox) + typing + Tap(screen::SearchButton); }
}  // namespace

std::string TapList(int x, int y) { return Tap(ListX + x, ListY + y); }

// Goes byte by byte, one key tap each, so a letter that takes two bytes in UTF-8 would be split;
// SearchByTyping takes such text.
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
    // Dates count in days, so 1/24 is one hour: 09:00 to 10:00.
    record.end = December17 + 1.0 / 24;
    return record;
}

ItemRecord TaskAbout(const std::u16string& subject) {
    ItemRecord record;
    record.kind = ItemKind::Task;
    record.Text(TextField::Subject) = subject;
    return record;
}

// A failed ASSERT leaves just this function; the caller runs on unless it checks HasFailure.
void WriteStore(const DeviceFolder& device, std::vector<ItemRecord>& items, uint64_t firstOid) {
    std::filesystem::create_directories(device.root);
    pimstore::OpenedStore opened = pimstore::Store::Open(device.root / "pim.vol");
    ASSERT_TRUE(opened.store) << opened.error;
    const std::shared_ptr<pimstore::Store>& store = opened.store;
    // Zero leaves the numbering to the store.
    if (firstOid) {
        ASSERT_EQ(store->SetNextOid(firstOid), S_OK);
    }
    ASSERT_EQ(store->SaveAll(items), S_OK);
}

void DeleteItem(const DeviceFolder& device, uint32_t oid) {
    auto store = pimstore::Store::Open(device.root / "pim.vol").store;
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Delete(oid), S_OK);
}

std::vector<gdi::Surface> RunAndRead(const DeviceFolder& device, const std::string& script,
                                     const std::vector<std::string>& shots) {
    return testing::RunAndRead(VESPERON_PATH, device, script, shots);
}

uint32_t ListPixel(const gdi::Surface& screen, int x, int y) { return screen.At(ListX + x, ListY + y); }

void KeepOnFailure(const DeviceFolder& device, const std::string& name) {
    // The stem drops folder and extension: "results" is kept as "search-results".
    testing::KeepOnFailure(device.Path(name), "search-" + std::filesystem::path(name).stem().string());
}

Picture ReadPicture(const std::string& file) { return ReadBitmapFile(std::string(VESPERON_PICTURES) + "/" + file); }

std::vector<std::string> Displays(const DeviceFolder& device) {
    std::vector<std::string> lines;
    for (const std::string& line : device.TraceLines())
        if (line.rfind("poom display", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace ppc::testing
