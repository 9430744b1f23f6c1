// Starting programs of the device (ShellExecuteEx, CreateProcess): the
// parameter text arrives unchanged, the started program shares the device
// and runs its own script, a program that cannot start fails with the
// platform's error, and nothing a test starts outlives it.
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adopted_programs.h"
#include "device_test.h"
#include "kernel/clock.h"
#include "kernel/device_programs.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"
#include "program.h"
#include "temporary_folder.h"
#include "trace_reader.h"
#include "windows.h"

namespace ppc::testing {
namespace {

constexpr DWORD kPatience = 30000;  // milliseconds a started program may take to end

// Replaces a file that already exists and makes its parent folders. The temporary stream closes at
// the end of the statement, so the file is complete on return and can be started at once.
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The environment a running process was started with. posix_spawn returns
// once the child has let go of our memory, which is before the kernel has
// laid out the new program's environment: until then the file reads empty.
std::map<std::string, std::string> EnvironmentOf(DWORD process) {
    std::string text;
    // Tries at most 30000 times with a millisecond's pause each. If the file stays empty the map
    // is empty too, and the caller's comparisons fail.
    for (DWORD waited = 0; waited < kPatience; ++waited) {
        text = ReadWholeFile("/proc/" + std::to_string(process) + "/environ");
        if (!text.empty()) break;
        ::usleep(1000);  // the host's time: the device clock may stand still here
    }
    std::map<std::string, std::string> variables;
    std::istringstream entries(text);
    // Entries are separated by zero bytes and split at the first '=', so a value may hold further
    // ones. An entry without '=' is dropped.
    for (std::string entry; std::getline(entries, entry, '\0');) {
        size_t equals = entry.find('=');
        if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

// Puts a small program, echo.exe, on the test's device and starts it in various ways. The program
// tells what it received through its window's title, and the title reaches the trace when the
// window comes to the front, so the tests read the trace instead of talking to the process. Tests
// may add programs with Install and replace scripts with ScriptFor before they start anything.
class ProgramStartTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Install("Windows/echo.exe", COMMAND_LINE_PROGRAM);
        // Each started program ends after its short script.
        ScriptFor("echo.exe", "wait 10\n");
        ::unsetenv("PPC_SCRIPT");
    }

    void TearDown() override {
        // Ends leftovers before the base class tears the device down. Any program still running
        // fails the test, so a test that leaves some on purpose has to call EndAll itself.
        EXPECT_EQ(programs.EndAll(), 0) << "a started program was still running";
        ::unsetenv("PPC_SCRIPTS");
        DeviceTest::TearDown();
    }

    // Copies a host file to a path below the device's root and returns the host path of the copy.
    // The permissions are set because a newly written file is not executable.
    std::filesystem::path Install(const std::string& devicePath, const std::string& hostFile) {
        std::filesystem::path target = root / devicePath;
        Write(target, ReadWholeFile(hostFile));
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        return target;
    }

    // Names the script of the program file `program` in PPC_SCRIPTS.
    void ScriptFor(const std::string& program, const std::string& script) {
        std::filesystem::path file = scripts.path() / (program + ".script");
        Write(file, script);
        const char* before = std::getenv("PPC_SCRIPTS");
        // Copied before setenv, which may invalidate the pointer from getenv. The new entry goes
        // in front of the old ones. A second call for the same program repeats its entry, but both
        // name the same file, which Write has just replaced, so the latest script counts whichever
        // entry is found first.
        std::string entries = before != nullptr ? before : "";
        ::setenv("PPC_SCRIPTS", (program + "=" + file.string() + (entries.empty() ? "" : ":") + entries).c_str(), 1);
    }

    // ShellExecuteEx with the process handle kept; null on failure.
    HANDLE Start(LPCWSTR file, LPCWSTR parameters) {
        SHELLEXECUTEINFO info;
        ZeroMemory(&info, sizeof info);
        info.cbSize = sizeof info;
        // Without this flag ShellExecuteEx hands back no process handle. The caller owns the
        // handle, and End closes it.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = u"open";
        info.lpFile = file;
        info.lpParameters = parameters;
        info.lpDirectory = file;
        return ShellExecuteEx(&info) ? info.hProcess : nullptr;
    }

    // Waits for the end; the exit code.
    DWORD End(HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, kPatience), DWORD(WAIT_OBJECT_0));
        // Set to a value other than 0, so a failed GetExitCodeProcess cannot pass for a clean
        // exit.
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_TRUE(CloseHandle(process));
        return code;
    }

    // The titles of the started programs' windows, in the order they came to the front.
    std::vector<std::string> TitlesShown() const {
        // Only windows of the class that the test program registers count; what follows the prefix
        // is the title in quotes.
        const std::string prefix = "foreground \"COMMANDLINE\" ";
        std::vector<std::string> titles;
        for (const std::string& line : trace.NewLines()) {
            if (line.starts_with(prefix)) titles.push_back(TraceUnquote(line.substr(prefix.size())));
        }
        return titles;
    }

    // Waits until the trace holds `count` lines equal to `line`.
    bool WaitForTraceLine(const std::string& line, size_t count) const {
        // 1200 tries 25 ms apart make 30 seconds, the same patience as kPatience. NewLines is read
        // afresh on each try and has to keep giving the earlier lines for the count to add up.
        for (int attempt = 0; attempt < 1200; ++attempt) {
            std::vector<std::string> lines = trace.NewLines();
            if (size_t(std::count(lines.begin(), lines.end(), line)) >= count) return true;
            Sleep(25);
        }
        return false;
    }

    AdoptedPrograms programs;
    // Holds the script files and also the pictures that some scripts take.
    TemporaryFolder scripts;
    TraceReader trace;
};

TEST_F(ProgramStartTest, TheParameterTextArrivesAsTheProgramsCommandLineUnchanged) {
    // The beginning is 23 units long and ".pwi" is 4, so 221 letters fill the text up to 248. The
    // assertion below guards this count.
    const std::u16string longest = u"-opendoc \\My Documents\\" + std::u16string(248 - 23 - 4, u'n') + u".pwi";
    ASSERT_EQ(longest.size(), 248u);
    // Each text would change if it were split at blanks, quoted again, expanded by a shell or
    // forced into ASCII somewhere on the way.
    const std::u16string texts[] = {
        u"plain",
        u"",
        u" a leading blank, two  inside and a trailing one ",
        u"-opendoc \\My Documents\\Business\\Plan 2027.pwi",
        u"a trailing backslash\\",
        u"\\\\server\\share\\ two backslashes first",
        u"\"quoted words\" and \\\"escaped\\\" quotes and a lone \"",
        u"$HOME `date` ; | & > < * ? ' and a tab\there",
        u"beyond ASCII: Zoë Łukasiewicz ✓",
        longest,
    };
    for (const std::u16string& text : texts) {
        const std::string shown = kernel::ToUtf8(text);
        HANDLE process = Start(u"\\Windows\\echo.exe", text.c_str());
        ASSERT_NE(process, nullptr) << shown << ": " << GetLastError();
        EXPECT_EQ(End(process), 0u) << shown;
        std::vector<std::string> titles = TitlesShown();
        ASSERT_FALSE(titles.empty()) << shown;
        // The trace keeps the titles of earlier rounds, so this round's title is the last one.
        EXPECT_EQ(titles.back(), shown);
        std::vector<std::string> lines = trace.NewLines();
        // The starting side must record the same text, quoted for the trace.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "shellexecute \"\\\\Windows\\\\echo.exe\" " + kernel::TraceQuote(text) + " ok"),
                  lines.end())
            << shown;
    }
}

TEST_F(ProgramStartTest, AStartedProgramSharesTheDeviceAndRunsItsOwnScript) {
    // What this program's environment says is not what its device is.
    ::setenv("PPC_ROOT", (root.string() + "-elsewhere").c_str(), 1);
    ::setenv("PPC_DISPLAY", "window", 1);
    ::setenv("PPC_CLOCK", "2000-01-01T00:00", 1);
    ::setenv("PPC_SCRIPT", "/its/starters/script", 1);
    kernel::SetLocalNow({2031, 12, 7, 13, 5, 42, 0, 0});
    kernel::UseVirtualClock(true);  // the clock stands still while the program starts
    // Replaces the short script from SetUp. The program has to be still running when its
    // environment is read from /proc.
    ScriptFor("echo.exe", "wait 1500\n");

    PROCESS_INFORMATION started{};
    // CreateProcess is called directly because the test needs the process id, which Start does not
    // return.
    ASSERT_TRUE(CreateProcess(u"\\Windows\\echo.exe", u"clock", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                              &started))
        << GetLastError();
    std::map<std::string, std::string> environment = EnvironmentOf(started.dwProcessId);
    // Each value must come from the device in use, not from the misleading variables set above.
    // The script is the one PPC_SCRIPTS names for echo.exe, not the starter's PPC_SCRIPT.
    EXPECT_EQ(environment["PPC_ROOT"], root.string());
    EXPECT_EQ(environment["PPC_TRACE"], TraceReader::File().string());
    EXPECT_EQ(environment["PPC_DISPLAY"], "headless") << "the device's own kind";
    EXPECT_EQ(environment["PPC_CLOCK"], "2031-12-07T13:05:42");
    EXPECT_EQ(environment["PPC_SCRIPT"], (scripts.path() / "echo.exe.script").string());
    EXPECT_EQ(End(started.hProcess), 0u);
    // CreateProcess gives two handles, and End has closed only the process's.
    EXPECT_TRUE(CloseHandle(started.hThread));
    EXPECT_EQ(TitlesShown(), (std::vector<std::string>{"2031-12-07 13:05:42"}));

    // The clock and the environment belong to the whole test process, so they are put back for the
    // tests that follow.
    kernel::UseVirtualClock(false);
    ::unsetenv("PPC_ROOT");
    ::unsetenv("PPC_DISPLAY");
    ::unsetenv("PPC_CLOCK");
    ::unsetenv("PPC_SCRIPT");
}

TEST_F(ProgramStartTest, ABareNameIsLookedForInTheProgramsOwnFolderThenInWindows) {
    // own.dll lies only beside this copy of the program and shared.dll only in \Windows, so each
    // one that loads proves one step of the search. missing.dll is in neither.
    Install("Program Files/Test/echo.exe", COMMAND_LINE_PROGRAM);
    Install("Program Files/Test/own.dll", TEST_LIBRARY_PATH);
    Install("Windows/shared.dll", TEST_LIBRARY_PATH);
    // Started from its own folder, a program finds its libraries there, then in \Windows.
    for (const char16_t* library : {u"own.dll", u"shared.dll", u"missing.dll"}) {
        HANDLE process = Start(u"\\Program Files\\Test\\echo.exe", (u"library " + std::u16string(library)).c_str());
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(End(process), 0u);
    }
    // This test runs from outside the device: a bare name is found in \Windows.
    HANDLE process = Start(u"ECHO", u"by a bare name");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(End(process), 0u);
    EXPECT_EQ(TitlesShown(), (std::vector<std::string>{"loaded own.dll", "loaded shared.dll", "not loaded missing.dll",
                                                       "by a bare name"}));
}

TEST_F(ProgramStartTest, AProgramThatCannotStartFailsWithThePlatformsError) {
    // A shared library under a program's name: a valid binary, but not one that can be started.
    Install("Windows/library.exe", TEST_LIBRARY_PATH);
    // The host itself could run this script through its first line; the device must not. It is
    // made executable so that its format, not its permissions, is the reason for the refusal.
    Write(root / "Windows/text.exe", "#!/bin/sh\necho started\n");
    std::filesystem::permissions(root / "Windows/text.exe", std::filesystem::perms::owner_all);
    Install("Windows/locked.exe", COMMAND_LINE_PROGRAM);
    // Readable but not executable, which must give access denied and not a bad format.
    std::filesystem::permissions(root / "Windows/locked.exe", std::filesystem::perms::owner_read);
    std::filesystem::create_directories(root / "Windows/folder.exe");
    // The link leads to a program that does start, so it is refused for being a link.
    std::filesystem::create_symlink(root / "Windows/echo.exe", root / "Windows/link.exe");
    // Lies beside the device's root, not in it. The root's own folder name is part of the file
    // name, so tests with different roots do not share the file.
    const std::string outside = root.filename().string() + "-outside.exe";
    Install("../" + outside, COMMAND_LINE_PROGRAM);
    const std::u16string outsidePath = u"..\\" + kernel::ToUtf16(outside);
    const struct {
        const char16_t* file;
        DWORD error;
        int shellError;  // hInstApp
    } cases[] = {
        {u"\\Windows\\missing.exe", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {u"missing.exe", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {u"\\Windows\\folder.exe", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {outsidePath.c_str(), ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {u"\\Windows\\text.exe", ERROR_BAD_EXE_FORMAT, SE_ERR_NOASSOC},
        {u"\\Windows\\library.exe", ERROR_BAD_EXE_FORMAT, SE_ERR_NOASSOC},
        {u"\\Windows\\locked.exe", ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
        {u"\\Windows\\link.exe", ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
    };
    for (const auto& test : cases) {
        const std::string shown = kernel::ToUtf8(test.file);
        SHELLEXECUTEINFO info;
        ZeroMemory(&info, sizeof info);
        // Differs from sizeof info where pointers are longer, and must be accepted all the same.
        // If it were not, these cases would end in ERROR_INVALID_PARAMETER, as the record of 12
        // bytes does below.
        info.cbSize = 60;  // the device's size of the record
        info.lpFile = test.file;
        info.lpParameters = u"-opendoc x";
        // Cleared so that an error left over from the case before cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteEx(&info)) << shown;
        EXPECT_EQ(GetLastError(), test.error) << shown;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(info.hInstApp), uintptr_t(test.shellError)) << shown;
        std::vector<std::string> lines = trace.NewLines();
        // A start that fails is traced as well, with "fail" in place of "ok".
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "shellexecute " + kernel::TraceQuote(test.file) + " \"-opendoc x\" fail"),
                  lines.end())
            << shown;
    }
    SHELLEXECUTEINFO info;
    ZeroMemory(&info, sizeof info);
    // The program named here exists, so only the record's size can be the reason for the refusal.
    info.cbSize = 12;
    info.lpFile = u"\\Windows\\echo.exe";
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << "a record of an unknown size";
    PROCESS_INFORMATION started{};
    EXPECT_FALSE(CreateProcess(u"\\Windows\\missing.exe", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &started));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The file is outside the device's root, so it is removed by hand.
    std::filesystem::remove(root.parent_path() / outside);
}

TEST_F(ProgramStartTest, TwoProgramsEachRunTheirOwnScript) {
    Install("Windows/starter.exe", COMMAND_LINE_PROGRAM);
    const std::filesystem::path shots = scripts.path();
    ScriptFor("starter.exe", "snap " + (shots / "starter.png").string() + "\n");
    // Takes the place of the fixture's waiting script for echo.exe.
    ScriptFor("echo.exe", "snap " + (shots / "echo.png").string() + "\n");
    // This program's own script is for this program alone.
    Write(shots / "own.script", "snap " + (shots / "own.png").string() + "\n");
    ::setenv("PPC_SCRIPT", (shots / "own.script").c_str(), 1);

    // The starter drops "start ", takes the text up to the next blank as the file and hands on the
    // rest, so echo.exe receives "started by another".
    HANDLE starter = Start(u"\\Windows\\starter.exe", u"start \\Windows\\echo.exe started by another");
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(End(starter), 0u);
    // Only the starter's handle is held here, and the starter may end before the program it
    // started. The second "exit 0" in the trace shows that both are done.
    EXPECT_TRUE(WaitForTraceLine("exit 0", 2)) << "the program it started ended too";
    ::unsetenv("PPC_SCRIPT");

    // The starter shows its window before it starts the other program, which fixes the order of
    // the titles.
    EXPECT_EQ(TitlesShown(), (std::vector<std::string>{"starter", "started by another"}));
    std::vector<std::string> lines = trace.NewLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "shellexecute \"\\\\Windows\\\\echo.exe\" \"started by another\" ok"),
              lines.end());
    ASSERT_TRUE(std::filesystem::exists(shots / "starter.png"));
    ASSERT_TRUE(std::filesystem::exists(shots / "echo.png"));
    // This picture would exist only if a started program had run the script in PPC_SCRIPT.
    EXPECT_FALSE(std::filesystem::exists(shots / "own.png"));
    EXPECT_NE(ReadWholeFile(shots / "starter.png"), ReadWholeFile(shots / "echo.png")) << "each screen shows its own title";
}

TEST_F(ProgramStartTest, NothingATestStartedOutlivesIt) {
    // Without a script, a headless program runs until it is closed.
    ::unsetenv("PPC_SCRIPTS");
    HANDLE starter = Start(u"\\Windows\\echo.exe", u"start \\Windows\\echo.exe left running");
    ASSERT_NE(starter, nullptr);
    // The starter's own ShellExecuteEx writes this line once it has succeeded. Waiting for it
    // makes sure that both programs exist before they are counted.
    ASSERT_TRUE(WaitForTraceLine("shellexecute \"\\\\Windows\\\\echo.exe\" \"left running\" ok", 1));
    EXPECT_EQ(WaitForSingleObject(starter, 200), DWORD(WAIT_TIMEOUT));
    // The second program was started by the first, so no handle to it is held here, yet it must be
    // found and ended. After this, the check in TearDown finds nothing left.
    EXPECT_EQ(programs.EndAll(), 2) << "the program and the one it started";
    EXPECT_TRUE(RunningChildren().empty());
    // The handle outlives the process and must report its end even though the process was ended
    // from outside.
    EXPECT_EQ(WaitForSingleObject(starter, kPatience), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(starter));
}

TEST(ProgramScriptsTest, PpcScriptsNamesAScriptForEachProgramFile) {
    // Entries are separated by colons and split at the first '=', so odd.exe gets "/a=b". One
    // without '=', without a program or without a file is passed over, and the entries after it
    // still count. An entry may leave out the extension, as tessaly does, but a program called
    // "Notes" does not match the entry "Notes.exe".
    const char* scripts = "Notes.exe=/scripts/notes:tessaly=/scripts/tessaly:broken:=/nameless:empty.exe=:"
                          "odd.exe=/a=b";
    const struct {
        const char16_t* program;
        std::optional<std::string> script;
    } cases[] = {
        {u"notes.exe", "/scripts/notes"}, {u"NOTES.EXE", "/scripts/notes"}, {u"tessaly.exe", "/scripts/tessaly"},
        {u"Notes", std::nullopt},         {u"empty.exe", std::nullopt},     {u"odd.exe", "/a=b"},
        {u"other.exe", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(kernel::ScriptNamedFor(scripts, test.program), test.script) << kernel::ToUtf8(test.program);
    }
}

}  // namespace
}  // namespace ppc::testing
