// The private runtime folder and the channel between programs: another local
// user can neither lead a program's files elsewhere nor speak to it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "kernel/device_root.h"
#include "kernel/process_channel.h"
#include "kernel/runtime_folder.h"
#include "other_user.h"
#include "probe.h"
#include "temporary_folder.h"
#include "program.h"

namespace {

using ppc::testing::AsAnotherUser;
using ppc::testing::kOtherUser;
using ppc::testing::RunProbe;

// The mode of the entry itself, links not followed, with the sticky and set-id bits kept. A path
// that cannot be read gives 0, which matches none of the modes expected here.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A folder like the shared temporary one (sticky, open to all), inside a
// test folder others may pass through.
struct SharedTemporaryFolder {
    // Modes are set with chmod after creation, because the umask would take bits away from a mode
    // given at creation. With 0711 others can pass through the outer folder to a name they know
    // but cannot list it.
    SharedTemporaryFolder() {
        ::chmod(folder.path().c_str(), 0711);
        std::filesystem::create_directory(shared);
        ::chmod(shared.c_str(), 01777);
    }
    // Must stay declared before the shared path, which is built from it.
    ppc::testing::TemporaryFolder folder;
    std::filesystem::path shared = folder.path() / "tmp";
};

// The name a program on the device `root` gives its runtime folder.
std::string RuntimeFolderName(const std::filesystem::path& root) {
    // This changes the root of the test process too, and has to come first because the hash is
    // taken from the current root.
    ppc::kernel::SetDeviceRoot(root);
    char name[64];
    // For user 1000 this gives "ppc-device-1000-" and sixteen hex digits. The longest result is 11
    // + 10 + 1 + 16 = 38 characters, well within the buffer.
    std::snprintf(name, sizeof name, "ppc-device-%u-%016llx", unsigned(::getuid()),
                  static_cast<unsigned long long>(ppc::kernel::DeviceRootHash()));
    return name;
}

// An accepted folder ends up with mode 0700 whatever it had: "new" is created and "readable" is
// narrowed from 0755. One that others may write to is refused instead of narrowed.
TEST(RuntimeFolderTest, OnlyAPrivateFolderOfTheUserIsAccepted) {
    ppc::testing::TemporaryFolder folder;
    const auto link = folder.path() / "link";
    std::filesystem::create_directory(folder.path() / "mine");
    // The link leads to a folder of the same user, so ownership cannot be what gets it refused.
    std::filesystem::create_directory_symlink(folder.path() / "mine", link);
    std::filesystem::create_directory(folder.path() / "open");
    ::chmod((folder.path() / "open").c_str(), 0777);
    std::filesystem::create_directory(folder.path() / "readable");
    ::chmod((folder.path() / "readable").c_str(), 0755);
    std::ofstream(folder.path() / "file") << "x";
    const struct {
        const char* name;
        const char* problem;  // empty: accepted
    } cases[] = {
        {"new", ""},
        {"readable", ""},
        {"open", "may be written by other users"},
        {"link", "is a link or a file, not a folder"},
        {"file", "is a link or a file, not a folder"},
    };
    for (const auto& entry : cases) {
        const auto checked = ppc::kernel::CheckPrivateFolder(folder.path() / entry.name);
        if (*entry.problem) {
            ASSERT_TRUE(checked) << entry.name;
            EXPECT_NE(checked->find(entry.problem), std::string::npos) << *checked;
            EXPECT_NE(checked->find((folder.path() / entry.name).string()), std::string::npos) << *checked;
        } else {
            // The message is streamed just on failure, when there is a problem to read; on success
            // nothing is dereferenced.
            EXPECT_FALSE(checked) << *checked;
            EXPECT_EQ(ModeOf(folder.path() / entry.name), 0700u) << entry.name;
        }
    }
}

// The folder's name follows from the user and the device root, so another user can create it
// first. The probe runs as root here, whom file permissions would not keep from writing through
// the planted links; the check on the folder's owner has to stop it.
TEST(RuntimeFolderTest, AFolderPreparedByAnotherUserStopsTheProgram) {
    if (!ppc::testing::CanActAsAnotherUser()) GTEST_SKIP() << "acting as another user needs root";
    SharedTemporaryFolder temporary;
    ppc::testing::TemporaryFolder root;
    const auto prepared = temporary.shared / RuntimeFolderName(root.path());
    // Root's own file, which the planted links lead to.
    const auto victim = temporary.folder.path() / "victim";
    std::ofstream(victim) << "precious";
    ASSERT_TRUE(AsAnotherUser([&] {
        std::error_code error;
        std::filesystem::create_directory(prepared, error);
        ::chmod(prepared.c_str(), 0777);
        // Links wait at the list's own name and at two names close to it, so a plain write to one
        // of them would end in the victim.
        for (const char* name : {"list", "list.new", ".list.new"})
            std::filesystem::create_symlink(victim, prepared / name, error);
        return !error;
    }));
    // The probe must get the same root the name was made from, or it would look for a different
    // folder and miss the prepared one.
    const auto result = RunProbe({"runtime-write", "list", "overwritten"},
                                 {{"PPC_ROOT", root.path().string()}, {"XDG_RUNTIME_DIR", temporary.shared.string()}});
    // The probe returns 2 for arguments it does not understand, so 1 shows that the write itself
    // was tried and refused.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("\"" + prepared.string() + "\" belongs to another user (uid " +
                                 std::to_string(kOtherUser) + ")"),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << result.errors;
    EXPECT_EQ(ppc::testing::ReadWholeFile(victim), "precious");
}

// The lists change as windows come and go: without a runtime folder of the
// user's session they go to a memory file system, not to the disk, unless
// the user named a temporary folder.
TEST(RuntimeFolderTest, TheFolderIsTheSessionsElseTheChosenTemporaryElseInMemory) {
    if (::access("/dev/shm", W_OK | X_OK) != 0) GTEST_SKIP() << "no /dev/shm here";
    SharedTemporaryFolder session, chosen;
    ppc::testing::TemporaryFolder root;
    // One name serves all three cases, since the user and the device root stay the same.
    const std::string name = RuntimeFolderName(root.path());
    struct Case {
        const char* what;
        std::string runtime, temporary;
        std::filesystem::path expected;
    };
    // Each row takes away the variable that decided the row before, which shows the order of
    // preference: an empty value removes the variable from the probe's environment.
    const Case cases[] = {
        {"the session's folder", session.shared.string(), chosen.shared.string(), session.shared / name},
        {"the temporary folder the user chose", "", chosen.shared.string(), chosen.shared / name},
        {"memory", "", "", std::filesystem::path("/dev/shm") / name},
    };
    for (const Case& test : cases) {
        const auto result = RunProbe({"runtime-write", "list", "x"}, {{"PPC_ROOT", root.path().string()},
                                                                       {"XDG_RUNTIME_DIR", test.runtime},
                                                                       {"TMPDIR", test.temporary}});
        EXPECT_EQ(result.exitCode, 0) << test.what << ": " << result.errors;
        EXPECT_EQ(result.output, test.expected.string() + "\n") << test.what;
    }
    // No temporary folder covers /dev/shm, so what the last case left there is removed by hand.
    // The checks above do not end the test early, so this runs even when they fail.
    std::filesystem::remove_all(std::filesystem::path("/dev/shm") / name);
}

// Unlike a folder of another user, a link inside the user's own folder does not stop the write:
// the link is replaced by a real file and what it pointed to keeps its content.
TEST(RuntimeFolderTest, FilesAreNeverWrittenThroughALink) {
    SharedTemporaryFolder temporary;
    ppc::testing::TemporaryFolder root;
    const auto folder = temporary.shared / RuntimeFolderName(root.path());
    const auto victim = temporary.folder.path() / "victim";
    std::ofstream(victim) << "precious";
    // The user's own folder, with links already in it.
    ASSERT_EQ(ppc::kernel::CheckPrivateFolder(folder), std::nullopt);
    std::filesystem::create_symlink(victim, folder / "list");
    const auto result = RunProbe({"runtime-write", "list", "the list"},
                                 {{"PPC_ROOT", root.path().string()}, {"XDG_RUNTIME_DIR", temporary.shared.string()}});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, folder.string() + "\n");
    EXPECT_EQ(ppc::testing::ReadWholeFile(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "list"));
    EXPECT_EQ(ppc::testing::ReadWholeFile(folder / "list"), "the list");
    // The new file is the user's alone and takes no mode from the victim.
    EXPECT_EQ(ModeOf(folder / "list"), 0600u);
    // Only the list: the temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(ProcessChannelTest, AnotherUsersMessagesAreNotHeard) {
    if (!ppc::testing::CanActAsAnotherUser()) GTEST_SKIP() << "acting as another user needs root";
    ppc::testing::TemporaryFolder root;
    ppc::kernel::SetDeviceRoot(root.path());
    std::string problem;
    const int listener = ppc::kernel::ListenForPrograms(problem);
    // A negative listener means failure, with the reason in the text; going on would send to a
    // socket that is not there.
    ASSERT_GE(listener, 0) << problem;
    const uint32_t self = uint32_t(::getpid());
    EXPECT_TRUE(ppc::kernel::ProgramListens(self));
    // The other user reaches the socket: only the check on the sender keeps it out.
    EXPECT_TRUE(AsAnotherUser([&] { return ppc::kernel::SendToProgram(self, "foreground 10001 1"); }));
    // Sent second, yet it must be what the first receive returns: the other user's message was
    // sent successfully before it, and would come out first if it were accepted.
    EXPECT_TRUE(ppc::kernel::SendToProgram(self, "foreground 20002 0"));
    EXPECT_EQ(ppc::kernel::ReceiveFromProgram(listener, 127), "foreground 20002 0");
    ::close(listener);
}

}  // namespace
