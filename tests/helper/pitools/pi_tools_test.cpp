// Pocket Informant's operations in-process, with the stand-in tools library
// and its variants installed on the device: which entry point each calls
// with which arguments (the library's trace lines), which it leaves alone,
// where the library is looked for, and that it is unloaded before the
// operation returns.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>

#include "../../../helper/pitools/pi_tools.h"
#include "device_test.h"
#include "folder_swapper.h"
#include "scripts/script.h"
#include "kernel/trace.h"
#include "objbase.h"
#include "trace_reader.h"
#include "windows.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

const std::string FullLibrary = PITOOLS_LIBRARY;

// The day value as the library writes it: the shortest text that reads back the same.
std::string Day(double value) {
    // Two values give the same text only when they are the same double, so the trace comparisons
    // below are exact. The longest such text has 24 characters, which is why 32 are enough without
    // checking the result.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

// Writes a window handle as a decimal number, the form in which the expected trace lines carry it.
std::string Number(const void* window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

// The hexadecimal constant is 1/1440 rounded to a double, one minute as a part of a day, and 600
// minutes are ten hours. Multiplying by it can differ in the last bit from dividing by 1440, and
// Day would show that difference, so the expression must stay in this form.
const double December18 = 46374.0 + 600.0 * 0x1.6C16C16C16C17p-11;  // 10:00, as the helper makes it from minutes

// The name is the key by which the tests find the expected calls, and run hides the differing
// arguments behind one signature.
struct Operation {
    std::string name;
    std::function<BOOL()> run;
};

// Every operation, each with its arguments; none finds an item in the store.
std::vector<Operation> AllOperations(HWND window) {
    // Each oid is used once, so a number that lands in the wrong call shows in the trace. The
    // lambdas copy the window because they are run after this function has returned.
    return {
        {"PiExpandAppointment", [=] { return PiExpandAppointment(901, December18, window); }},
        {"PiExpandTask", [=] { return PiExpandTask(902, window); }},
        {"PiEditAppointment", [=] { return PiEditAppointment(903, December18, window); }},
        {"PiEditTask", [] { return PiEditTask(904); }},
        {"PiEditContact", [] { return PiEditContact(905); }},
        {"PiCreateAppointment", [] { return PiCreateAppointment(December18, 45, 0); }},
        {"PiCreateTask", [] { return PiCreateTask(December18, 0); }},
        {"PiCreateNote", [=] { return PiCreateNote(window); }},
        {"PiOpenAppointment", [] { return PiOpenAppointment(906, December18); }},
        {"PiOpenTask", [] { return PiOpenTask(907); }},
        {"PiOpenContact", [] { return PiOpenContact(908); }},
        {"PiOpenNote", [] { return PiOpenNote(u"\\Temp\\n1"); }},
        {"PiDeleteNote", [] { return PiDeleteNote(u"\\Temp\\n1"); }},
    };
}

// Runs the operations inside the test process against the device folder in root. What an operation
// did is read back from the trace, so the trace file has to be settled before the base class sets
// up the device. COM is started after the device and ended before it is taken down.
class PiTools : public DeviceTest {
protected:
    void SetUp() override {
        TraceReader::File();  // the trace is set before anything is written
        DeviceTest::SetUp();
        CoInitializeEx(nullptr, 0);
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = u"HelperStandIn";
        RegisterClass(&windowClass);
    }
    void TearDown() override {
        CoUninitialize();
        DeviceTest::TearDown();
    }
    // Copies a library the build made to a device path ("\\Windows\\PITools.dll").
    void Install(const std::string& library, const std::string& devicePath) {
        // Backslashes do not separate folders on the host, so the device path is cut up by hand.
        // For \Windows\PITools.dll, start is 1 and end is 8, which gives "Windows". Next, start is
        // 9 and no backslash follows, so end becomes the length, 20, and gives "PITools.dll".
        // Start is then 21 and the loop stops.
        std::filesystem::path target = root;
        for (size_t start = 1, end; start < devicePath.size(); start = end + 1) {
            end = devicePath.find('\\', start);
            if (end == std::string::npos) end = devicePath.size();
            target /= devicePath.substr(start, end - start);
        }
        std::filesystem::create_directories(target.parent_path());
        // Several tests install one variant after another under the same name, and without
        // overwrite_existing copying over a file already there is an error.
        std::filesystem::copy_file(library, target, std::filesystem::copy_options::overwrite_existing);
    }
    void SetToolsLocation(const std::u16string& path) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // RegCreateKeyEx also makes the parent keys that are missing, so this works on a registry
        // without any WebIS key.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\WebIS\\PocketInformant", 0, nullptr, 0, 0, nullptr,
                                 &key, &disposition),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the closing zero: \Temp\gone.dll has 14 characters, so
        // (14 + 1) * 2 = 30.
        RegSetValueEx(key, u"PIToolsLoc", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                      DWORD((path.size() + 1) * 2));
        RegCloseKey(key);
    }
    // The script the device's dialogs answer from, for operations that show something.
    void Answer(const std::string& script) { windows::ResetDeviceForTests(scripts::ParseScript(script).commands); }
    // One pixel placed off the screen is enough, since the tests need just a handle to pass on or
    // to find in front.
    HWND Window(const char16_t* title) {
        return CreateWindowEx(0, u"HelperStandIn", title, WS_VISIBLE, -10, -10, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
    }
    // The library's lines and its loading and unloading, from the mark on.
    static std::vector<std::string> LibraryLines(const TraceReader& trace) {
        // Store lines and shellexecute lines are left out here. A test that cares about those has
        // to look at trace.NewLines() itself.
        std::vector<std::string> lines;
        for (const std::string& line : trace.NewLines())
            if (line.starts_with("pitools ") || line.starts_with("loadlibrary ") || line.starts_with("freelibrary "))
                lines.push_back(line);
        return lines;
    }
};

const std::string Loaded = "loadlibrary \"PITools.dll\" ok";
const std::string Freed = "freelibrary \"PITools.dll\"";

// Runs each operation against the full library and compares the exact calls with their arguments.
// The expansions give PowerMacro the helper's window, bracketed by init and uninit, and then call
// the editor. The remaining operations make a single call. An unknown oid or a missing note still
// counts as success, because the result tells that the call was made, not that an item was found.
TEST_F(PiTools, EachOperationMakesItsOneCallAndTheLibraryIsGoneBeforeItReturns) {
    Install(FullLibrary, "\\Windows\\PITools.dll");
    HWND helper = Window(u"Lanterra PIM Helper");
    const std::string day = Day(December18);
    // The store holds none of these oids: nothing is shown, and nothing is written.
    const std::map<std::string, std::vector<std::string>> calls = {
        {"PiExpandAppointment",
         {"pitools InitPITools 0", "pitools ?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z \"\" 0 " + Number(helper),
          "pitools returns \"\"", "pitools UnInitPITools",
          "pitools D_Appt 901 " + day + " 0 0 " + Number(GetForegroundWindow())}},
        {"PiExpandTask",
         {"pitools InitPITools 0", "pitools ?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z \"\" 0 " + Number(helper),
          "pitools returns \"\"", "pitools UnInitPITools", "pitools D_Task 902 0 0 0"}},
        {"PiEditAppointment", {"pitools D_Appt 903 " + day + " 0 0 " + Number(GetForegroundWindow())}},
        {"PiEditTask", {"pitools D_Task 904 0 0 0"}},
        {"PiEditContact", {"pitools D_Contact 905 0 0 0"}},
        {"PiCreateAppointment", {"pitools C_Appt " + day + " 45 0 1 0"}},
        {"PiCreateTask", {"pitools CreateTaskExtern " + day + " 0 1"}},
        {"PiCreateNote", {"pitools CreateAlarmNoteExtern " + Number(helper)}},
        {"PiOpenAppointment", {"pitools DisplayAppointmentWindowExtern 906 " + day + " 0 0"}},
        {"PiOpenTask", {"pitools DisplayTaskWindowExtern 907 0 0"}},
        {"PiOpenContact", {"pitools DisplayContactWindowExtern 908 0 0"}},
        {"PiOpenNote", {"pitools D_Note \"\\\\Temp\\\\n1\""}},
        {"PiDeleteNote", {"pitools DeleteAlarmNoteFile \"\\\\Temp\\\\n1\"", "pitools missing \"\\\\Temp\\\\n1\""}},
    };
    for (const Operation& operation : AllOperations(helper)) {
        SCOPED_TRACE(operation.name);
        // The new items are shown in the viewer, which "ok" closes.
        if (operation.name.starts_with("PiCreate")) Answer("button ok\n");
        // The reader is created after the script is set and directly before the operation, so that
        // its new lines are the operation's own.
        TraceReader trace;
        EXPECT_TRUE(operation.run());
        std::vector<std::string> expected{Loaded};
        // at throws for a name the table lacks, so an operation added to AllOperations without an
        // expectation fails here instead of passing unnoticed.
        expected.insert(expected.end(), calls.at(operation.name).begin(), calls.at(operation.name).end());
        expected.push_back(Freed);
        EXPECT_EQ(LibraryLines(trace), expected);
        // The freelibrary line alone would not show a reference left over. A null handle means
        // that no load of the library is still outstanding in this process.
        EXPECT_EQ(GetModuleHandle(u"PITools.dll"), nullptr) << "still loaded after the operation";
    }
}

// The exports are checked as a set right after loading. The lack of DeleteAlarmNoteFile stops even
// operations that never use it, such as PiEditTask, and each returns FALSE with nothing between
// the load and the unload.
TEST_F(PiTools, ALibraryLackingARequiredExportIsUnloadedUncalledByEveryOperation) {
    Install(PITOOLS_WITHOUT_DELETE_ALARM_NOTE_FILE, "\\Windows\\PITools.dll");
    HWND helper = Window(u"Lanterra PIM Helper");
    for (const Operation& operation : AllOperations(helper)) {
        SCOPED_TRACE(operation.name);
        TraceReader trace;
        EXPECT_FALSE(operation.run());
        EXPECT_EQ(LibraryLines(trace), (std::vector<std::string>{Loaded, Freed}))
            << "its own export is there, and not called";
    }
}

// Unlike the required exports, these may be absent and the rest still works. PiCreateAppointment
// falls back to the older call, and the expansion leaves out PowerMacro or the init pair and goes
// on to the editor. PiOpenNote has nothing to fall back on within the library and returns FALSE,
// which leaves the caller to open the note in another way.
TEST_F(PiTools, VariantsLackingAnOptionalExportSkipOnlyThatCall) {
    HWND helper = Window(u"Lanterra PIM Helper");
    const std::string day = Day(December18);
    // The calls are listed without the load and unload lines, which are added for every case
    // below. An empty list thus means that the library was loaded and freed with nothing called.
    struct Case {
        std::string library;
        std::string operation;
        BOOL result;
        std::vector<std::string> calls;
    } cases[] = {
        // The older call carries less: the number (45) goes nowhere.
        {PITOOLS_WITHOUT_C_APPT, "PiCreateAppointment", TRUE, {"pitools CreateAppointmentExtern " + day + " 0 1"}},
        {PITOOLS_WITHOUT_D_NOTE, "PiOpenNote", FALSE, {}},
        {PITOOLS_WITHOUT_D_NOTE, "PiEditTask", TRUE, {"pitools D_Task 904 0 0 0"}},
        {PITOOLS_SECOND_POWER_MACRO, "PiExpandTask", TRUE,
         {"pitools InitPITools 0", "pitools ?PowerMacro@@YAPA_WPB_WPAJPAUHWND__@@@Z \"\" 0 " + Number(helper),
          "pitools returns \"\"", "pitools UnInitPITools", "pitools D_Task 902 0 0 0"}},
        {PITOOLS_WITHOUT_POWER_MACRO, "PiExpandTask", TRUE, {"pitools D_Task 902 0 0 0"}},
        {PITOOLS_WITHOUT_INIT, "PiExpandTask", TRUE,
         {"pitools ?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z \"\" 0 " + Number(helper), "pitools returns \"\"",
          "pitools D_Task 902 0 0 0"}},
        // No text back is read as none, never through the null pointer.
        {PITOOLS_NULL_POWER_MACRO, "PiExpandTask", TRUE,
         {"pitools InitPITools 0", "pitools ?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z \"\" 0 " + Number(helper),
          "pitools returns null", "pitools UnInitPITools", "pitools D_Task 902 0 0 0"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.library + " " + test.operation);
        Install(test.library, "\\Windows\\PITools.dll");
        if (test.operation == "PiCreateAppointment") Answer("button ok\n");
        // The operations are taken from the common list so that their arguments stay those the
        // expected lines were written for, such as 902 for PiExpandTask and 45 for
        // PiCreateAppointment.
        for (const Operation& operation : AllOperations(helper)) {
            if (operation.name != test.operation) continue;
            TraceReader trace;
            EXPECT_EQ(operation.run(), test.result);
            std::vector<std::string> expected{Loaded};
            expected.insert(expected.end(), test.calls.begin(), test.calls.end());
            expected.push_back(Freed);
            EXPECT_EQ(LibraryLines(trace), expected);
        }
    }
}

// The search stops at the first file that loads, and the library is freed under the name it was
// found by. With no location in the registry the location defaults to PITools.dll, which is also
// the second name tried. That is why the case with only the old name shows two failures for
// PITools.dll before PINewEditUI.dll loads.
TEST_F(PiTools, TheLibraryIsLookedForAtPIToolsLocThenAsPIToolsThenAsPINewEditUI) {
    struct Case {
        std::string name;
        std::optional<std::u16string> location;  // "PIToolsLoc", when set
        std::vector<std::string> installed;      // device paths of the full library
        std::vector<std::string> lines;
    } cases[] = {
        {"a location that is not there", u"\\Temp\\gone.dll", {"\\Windows\\PITools.dll"},
         {"loadlibrary \"\\\\Temp\\\\gone.dll\" fail", Loaded, "pitools DisplayTaskWindowExtern 77 0 0", Freed}},
        {"a location that is no library", u"\\Temp\\broken.dll", {"\\Windows\\PITools.dll"},
         {"loadlibrary \"\\\\Temp\\\\broken.dll\" fail", Loaded, "pitools DisplayTaskWindowExtern 77 0 0", Freed}},
        {"a location that loads", u"\\Temp\\Tools\\Mine.dll", {"\\Temp\\Tools\\Mine.dll", "\\Windows\\PITools.dll"},
         {"loadlibrary \"\\\\Temp\\\\Tools\\\\Mine.dll\" ok", "pitools DisplayTaskWindowExtern 77 0 0",
          "freelibrary \"\\\\Temp\\\\Tools\\\\Mine.dll\""}},
        {"no location", std::nullopt, {"\\Windows\\PITools.dll"},
         {Loaded, "pitools DisplayTaskWindowExtern 77 0 0", Freed}},
        {"only the old name", std::nullopt, {"\\Windows\\PINewEditUI.dll"},
         {"loadlibrary \"PITools.dll\" fail", "loadlibrary \"PITools.dll\" fail", "loadlibrary \"PINewEditUI.dll\" ok",
          "pitools DisplayTaskWindowExtern 77 0 0", "freelibrary \"PINewEditUI.dll\""}},
        {"none of the three", u"\\Temp\\gone.dll", {},
         {"loadlibrary \"\\\\Temp\\\\gone.dll\" fail", "loadlibrary \"PITools.dll\" fail",
          "loadlibrary \"PINewEditUI.dll\" fail"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts with neither folder, so that a library installed by the case before
        // cannot be found in place of the one under test.
        std::filesystem::remove_all(root / "Windows");
        std::filesystem::remove_all(root / "Temp");
        std::filesystem::create_directories(root / "Temp");
        // This file exists but cannot be loaded, unlike gone.dll, which is not there at all. Both
        // have to lead on to the next name.
        std::ofstream(root / "Temp" / "broken.dll") << "not a library";
        for (const std::string& path : test.installed) Install(FullLibrary, path);
        HKEY key = nullptr;
        // Takes away the location left by the case before. The handle only shows that the parent
        // key exists and is closed at once, since the key is deleted by its path.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\WebIS", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            RegDeleteKey(HKEY_CURRENT_USER, u"Software\\WebIS\\PocketInformant");
        }
        if (test.location) SetToolsLocation(*test.location);
        TraceReader trace;
        // The expected result follows from the expected lines: TRUE when a library call is among
        // them. For "none of the three" there is none, so PiOpenTask must return FALSE.
        const bool called = std::any_of(test.lines.begin(), test.lines.end(),
                                        [](const std::string& line) { return line.starts_with("pitools "); });
        EXPECT_EQ(PiOpenTask(77), called);
        EXPECT_EQ(LibraryLines(trace), test.lines);
        if (!test.location) {
            // Looking for the location must leave the registry as it was. The key was deleted
            // above and this case did not set it, so if it can be opened now, the operation has
            // made it.
            EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\WebIS\\PocketInformant", 0, KEY_READ, &key),
                      ERROR_SUCCESS)
                << "the key is only read, never made";
        }
    }
}

// The helper's window is passed in and yet must not reach D_Appt, which gets the foreground window
// instead. Two windows are needed for this: with one alone both handles would be the same and the
// trace could not tell them apart.
TEST_F(PiTools, EditingAnAppointmentGivesTheEditorThePlatformsWindowNotTheHelpers) {
    Install(FullLibrary, "\\Windows\\PITools.dll");
    HWND helper = Window(u"Lanterra PIM Helper");
    HWND front = Window(u"In front");
    // The window created last has to be in front, or the comparison below would prove nothing.
    ASSERT_EQ(GetForegroundWindow(), front);
    ASSERT_NE(front, helper);
    TraceReader trace;
    EXPECT_TRUE(PiEditAppointment(903, December18, helper));
    EXPECT_EQ(LibraryLines(trace),
              (std::vector<std::string>{Loaded, "pitools D_Appt 903 " + Day(December18) + " 0 0 " + Number(front), Freed}));
}

// Covers each way a note path could lead out of the device folder: a link to a file, a link to a
// folder on the way, and a step up with two dots. A link that stays inside is refused as well. The
// library's trace gives the outcome, and the files are checked again at the end.
TEST_F(PiTools, NoteFilesAreDeletedOrOpenedOnlyInsideTheDeviceFolderAndNeverThroughALink) {
    Install(FullLibrary, "\\Windows\\PITools.dll");
    // The folder lies beside root and its name is built from root's, so that the path with two
    // dots in the table really leads to the precious file. A refusal there cannot be put down to a
    // missing file.
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "precious") << "keep me";
    std::filesystem::create_directories(root / "Temp");
    std::ofstream(root / "Temp" / "n1") << "an alarm note";
    std::ofstream(root / "Temp" / "n2") << "another";
    std::filesystem::create_symlink(outside / "precious", root / "Temp" / "link");
    std::filesystem::create_directory_symlink(outside, root / "Temp" / "away");
    std::ofstream(root / "Temp" / "n3") << "reached through a link inside";
    std::filesystem::create_directory_symlink(root / "Temp", root / "inlink");
    // The order of the cases matters: \Temp\n1 is deleted by the first and therefore missing in
    // the third. Naming \Temp itself shows that a folder is refused, not removed.
    struct Case {
        std::u16string path;
        std::string outcome;
    } cases[] = {
        {u"\\Temp\\n1", "deleted"},
        {u"\\temp\\N2", "deleted"},  // names match without regard to case, as on the device
        {u"\\Temp\\n1", "missing"},
        {u"\\Temp\\link", "refused"},
        {u"\\Temp\\away\\precious", "refused"},
        {u"\\inlink\\n3", "refused"},  // a link is never followed, not even one that stays inside
        {u"\\..\\" + std::u16string(outside.filename().u16string()) + u"\\precious", "refused"},
        {u"\\Temp", "refused"},
    };
    for (const Case& test : cases) {
        // TraceQuote adds the quotes and doubles the backslashes, so the expected lines carry the
        // path in the form the trace uses.
        const std::string quoted = kernel::TraceQuote(std::u16string_view(test.path));
        SCOPED_TRACE(quoted);
        TraceReader trace;
        // The operation returns TRUE for a refused or missing note too, so the trace is the one
        // place where the three outcomes differ.
        EXPECT_TRUE(PiDeleteNote(test.path.c_str()));
        EXPECT_EQ(LibraryLines(trace), (std::vector<std::string>{Loaded, "pitools DeleteAlarmNoteFile " + quoted,
                                                                 "pitools " + test.outcome + " " + quoted, Freed}));
    }
    // Nor does Pocket Informant open a note through a link, or outside: nothing is started.
    for (const std::u16string path : {u"\\Temp\\link", u"\\Temp\\away\\precious"}) {
        const std::string quoted = kernel::TraceQuote(std::u16string_view(path));
        SCOPED_TRACE(quoted);
        TraceReader trace;
        EXPECT_TRUE(PiOpenNote(path.c_str()));
        EXPECT_EQ(LibraryLines(trace),
                  (std::vector<std::string>{Loaded, "pitools D_Note " + quoted, "pitools refused " + quoted, Freed}));
        // LibraryLines leaves out shellexecute lines, so all the new lines are searched to show
        // that no program was started.
        for (const std::string& line : trace.NewLines()) EXPECT_FALSE(line.starts_with("shellexecute ")) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "Temp" / "n1"));
    EXPECT_FALSE(std::filesystem::exists(root / "Temp" / "n2"));
    // is_symlink looks at the link itself, whereas exists would follow it. The link must still be
    // there as well as the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(root / "Temp" / "link"));
    EXPECT_TRUE(std::filesystem::exists(root / "Temp" / "n3"));
    EXPECT_TRUE(std::filesystem::exists(outside / "precious"));
    std::filesystem::remove_all(outside);
}

// Another program keeps exchanging the names notes and notes-swap, so the same path is at one
// moment the real folder and at the next a link to the folder outside. Checking the path first and
// deleting by path afterwards could delete outside if the exchange fell in between. Files of the
// same name lie in both places, so a deletion in the wrong one is noticed.
TEST_F(PiTools, DeletingANoteNeverDeletesOutsideWhileAnotherProgramSwapsItsFolderForALink) {
    Install(FullLibrary, "\\Windows\\PITools.dll");
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(root / "notes");
    std::filesystem::create_directory_symlink(outside, root / "notes-swap");
    // The folder itself, wherever the swaps leave its name: each round puts the victim back in it.
    const int notes = open((root / "notes").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(notes, 0);
    // Creates the file relative to an open folder, so the exchange of names cannot send it
    // elsewhere. Without O_EXCL a file that is still there is simply opened again, as happens
    // after a round in which the deletion was refused.
    const auto place = [](int folder) {
        const int file = openat(folder, "victim.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0) close(file);
        return file >= 0;
    };
    const int host = open(outside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE(place(host));
    int deleted = 0;
    {
        // The inner block ends the swapper's life before the descriptors are closed and the folder
        // outside is removed.
        FolderSwapper swapper(root / "notes", root / "notes-swap");
        // A loaded machine may hold the swapper back while the link is in place:
        // go on past the 1,000 rounds until the folder was met at least once.
        for (int round = 0; round < 1000 || (deleted == 0 && round < 200000); ++round) {
            ASSERT_TRUE(place(notes));
            // TRUE comes back whether the note was deleted, missing or refused, so the files
            // themselves are checked after each round.
            EXPECT_TRUE(PiDeleteNote(u"\\notes\\victim.txt"));
            ASSERT_TRUE(std::filesystem::exists(outside / "victim.txt")) << "deleted outside in round " << round;
            struct stat status {};
            // The lookup goes through the descriptor and sees the real folder under whichever name
            // it has now. A failure means that the victim is gone, so this round met the folder
            // and deleted in it. In the other rounds the file is still there and nothing is
            // counted.
            if (fstatat(notes, "victim.txt", &status, 0) != 0) ++deleted;
        }
        EXPECT_TRUE(swapper.Swapping());
    }
    close(notes);
    close(host);
    // A run in which each deletion was refused would also leave the file outside alone. At least
    // one real deletion shows that the operation does work on the folder while the names are being
    // exchanged.
    EXPECT_GT(deleted, 0) << "the folder was never in place: the race was not run";
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace ppc::testing
