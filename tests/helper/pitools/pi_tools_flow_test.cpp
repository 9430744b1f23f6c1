// tessaly run as a program on a seeded store with the stand-in tools library
// (or one of its variants) installed as \Windows\PITools.dll: the expand
// commands write the expanded subject back and save it before Pocket
// Informant's editor opens on a closed store, the library unloaded last; new
// items made by the library; the trace shows each step.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <functional>

#include "../flow/helper_device.h"
#include "pimstore/store.h"

namespace ppc::testing {
namespace {

// Both names are Microsoft's C++ decoration of one function taking a text, a pointer to a long and
// a window and returning a text. They differ in the character type alone: G stands for unsigned
// short and _W for wchar_t, as in PBG against PB_W. A library exports one or the other, depending
// on how its wide characters were compiled, so the helper has to look for both.
const std::string FirstPowerMacro = "?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z";
const std::string SecondPowerMacro = "?PowerMacro@@YAPA_WPB_WPAJPAUHWND__@@@Z";

// Without a precision, to_chars writes the fewest digits that read back as the same double. The
// expected trace line therefore matches only when the library received exactly this double, not
// merely one close to it. No double needs more than 24 characters in this form, so 32 are enough
// and the result code is not looked at.
std::string Day(double value) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

// Each test gets its own fixture, and so a freshly seeded device folder. The helper runs as a
// separate program. Between runs the tests reach the same pim.vol through the store library, and
// SetSubject lets go of its store on return, before the next run begins.
class PiToolsFlow : public ::testing::Test {
protected:
    void SetUp() override { items = SeedStore(device); }
    void InstallTools(const std::string& library) { InstallOnDevice(device, library, "\\Windows\\PITools.dll"); }
    // Reads the whole record and changes one field, so that saving it keeps the times and the rest
    // of the item. A failed ASSERT leaves only this function, not the calling test, which then
    // goes on with the old subject and fails at its comparison.
    void SetSubject(uint32_t oid, const std::u16string& subject) {
        auto store = pimstore::Store::Open(device.root / "pim.vol").store;
        ASSERT_TRUE(store);
        pimstore::ItemRecord record;
        ASSERT_EQ(store->Read(oid, record), S_OK);
        record.Text(pimstore::TextField::Subject) = subject;
        ASSERT_EQ(store->Save(record), S_OK);
    }
    // An item that is gone yields a text no test expects, so the comparison fails readably instead
    // of reading through an empty result.
    std::u16string Subject(uint32_t oid) {
        auto stored = StoredItem(device, oid);
        return stored ? stored->Text(pimstore::TextField::Subject) : u"(no such item)";
    }
    // Runs the command; the store's, the library's and the loader's lines,
    // with the windows the library was given written as WINDOW.
    std::vector<std::string> Run(const std::string& command, const std::string& script = {}) {
        // The trace is removed first so that the lines returned belong to this run alone. Removing
        // a file that does not exist is no error, which covers the first run.
        std::filesystem::remove(device.trace);
        const ProgramRun run = RunHelper(device, command, script);
        // EXPECT is used because ASSERT needs a function returning void. A failed run still
        // returns its lines for the caller to compare.
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.errors;
        std::vector<std::string> lines = TraceLines(device, {"poom ", "pitools ", "loadlibrary ", "freelibrary "});
        for (std::string& line : lines) {
            // A window handle differs from run to run, and in these three calls it is the last
            // argument, so everything after the last space is replaced. "pitools D_Appt 7 46374.5
            // 0 0 1234" becomes "pitools D_Appt 7 46374.5 0 0 WINDOW". Spaces inside PowerMacro's
            // quoted text come earlier in the line and are not touched. D_Task takes no window, so
            // its line stays as written.
            if (line.starts_with("pitools ?PowerMacro") || line.starts_with("pitools D_Appt ") ||
                line.starts_with("pitools CreateAlarmNoteExtern "))
                line = line.substr(0, line.rfind(' ')) + " WINDOW";
        }
        return lines;
    }

    DeviceFolder device;
    SeededItems items;
};

// The loader's lines carry the bare file name although the library is installed under \Windows.
// These two lines bracket whatever the library does in a run.
const std::string Loaded = "loadlibrary \"PITools.dll\" ok";
const std::string Freed = "freelibrary \"PITools.dll\"";

// Each case is one complete run with another variant of the library. The expected trace is put
// together from three parts: the expansion, the end of the first store session with or without a
// save, and the editor call. Comparing the whole list checks the order as well as the presence of
// each step.
TEST_F(PiToolsFlow, ExpandingWritesTheSubjectBackAndSavesItThenOpensTheEditorOnAClosedStore) {
    const uint32_t dentist = items.single;
    const std::string oid = std::to_string(dentist);
    const int64_t minutes = Minutes(2026, 12, 18, 10, 0);
    const std::string day = Day(DayValue(minutes));
    const std::string command = "PI T A " + oid + "|" + std::to_string(minutes);
    // Pocket Informant's editor is the device's, closed by its Cancel.
    const std::string cancelEditor = "button cancel\n";
    // What follows the expansion in each case. The editor logs on for itself, so the expansion's
    // session must have logged off by then. Cancel leaves no save line, and the library is still
    // loaded while its D_Appt runs.
    const std::vector<std::string> editor = {"pitools D_Appt " + oid + " " + day + " 0 0 WINDOW", "poom logon",
                                             "poom edit appointment " + oid, "poom logoff", Freed};
    // Builds the first part of a trace, from the logon to the last library call of the expansion.
    // The result is passed as the trace shows it, with its own quotes, so that a null return can
    // be given as a bare null. The init and uninit lines come as a pair or not at all.
    auto expanded = [&](const std::string& powerMacro, const std::string& text, const std::string& result,
                        bool initialised) {
        std::vector<std::string> lines{"poom logon", Loaded};
        if (initialised) lines.push_back("pitools InitPITools 0");
        lines.push_back("pitools " + powerMacro + " \"" + text + "\" 0 WINDOW");
        lines.push_back("pitools returns " + result);
        if (initialised) lines.push_back("pitools UnInitPITools");
        return lines;
    };
    // Appends one list to another. The first is taken by value, so the calls nest and the shared
    // saved, unsaved and editor lists are never altered.
    auto then = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The save depends on whether PowerMacro gave back a text, not on whether that text differs:
    // "Dentist" returned unchanged is saved, while a null return or a missing PowerMacro ends the
    // session with the logoff alone.
    const std::vector<std::string> saved = {"poom save appointment " + oid, "poom logoff"};
    const std::vector<std::string> unsaved = {"poom logoff"};
    // Here lines is the full expected trace and after is the subject found in the store once the
    // helper has ended. In the first case %TIME% and %DATE% are replaced and the doubled percent
    // sign comes out single, so "100%%" is stored as "100%".
    struct Case {
        std::string name;
        std::string library;
        std::u16string subject;
        std::vector<std::string> lines;
        std::u16string after;
    } cases[] = {
        {"macros expanded from the device's clock", PITOOLS_LIBRARY, u"Dentist at %TIME% on %DATE%, 100%%",
         then(then(expanded(FirstPowerMacro, "Dentist at %TIME% on %DATE%, 100%%",
                            "\"Dentist at 09:30 on 12/16/2026, 100%\"", true),
                   saved),
              editor),
         u"Dentist at 09:30 on 12/16/2026, 100%"},
        {"saved though nothing changed", PITOOLS_LIBRARY, u"Dentist",
         then(then(expanded(FirstPowerMacro, "Dentist", "\"Dentist\"", true), saved), editor), u"Dentist"},
        {"the second decorated name alike", PITOOLS_SECOND_POWER_MACRO, u"At %TIME%",
         then(then(expanded(SecondPowerMacro, "At %TIME%", "\"At 09:30\"", true), saved), editor), u"At 09:30"},
        {"without InitPITools and UnInitPITools", PITOOLS_WITHOUT_INIT, u"At %TIME%",
         then(then(expanded(FirstPowerMacro, "At %TIME%", "\"At 09:30\"", false), saved), editor), u"At 09:30"},
        {"without PowerMacro the item is untouched", PITOOLS_WITHOUT_POWER_MACRO, u"At %TIME%",
         then(then({"poom logon", Loaded}, unsaved), editor), u"At %TIME%"},
        {"a null text leaves the subject as it was", PITOOLS_NULL_POWER_MACRO, u"At %TIME%",
         then(then(expanded(FirstPowerMacro, "At %TIME%", "null", true), unsaved), editor), u"At %TIME%"},
    };
    // The cases share one device, so the library and the subject are set anew each time. Otherwise
    // the text expanded by the case before would be the input of the next.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        InstallTools(test.library);
        SetSubject(dentist, test.subject);
        EXPECT_EQ(Run(command, cancelEditor), test.lines) << "the store is closed before D_Appt, the library freed last";
        EXPECT_EQ(Subject(dentist), test.after);
    }
}

// With no item 999 the text handed to PowerMacro is empty, and the empty result is not saved. The
// editor call is still made with the unknown oid. It logs on, finds nothing to edit and logs off,
// so there is no edit line and no script is needed to close a window.
TEST_F(PiToolsFlow, AnUnknownOidExpandsTheEmptyTextAndStillReachesTheEditorCall) {
    InstallTools(PITOOLS_LIBRARY);
    const int64_t minutes = Minutes(2026, 12, 18, 10, 0);
    EXPECT_EQ(Run("PI T A 999|" + std::to_string(minutes)),
              (std::vector<std::string>{"poom logon", Loaded, "pitools InitPITools 0",
                                        "pitools " + FirstPowerMacro + " \"\" 0 WINDOW", "pitools returns \"\"",
                                        "pitools UnInitPITools", "poom logoff",
                                        "pitools D_Appt 999 " + Day(DayValue(minutes)) + " 0 0 WINDOW", "poom logon",
                                        "poom logoff", Freed}));
    EXPECT_EQ(StoredItems(device).size(), 4u) << "nothing written";
}

// A task's command has nothing after the bar, since no day goes with it. Its editor call takes
// zeros where D_Appt takes the day and the window. Apart from that the order is the appointment's:
// expand, save, log off, then edit in a second session.
TEST_F(PiToolsFlow, ExpandingATaskEndsInItsEditor) {
    InstallTools(PITOOLS_LIBRARY);
    SetSubject(items.task, u"Pay the rent by %DATE%");
    const std::string oid = std::to_string(items.task);
    EXPECT_EQ(Run("PI T T " + oid + "|", "button cancel\n"),
              (std::vector<std::string>{"poom logon", Loaded, "pitools InitPITools 0",
                                        "pitools " + FirstPowerMacro + " \"Pay the rent by %DATE%\" 0 WINDOW",
                                        "pitools returns \"Pay the rent by 12/16/2026\"", "pitools UnInitPITools",
                                        "poom save task " + oid, "poom logoff", "pitools D_Task " + oid + " 0 0 0",
                                        "poom logon", "poom edit task " + oid, "poom logoff", Freed}));
    EXPECT_EQ(Subject(items.task), u"Pay the rent by 12/16/2026");
}

TEST_F(PiToolsFlow, AStoreThatCannotBeOpenedEndsTheExpansionBeforeTheLibraryLoads) {
    InstallTools(PITOOLS_LIBRARY);
    // A folder in the place of the store file makes opening it fail. The file has to go first,
    // because create_directory does not replace a file. Run also expects exit code 0, so the
    // failure does not show in the helper's exit code.
    std::filesystem::remove(device.root / "pim.vol");
    std::filesystem::create_directory(device.root / "pim.vol");
    // Not even the logon gets through: nothing is loaded, nothing called.
    EXPECT_EQ(Run("PI T T 102|"), std::vector<std::string>{});
}

// The library makes the item itself: its call is traced before the logon, and the save and the
// display follow inside it. With a start at 14:30 and a length of 90, C_Appt gives an end at
// 16:00. CreateAppointmentExtern is not told the length, and the end is 15:30.
TEST_F(PiToolsFlow, NewItemsAreMadeInTheStoreAndShown) {
    InstallTools(PITOOLS_LIBRARY);
    const int64_t start = Minutes(2026, 12, 21, 14, 30);
    const std::string day = Day(DayValue(start));
    struct Case {
        std::string library;
        std::string command;
        std::string call;
        double end;  // of the new appointment, or the new task's due date
    } cases[] = {
        // The second number is the new appointment's length in minutes.
        {PITOOLS_LIBRARY, "PI C A " + std::to_string(start) + "|90", "pitools C_Appt " + day + " 90 0 1 0",
         DayValue(start + 90)},
        // The older call has no length: an hour.
        {PITOOLS_WITHOUT_C_APPT, "PI C A " + std::to_string(start) + "|90",
         "pitools CreateAppointmentExtern " + day + " 0 1", DayValue(start + 60)},
        {PITOOLS_LIBRARY, "PI C T " + std::to_string(start) + "|", "pitools CreateTaskExtern " + day + " 0 1",
         DayValue(start)},
    };
    // The four seeded items come before this oid. The store is kept from case to case and each
    // case adds one item, so the three get 105, 106 and 107, and a case added in between moves the
    // later numbers.
    uint32_t next = 105;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        InstallTools(test.library);
        const bool task = test.command.starts_with("PI C T");
        const std::string kind = task ? "task" : "appointment";
        const std::string oid = std::to_string(next);
        EXPECT_EQ(Run(test.command, "button ok\n"),
                  (std::vector<std::string>{Loaded, test.call, "poom logon", "poom save " + kind + " " + oid,
                                            "poom display " + kind + " " + oid, "poom logoff", Freed}));
        const auto made = StoredItem(device, next);
        ASSERT_TRUE(made);
        if (task) {
            // The due date is the start handed through unchanged and must be equal to the last
            // bit. An appointment's end is reached by adding a length and may round differently,
            // so it is allowed 1e-9 of a day, less than a tenth of a millisecond.
            EXPECT_EQ(made->due, test.end);
        } else {
            EXPECT_EQ(made->start, DayValue(start));
            EXPECT_NEAR(*made->end, test.end, 1e-9);
        }
        ++next;
    }
}

// A date the store refuses (outside 1900-01-01 to 2999-12-31) makes no
// item: the stand-in neither saves nor shows it. 99999999999 and
// 4294967296 read as 2147483647 minutes, a day of the year 5983.
TEST_F(PiToolsFlow, ADateOutsideTheStoresMakesNoItem) {
    // Year 5000 in minutes still fits a 32-bit number, so it reaches the library unaltered and it
    // is the store's range that stops it. With lastMinute - 30 the start is 23:29 on the last day
    // allowed, and 60 minutes more end at 00:29 on 1 January 3000.
    const int64_t year5000 = Minutes(5000, 6, 1, 10, 0), lastMinute = Minutes(2999, 12, 31, 23, 59);
    const std::string farDay = Day(DayValue(2147483647));
    const struct {
        std::string library;
        std::string command;
        std::string call;
    } cases[] = {
        {PITOOLS_LIBRARY, "PI C A 99999999999|99999999999", "pitools C_Appt " + farDay + " 2147483647 0 1 0"},
        {PITOOLS_LIBRARY, "PI C A " + std::to_string(year5000) + "|60",
         "pitools C_Appt " + Day(DayValue(year5000)) + " 60 0 1 0"},
        // Its start is kept, its end would be on 1 January 3000.
        {PITOOLS_LIBRARY, "PI C A " + std::to_string(lastMinute - 30) + "|60",
         "pitools C_Appt " + Day(DayValue(lastMinute - 30)) + " 60 0 1 0"},
        {PITOOLS_WITHOUT_C_APPT, "PI C A " + std::to_string(year5000) + "|60",
         "pitools CreateAppointmentExtern " + Day(DayValue(year5000)) + " 0 1"},
        {PITOOLS_LIBRARY, "PI C T 4294967296|", "pitools CreateTaskExtern " + farDay + " 0 1"},
        {PITOOLS_LIBRARY, "PI C T " + std::to_string(year5000) + "|",
         "pitools CreateTaskExtern " + Day(DayValue(year5000)) + " 0 1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.command);
        InstallTools(test.library);
        // The logon is followed directly by the logoff, with neither a save nor a display line. No
        // window opens, so the run is given no script.
        EXPECT_EQ(Run(test.command), (std::vector<std::string>{Loaded, test.call, "poom logon", "poom logoff", Freed}));
        EXPECT_EQ(StoredItems(device).size(), 4u) << "the seeded items alone";
    }
}

// The path after the bar is what reaches the library. The trace doubles each backslash and the C++
// literal doubles it again, so \Temp\alarm 1 appears here with four backslashes at each place.
TEST_F(PiToolsFlow, DeletingANoteRemovesItsFile) {
    InstallTools(PITOOLS_LIBRARY);
    std::filesystem::create_directories(device.root / "Temp");
    std::ofstream(device.root / "Temp" / "alarm 1") << "ring";
    EXPECT_EQ(Run("PI D N x|\\Temp\\alarm 1"),
              (std::vector<std::string>{Loaded, "pitools DeleteAlarmNoteFile \"\\\\Temp\\\\alarm 1\"",
                                        "pitools deleted \"\\\\Temp\\\\alarm 1\"", Freed}));
    EXPECT_FALSE(std::filesystem::exists(device.root / "Temp" / "alarm 1"));
}

// A shared object's constructors run while it is being loaded, before any export could be looked
// up. The helper must therefore tell from the file itself that it is no device library. The object
// used here leaves a marker file if its constructor ever runs, and the marker's absence is the
// proof.
TEST_F(PiToolsFlow, AToolsLibraryThatIsNoDeviceLibraryIsRefusedBeforeAnyOfItsCodeRuns) {
    const std::filesystem::path marker = device.Path("constructor-ran");
    const std::filesystem::path beside = device.Path("constructor.so");
    // A hard link cannot cross file systems, so the object is first copied to a path of this
    // device folder and the link is made to that copy.
    std::filesystem::copy_file(CONSTRUCTOR_OBJECT_PATH, beside);
    const std::filesystem::path tools = device.root / "Windows" / "PITools.dll";
    std::filesystem::create_directories(tools.parent_path());
    std::filesystem::create_directories(device.root / "Temp");
    const std::pair<const char*, std::function<void()>> installs[] = {
        {"a copy", [&] { InstallTools(CONSTRUCTOR_OBJECT_PATH); }},
        {"a hard link", [&] { std::filesystem::create_hard_link(beside, tools); }},
    };
    for (const auto& [what, install] : installs) {
        SCOPED_TRACE(what);
        // create_hard_link fails when the name is already taken, so the file of the round before
        // is removed first.
        std::filesystem::remove(tools);
        install();
        std::ofstream(device.root / "Temp" / "alarm 1") << "ring";
        std::filesystem::remove(device.trace);
        // RunProgram is called directly because the helper needs one more environment variable,
        // the one that tells the constructor where to leave its marker.
        Variables variables = device.Environment();
        variables["PPC_TEST_CONSTRUCTOR_MARKER"] = marker.string();
        const ProgramRun run = RunProgram(TESSALY_PATH, {"PI D N x|\\Temp\\alarm 1"}, variables);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // The path from the registry (by default the library's name), the name, the older name.
        EXPECT_EQ(TraceLines(device, {"pitools ", "loadlibrary ", "freelibrary "}),
                  (std::vector<std::string>{"loadlibrary \"PITools.dll\" fail", "loadlibrary \"PITools.dll\" fail",
                                            "loadlibrary \"PINewEditUI.dll\" fail"}));
        EXPECT_NE(run.errors.find("cannot load the library \"\\Windows\\PITools.dll\": it is not a library of the device"),
                  std::string::npos)
            << run.errors;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "its constructor ran:\n" << ReadWholeFile(marker);
        // With no library loaded the note stays: the helper does not delete the file on its own.
        EXPECT_TRUE(std::filesystem::exists(device.root / "Temp" / "alarm 1"));
        std::filesystem::remove(marker);
    }
}

// Both ways start Notes.exe with the same arguments. What differs is who starts it: through D_Note
// the start lies between loading and unloading, and without D_Note the library is already gone
// when the helper starts the program itself.
TEST_F(PiToolsFlow, PocketInformantOpensANoteWithDNoteElseTheNotesProgramDoes) {
    InstallOnDevice(device, NOTES_PROGRAM_FILE, "\\Windows\\Notes.exe");
    std::filesystem::create_directories(device.root / "Temp");
    std::ofstream(device.root / "Temp" / "n1") << "Bread";
    const std::string started =
        "shellexecute \"\\\\Windows\\\\Notes.exe\" \"-opendoc \\\\Temp\\\\n1\" ok";
    struct Case {
        std::string library;
        std::vector<std::string> lines;
    } cases[] = {
        {PITOOLS_LIBRARY, {Loaded, "pitools D_Note \"\\\\Temp\\\\n1\"", started, Freed}},
        // The library is unloaded before the helper opens the note itself.
        {PITOOLS_WITHOUT_D_NOTE, {Loaded, Freed, started}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.library);
        InstallTools(test.library);
        std::filesystem::remove(device.trace);
        Variables variables = device.Environment();
        // The script is assigned to Notes.exe by name, because it is that program's window, not
        // the helper's, that has to be closed with ok.
        variables["PPC_SCRIPTS"] = "Notes.exe=" + device.ScriptFile("button ok\n").string();
        StartedProgram helper(TESSALY_PATH, {"PI O N x|\\Temp\\n1"}, variables);
        EXPECT_EQ(helper.Wait(), 0) << helper.Errors();
        // The Notes program's own lines may come between the helper's.
        EXPECT_TRUE(WaitForTrace(device, "notes open \"\\\\Temp\\\\n1\"")) << "the Notes program shows the note";
        // The helper does not wait for the program it started, so its own exit is not the end of
        // the round. Two exit lines mean that both have finished. Without this wait the next round
        // could remove the trace while the Notes program still writes to it.
        EXPECT_TRUE(WaitForTrace(device, "exit ", 2)) << "the Notes program ends by its script";
        EXPECT_EQ(TraceLines(device, {"pitools ", "loadlibrary ", "freelibrary ", "shellexecute "}),
                  test.lines);
    }
}

}  // namespace
}  // namespace ppc::testing
