// The README's demonstration, as a new user would take it: typed on the
// input panel's keys, searched, scrolled, a hit opened and closed, the
// contact options changed, searched again; then the helper started over
// vesperon on the device's one screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "search_device.h"

namespace ppc::testing {
namespace {

TEST(NewUser, TheDemonstrationSearchesOpensAHitAndSearchesAgainWithOtherOptions) {
    DeviceFolder device;
    std::filesystem::create_directories(device.root);
    // The sample store that the run command gives a fresh device.
    std::string made = std::string(PIM_PATH) + " --root " + device.root.string() +
                       " sample --contacts 40 --appointments 25 --tasks 15 --seed 1 > /dev/null";
    ASSERT_EQ(std::system(made.c_str()), 0);
    // The helper that the demonstration starts, and the shell that gives the device one screen.
    for (const auto& [file, place] : {std::pair{TESSALY_PATH, "Program Files/Brannik/Lanterra/tessaly.exe"},
                                      std::pair{LANGUAGE_LIBRARY_FILE, "Program Files/Brannik/Lanterra/LangRes/VesperonEngRc.dll"},
                                      std::pair{SHELL_PATH, "Windows/shell32.exe"}}) {
        std::filesystem::create_directories((device.root / place).parent_path());
        std::filesystem::copy_file(file, device.root / place);
    }

    std::ifstream demo(DEMO_SCRIPT);
    std::stringstream text;
    text << demo.rdbuf();
    std::string script = text.str();
    const std::string shots = device.Path("shots").string();
    std::filesystem::create_directories(shots);
    for (size_t at = script.find("@SHOTS@"); at != std::string::npos; at = script.find("@SHOTS@", at))
        script.replace(at, 7, shots);

    ProgramRun run = RunProgram(VESPERON_PATH, {}, device.Environment(script));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines = device.TraceLines();
    int searches = 0, opened = 0;
    for (const std::string& line : lines) {
        searches += line == "poom logoff";
        opened += line.rfind("poom display ", 0) == 0;
    }
    EXPECT_GE(searches, 3) << "two searches and the opening of a hit";
    EXPECT_EQ(opened, 2) << "a hit, and the helper's occurrence";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0");
    // Every screenshot the README shows is written.
    for (const char* name : {"01-start.png", "04-typing.png", "05-results.png", "06-scrolled.png", "07-viewer.png",
                             "08-options.png", "09-again.png", "11-helper-question.png", "12-helper-occurrence.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(shots) / name)) << name;
}

}  // namespace
}  // namespace ppc::testing
