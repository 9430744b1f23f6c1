// scripts/prepare-device installing a file, again and again, while another
// program swaps the file's folder for a link to a host folder in a tight
// loop: nothing is ever installed outside the device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "folder_swapper.h"
#include "program.h"
#include "temporary_folder.h"

namespace ppc::testing {
namespace {

namespace fs = std::filesystem;

TEST(DeviceInstall, NothingIsInstalledOutsideWhileAnotherProgramSwapsTheFolderForALink) {
    TemporaryFolder folder;
    // A build of one file: the tools the script runs, and its list.
    const fs::path build = folder.path() / "build", root = folder.path() / "device",
                   outside = folder.path() / "outside";
    fs::create_directories(build / "tools" / "pim");
    fs::create_directories(build / "tools" / "device_install");
    fs::create_symlink(PIM_PATH, build / "tools" / "pim" / "pim");
    fs::create_symlink(DEVICE_INSTALL_PATH, build / "tools" / "device_install" / "device-install");
    std::ofstream(build / "program.exe") << "the program";
    std::ofstream(build / "device-files.txt") << "/Programs/program.exe\t" << (build / "program.exe").string()
                                              << "\tprogram\n";
    fs::create_directories(outside);
    const Variables variables{{"PPC_BUILD_DIR", build.string()}, {"PPC_ROOT", std::nullopt}};
    ProgramRun first = RunProgram(PREPARE_DEVICE, {root.string()}, variables);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    ASSERT_TRUE(fs::exists(root / "Programs" / "program.exe"));
    fs::create_directory_symlink(outside, root / "Programs-swap");
    // The folder itself, wherever the swaps leave its name: each round makes
    // its copy older, so that the script installs it anew.
    const int programs = open((root / "Programs").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(programs, 0);
    int installed = 0;
    {
        FolderSwapper swapper(root / "Programs", root / "Programs-swap");
        // A loaded machine may hold the swapper back while the link is in place:
        // go on past the 100 rounds until the folder was met at least once.
        for (int round = 0; round < 100 || (installed == 0 && round < 1000); ++round) {
            const int older = openat(programs, "program.exe", O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(older, 0);
            ASSERT_EQ(write(older, "older", 5), 5);
            close(older);
            const ProgramRun run = RunProgram(PREPARE_DEVICE, {root.string()}, variables);
            ASSERT_TRUE(fs::is_empty(outside)) << "installed outside in round " << round;
            if (run.exitCode == 0) ++installed;
        }
        EXPECT_TRUE(swapper.Swapping());
    }
    close(programs);
    EXPECT_GT(installed, 0) << "the folder was never in place: the race was not run";
}

}  // namespace
}  // namespace ppc::testing
