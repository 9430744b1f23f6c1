// Device paths map into the root, match existing names without regard to
// case, and never lead out of the root.
#include <gtest/gtest.h>

#include <fstream>

#include "kernel/device_path.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "temporary_folder.h"

namespace {

using ppc::kernel::MapDevicePath;

// Each test gets a root with one file in mixed case, to be matched in other spellings, and a
// folder "outside" beside the root for links to escape to.
class DevicePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path() / "root";
        ppc::kernel::SetDeviceRoot(root_);
        std::filesystem::create_directories(root_ / "Windows");
        std::ofstream(root_ / "Windows" / "Notes.exe") << "x";
        std::filesystem::create_directories(folder_.path() / "outside");
    }

    ppc::testing::TemporaryFolder folder_;
    std::filesystem::path root_;
};

TEST_F(DevicePathTest, RefusesPathsThatLeaveTheRoot) {
    std::filesystem::create_directory_symlink(folder_.path() / "outside", root_ / "escape");
    // Counted from root/Windows, the two steps up lead to the folder that holds the root. The
    // target doesn't exist, so a link that leads out must be refused even when it dangles.
    std::filesystem::create_symlink("../../outside/file", root_ / "Windows" / "relative-escape");
    // The length keeps the NUL and the b in the string; without it the text would end at "\a", a
    // path with nothing to refuse.
    const std::u16string withNul(u"\\a\0b", 4);
    // "\Windows\.." would end at the root itself and is refused all the same. "\ESCAPE" checks
    // that a link is also found when its name matches only without regard to case.
    const std::u16string_view refused[] = {
        u"..\\..\\etc\\passwd", u"\\..\\x", u"\\a\\..\\..\\x", u"\\Windows\\..", u"C:\\x", u"\\dir\\c:x",
        u"/../x",  withNul, u"\\escape\\file", u"\\ESCAPE", u"\\Windows\\relative-escape",
    };
    for (const auto path : refused) {
        EXPECT_FALSE(MapDevicePath(path).has_value()) << ppc::kernel::ToUtf8(path);
    }
}

TEST_F(DevicePathTest, SymbolicLinkWithinTheRootIsFollowed) {
    std::filesystem::create_directory_symlink(root_ / "Windows", root_ / "alias");
    // The result keeps the link's own name, "alias", and takes the file's name in its stored case.
    EXPECT_EQ(MapDevicePath(u"\\alias\\notes.exe"), root_ / "alias" / "Notes.exe");
}

TEST_F(DevicePathTest, MapsComponentsIntoTheRoot) {
    // Stored spelling wins where a name exists; a name that doesn't, such as "New File.txt", keeps
    // the case it was given and still maps.
    const struct {
        std::u16string_view device;
        std::filesystem::path host;
    } cases[] = {
        {u"\\windows\\NOTES.EXE", "Windows/Notes.exe"},       // existing names, any case
        {u"/WINDOWS/notes.exe", "Windows/Notes.exe"},         // forward slashes
        {u"\\\\Windows\\\\.\\Notes.exe", "Windows/Notes.exe"},  // empty and "." folded
        {u"\\windows\\New File.txt", "Windows/New File.txt"},  // new names as given
        {u"\\pim.vol", "pim.vol"},
        {u"\\Caf\u00C9\\x", "Caf\xC3\x89/x"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MapDevicePath(entry.device), root_ / entry.host) << ppc::kernel::ToUtf8(entry.device);
    }
    EXPECT_EQ(MapDevicePath(u"\\"), root_);
}

TEST_F(DevicePathTest, MatchesNonAsciiNamesWithoutRegardToCase) {
    std::filesystem::create_directories(root_ / "\xC3\xA9t\xC3\xA9");  // "été"
    // The capital letters find the folder stored in small ones, so case is folded beyond ASCII;
    // "x" is new and is added as given.
    EXPECT_EQ(MapDevicePath(u"\\\u00C9T\u00C9\\x"), root_ / "\xC3\xA9t\xC3\xA9" / "x");
}

}  // namespace
