// vesperon on a device whose store may not be written (its folder and file
// read-only), run as another user when the test runs as root, who may write
// anyway: a search shows the screen it shows on a writable store.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "other_user.h"
#include "search_device.h"

namespace ppc::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReadOnlyStore, VesperonSearchesItAsItSearchesAWritableOne) {
    DeviceFolder device;
    fs::create_directories(device.root);
    std::vector<pimstore::ItemRecord> items = {ContactNamed(u"Zoë", u"Adams"), AppointmentAbout(u"Zoo visit"),
                                               TaskAbout(u"Book the zoo")};
    WriteStore(device, items);
    const std::string script = SearchByTyping("zo");
    const fs::path writable = device.Path("writable.png"), readOnly = device.Path("read-only.png");
    const ProgramRun first = RunProgram(VESPERON_PATH, {}, device.Environment(script + Shot(device, "writable.png")));
    ASSERT_EQ(first.exitCode, 0) << first.errors;

    // The other user writes its trace and its screen beside the device, not in it.
    const fs::perms all = fs::perms::all;
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable = readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(device.root.parent_path(), all);
    fs::remove(device.trace);
    std::ofstream{device.trace};
    fs::permissions(device.trace, readable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    for (const fs::directory_entry& entry : fs::directory_iterator(device.root)) fs::permissions(entry.path(), readable);
    fs::permissions(device.root, enterable);
    const ProgramRun second =
        RunProgramAsAnotherUser(VESPERON_PATH, {}, device.Environment(script + Shot(device, "read-only.png")));
    fs::permissions(device.root, all);
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(second.errors.find("store"), std::string::npos) << second.errors;
    const std::vector<std::string> lines = device.TraceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "poom logon"), lines.end()) << "the search opened the store";
    const gdi::Surface expected = ReadScreenshot(writable), actual = ReadScreenshot(readOnly);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) differing += actual.At(x, y) != expected.At(x, y);
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from the search on the writable store";
    KeepOnFailure(device, "read-only.png");
}

}  // namespace
}  // namespace ppc::testing
