// The registry's files stay in the device folder: links planted there by
// another user lead nowhere, and the files keep their owner's privacy.
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/device_root.h"
#include "other_user.h"
#include "registry_fixture.h"

namespace {

using ppc::testing::Bytes;

// The permission bits alone, with the file type masked off. lstat looks at a link itself and not
// at its target; if it fails, the zeroed status gives mode 0.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Device and Victim are siblings under root, so following a link out of the device folder shows up
// as a read of, or a change to, Victim.
class RegistryLinksTest : public ppc::testing::RegistryFixture {
protected:
    // Root gets 0711, so another user can pass through it but not list it. The device folder gets
    // 0777, so that user can create links there, and the victim gets 0600, so only its owner may
    // read or write it.
    void SetUp() override {
        RegistryFixture::SetUp();
        // A device folder that another user may write to, as a shared one is.
        ::chmod(root.c_str(), 0711);
        ppc::kernel::SetDeviceRoot(Device());
        ::chmod(Device().c_str(), 0777);
        WriteFileBytes(Victim(), "precious");
        ::chmod(Victim().c_str(), 0600);
    }

    std::filesystem::path Device() const { return root / "device"; }
    std::filesystem::path Registry() const { return Device() / "registry.reg"; }
    // The user's private file outside the device, where the links lead.
    std::filesystem::path Victim() const { return root / "private"; }

    // Plants links in the device folder as another user would, or as this
    // user where the test cannot act as another.
    void Plant(const std::vector<std::pair<std::string, std::filesystem::path>>& links) {
        // The first of each pair is the link's name in the device folder, the second is where it
        // points.
        const auto plant = [&] {
            std::error_code error;
            for (const auto& [name, target] : links) std::filesystem::create_symlink(target, Device() / name, error);
            return !error;
        };
        if (ppc::testing::CanActAsAnotherUser()) {
            ASSERT_TRUE(ppc::testing::AsAnotherUser(plant));
        } else {
            ASSERT_TRUE(plant());
        }
    }

    // Makes one registry change and returns its first error, so a test can expect failure as well
    // as success. The key is closed even when setting the value failed.
    LONG SetNumber(DWORD number) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Links", 0, nullptr, 0, 0, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS) return result;
        result = RegSetValueEx(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
        RegCloseKey(key);
        return result;
    }
};

TEST_F(RegistryLinksTest, PlantedSideFilesLeadNowhere) {
    // Three names a writer might use for a side file while it replaces the registry. Writing
    // through one of them would overwrite the victim.
    Plant({{"registry.reg.tmp", Victim()}, {"registry.reg.new", Victim()}, {"registry.reg~", Victim()}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SetNumber(7), ERROR_SUCCESS);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFileBytes(Victim()), "precious");
    // Renaming a planted link into place would leave the registry itself as a link.
    EXPECT_FALSE(std::filesystem::is_symlink(Registry()));
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Links");
    EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{7, 0, 0, 0}));
    RegCloseKey(key);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(Device())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry.reg" || name == "registry.lock" || entry.is_symlink()) << name;
    }
}

TEST_F(RegistryLinksTest, APlantedLockCreatesNothingAndTheChangeFailsAloud) {
    // The target does not exist, so opening the lock through the link with creation allowed would
    // make it.
    const auto target = root / "created-by-lock";
    Plant({{"registry.lock", target}});
    ::testing::internal::CaptureStderr();
    EXPECT_NE(SetNumber(7), ERROR_SUCCESS);
    EXPECT_NE(SetNumber(8), ERROR_SUCCESS);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(Registry()));
    // Once, though both changes failed for it.
    const std::string expected = "the registry change is not saved: the lock file \"" + (Device() / "registry.lock").string() +
                                 "\" is a symbolic link; it is not followed\n";
    EXPECT_NE(warnings.find(expected), std::string::npos) << warnings;
    // The first and the last occurrence are at the same position, so the warning appears exactly
    // once.
    EXPECT_EQ(warnings.find(expected), warnings.rfind(expected)) << warnings;
}

TEST_F(RegistryLinksTest, ALinkedRegistryIsNeitherReadNorCopied) {
    // This text is no registry file. If the link were followed, the content would count as damaged
    // and might be copied aside under an "unreadable" name, which the loop at the end looks for.
    WriteFileBytes(Victim(), "secret, and no registry at all");
    Plant({{"registry.reg", Victim()}});
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // The linked file counts as no registry, so even the Software key is not found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(SetNumber(7), ERROR_SUCCESS);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("\"" + Registry().string() + "\" is a symbolic link; it is not followed"), std::string::npos)
        << warnings;
    EXPECT_EQ(ReadFileBytes(Victim()), "secret, and no registry at all");
    // The failed change must not have replaced the link with a real file either.
    EXPECT_TRUE(std::filesystem::is_symlink(Registry()));
    for (const auto& entry : std::filesystem::directory_iterator(Device())) {
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    }
}

TEST_F(RegistryLinksTest, APlantedCopyAsideNameIsPassedOverAndTheCopyIsPrivate) {
    // The header line is valid and the line after it is not, so the file is there but cannot be
    // parsed.
    const std::string damaged = "Windows Registry Editor Version 5.00\r\n\r\ngarbage\r\n";
    WriteFileBytes(Registry(), damaged);
    Plant({{"registry.reg.unreadable", Victim()}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SetNumber(7), ERROR_SUCCESS);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(Victim()), "precious");
    // The first name for the copy is taken by the link, so the copy goes to the next one, ending
    // in .2, with the damaged bytes unchanged.
    const auto aside = Device() / "registry.reg.unreadable.2";
    EXPECT_EQ(ReadFileBytes(aside), damaged);
    EXPECT_EQ(ModeOf(aside), 0600u);
}

TEST_F(RegistryLinksTest, TheRegistryKeepsItsMode) {
    for (const mode_t mode : {0600u, 0640u, 0644u}) {
        ASSERT_EQ(SetNumber(1), ERROR_SUCCESS);
        ::chmod(Registry().c_str(), mode);
        // The mode doubles as the new value: 0600 is 384, 0640 is 416 and 0644 is 420. All differ
        // from the 1 stored before, so the file has a real change to save.
        ASSERT_EQ(SetNumber(mode), ERROR_SUCCESS);
        EXPECT_EQ(ModeOf(Registry()), mode) << std::oct << mode;
    }
}

TEST_F(RegistryLinksTest, ANewRegistryFollowsTheCreationMask) {
    const mode_t previous = ::umask(077);
    // The mask belongs to the whole process, so it is put back before any assertion can leave the
    // test. A mask of 077 clears the group and other bits: a file requested with 0666 ends up as
    // 0600.
    const LONG result = SetNumber(1);
    ::umask(previous);
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(Registry()), 0600u);
}

}  // namespace
