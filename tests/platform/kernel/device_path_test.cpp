// Device paths resolve in the root, match existing names without regard to
// case, and never lead out of the root nor through a link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "kernel/device_path.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "temporary_folder.h"

namespace {

// Where the path resolves to, as the host path its names spell, or nothing.
std::optional<std::filesystem::path> Resolved(std::u16string_view path) {
    const ppc::kernel::DeviceEntry entry = ppc::kernel::ResolveDevicePath(path);
    // The reason for a refusal is dropped here; tests that check it read the entry's error
    // themselves.
    if (!entry.Resolved()) return std::nullopt;
    return entry.shown;
}

// Gives each test a device root in its own temporary folder, with a real folder "outside" beside
// it for links to lead to. The mixed case of Windows and Notes.exe makes lookups in other cases
// meaningful, and the file's single "x" tells it from a file planted elsewhere.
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
    // From the Windows folder, two steps up leave the root, so this leads to the same outside
    // folder by a relative path.
    std::filesystem::create_symlink("../../outside/file", root_ / "Windows" / "relative-escape");
    // The length is given because the text would otherwise end at the NUL; the four characters are
    // backslash, a, NUL and b.
    const std::u16string withNul(u"\\a\0b", 4);
    // Stepping up is refused even where it would end inside: \Windows\.. is just the root, and
    // still does not resolve.
    const std::u16string_view refused[] = {
        u"..\\..\\etc\\passwd", u"\\..\\x", u"\\a\\..\\..\\x", u"\\Windows\\..", u"C:\\x", u"\\dir\\c:x",
        u"/../x",  withNul, u"\\escape\\file",
    };
    for (const auto path : refused) {
        EXPECT_FALSE(Resolved(path).has_value()) << ppc::kernel::ToUtf8(path);
    }
    // A link at the end is the entry itself, never what it points to.
    for (const std::u16string_view path : {u"\\ESCAPE", u"\\Windows\\relative-escape"}) {
        const ppc::kernel::DeviceEntry entry = ppc::kernel::ResolveDevicePath(path);
        ASSERT_TRUE(entry.Resolved()) << ppc::kernel::ToUtf8(path);
        EXPECT_FALSE(entry.Open(O_RDONLY).valid()) << ppc::kernel::ToUtf8(path);
        // ELOOP is what opening a link without following it reports, so this tells a refused link
        // from a missing file.
        EXPECT_EQ(errno, ELOOP) << ppc::kernel::ToUtf8(path);
        EXPECT_TRUE(ppc::kernel::LinkLeadsOutOfDevice(entry)) << ppc::kernel::ToUtf8(path);
    }
    // A missing last name still resolves, so that files can be created, but the folders before it
    // must exist.
    EXPECT_EQ(ppc::kernel::ResolveDevicePath(u"\\No folder\\x").error, ENOENT) << "a folder on the way is missing";
}

TEST_F(DevicePathTest, NoPathLeadsThroughALinkNotEvenOneThatStaysInside) {
    // Both links stay inside the root, so what is refused here is the link itself and not where it
    // leads.
    std::filesystem::create_directory_symlink(root_ / "Windows", root_ / "alias");
    std::filesystem::create_symlink("Notes.exe", root_ / "Windows" / "link.exe");
    const ppc::kernel::DeviceEntry through = ppc::kernel::ResolveDevicePath(u"\\alias\\notes.exe");
    EXPECT_FALSE(through.Resolved());
    EXPECT_EQ(through.error, ELOOP);
    // A link at the end is the entry itself: opened, it is refused; its status is the link's.
    const ppc::kernel::DeviceEntry last = ppc::kernel::ResolveDevicePath(u"\\Windows\\LINK.EXE");
    ASSERT_TRUE(last.Resolved());
    EXPECT_FALSE(last.Open(O_RDONLY).valid());
    EXPECT_EQ(errno, ELOOP);
    struct stat status {};
    ASSERT_TRUE(last.Status(status));
    // A status that followed the link would report the regular file Notes.exe.
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(DevicePathTest, TheEntryStaysInTheFolderThatWasResolvedWhateverIsRenamedAfter) {
    const ppc::kernel::DeviceEntry entry = ppc::kernel::ResolveDevicePath(u"\\windows\\notes.exe");
    ASSERT_TRUE(entry.Resolved());
    // After these steps the path \Windows\Notes.exe leads to the outside file. Opening by path
    // again would read "o", the first byte of "outside"; the entry must still reach the moved
    // folder and read "x".
    std::filesystem::rename(root_ / "Windows", root_ / "Moved");
    std::filesystem::create_directory_symlink(folder_.path() / "outside", root_ / "Windows");
    std::ofstream(folder_.path() / "outside" / "Notes.exe") << "outside";
    const ppc::kernel::Descriptor file = entry.Open(O_RDONLY);
    ASSERT_TRUE(file.valid());
    char byte = 0;
    EXPECT_EQ(read(file.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

TEST_F(DevicePathTest, MapsComponentsIntoTheRoot) {
    const struct {
        std::u16string_view device;
        std::filesystem::path host;
    } cases[] = {
        {u"\\windows\\NOTES.EXE", "Windows/Notes.exe"},       // existing names, any case
        {u"/WINDOWS/notes.exe", "Windows/Notes.exe"},         // forward slashes
        {u"\\\\Windows\\\\.\\Notes.exe", "Windows/Notes.exe"},  // empty and "." folded
        {u"\\windows\\New File.txt", "Windows/New File.txt"},  // new names as given
        {u"\\pim.vol", "pim.vol"},
        {u"\\Windows\\Caf\u00C9", "Windows/Caf\xC3\x89"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Resolved(entry.device), root_ / entry.host) << ppc::kernel::ToUtf8(entry.device);
    }
    // The root comes back without a trailing slash, which std::filesystem::path would count as a
    // different path.
    EXPECT_EQ(Resolved(u"\\"), root_);
}

TEST_F(DevicePathTest, MatchesNonAsciiNamesWithoutRegardToCase) {
    std::filesystem::create_directories(root_ / "\xC3\xA9t\xC3\xA9");  // "été"
    // The capital É is C3 89 in UTF-8 and the small one C3 A9, so folding ASCII letters alone
    // would not find this folder. The x does not exist and is taken as given.
    EXPECT_EQ(Resolved(u"\\\u00C9T\u00C9\\x"), root_ / "\xC3\xA9t\xC3\xA9" / "x");
}

}  // namespace
