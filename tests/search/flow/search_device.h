// A device for whole-program searches: a store written before the start,
// screen places of the panel and the results list, taps on the input
// panel's keys, and the list's pictures read from their files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pimstore/item_record.h"
#include "program.h"
#include "screen_positions.h"
#include "screenshots.h"

namespace ppc::testing {

constexpr uint32_t ListGround = Colour(244, 244, 244);
constexpr uint32_t HeaderGround = Colour(180, 180, 180);
constexpr uint32_t TextColour = Colour(0, 60, 123);
constexpr uint32_t EvenBand = Colour(231, 239, 244);
constexpr uint32_t OddBand = Colour(199, 219, 254);

// The results window's client (0, 0) on the screen.
constexpr int ListX = screen::List.x, ListY = screen::List.y;
std::string TapList(int x, int y);
// Focuses the query box, types `query` with the input panel's keys (lower
// case letters, digits, blank) and taps the search button.
std::string SearchByKeys(const std::string& query);
// The same with the device's keyboard: any text.
std::string SearchByTyping(const std::string& query);

pimstore::ItemRecord ContactNamed(const std::u16string& first, const std::u16string& last);
pimstore::ItemRecord AppointmentAbout(const std::u16string& subject);
pimstore::ItemRecord TaskAbout(const std::u16string& subject);
// Writes the items into the device's store; each gets its oid, from
// `firstOid` on when it is given.
void WriteStore(const DeviceFolder& device, std::vector<pimstore::ItemRecord>& items, uint64_t firstOid = 0);
void DeleteItem(const DeviceFolder& device, uint32_t oid);

// Runs vesperon with the script; each name is a shot taken by the script.
std::vector<gdi::Surface> RunAndRead(const DeviceFolder& device, const std::string& script,
                                     const std::vector<std::string>& shots);
uint32_t ListPixel(const gdi::Surface& screen, int x, int y);
// Keeps the named shot beside the test binary when the test has failed.
void KeepOnFailure(const DeviceFolder& device, const std::string& name);
// A picture of vesperon's resources, from its file.
Picture ReadPicture(const std::string& file);
// The trace's "poom display" lines, in order.
std::vector<std::string> Displays(const DeviceFolder& device);

}  // namespace ppc::testing
