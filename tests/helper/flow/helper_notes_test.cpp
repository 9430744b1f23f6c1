// Notes opened by tessaly in the device's Notes program: the parameter text
// "-opendoc " and the path, unquoted; Pocket Informant's open-note command
// falling back to it; no Notes program, or a command line cut at 255
// characters. Each started program runs its own script.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "helper_device.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

const std::string NotesProgram = "\\Windows\\Notes.exe";

// Whether `trace` is `first` and `second` side by side, each in its own
// order: two programs that write the trace at once.
bool IsInterleaving(const std::vector<std::string>& trace, const std::vector<std::string>& first,
                    const std::vector<std::string>& second) {
    if (trace.size() != first.size() + second.size()) return false;
    // possible[j]: the trace so far is first's lines up to i and second's up to j.
    std::vector<bool> possible(second.size() + 1, false);
    for (size_t i = 0; i <= first.size(); ++i) {
        for (size_t j = 0; j <= second.size(); ++j) {
            if (i == 0 && j == 0) {
                possible[0] = true;
                continue;
            }
            const std::string& line = trace[i + j - 1];
            const bool fromFirst = i > 0 && possible[j] && first[i - 1] == line;
            const bool fromSecond = j > 0 && possible[j - 1] && second[j - 1] == line;
            possible[j] = fromFirst || fromSecond;
        }
    }
    return possible[second.size()];
}

class HelperNotes : public ::testing::Test {
protected:
    void SetUp() override {
        SeedStore(device);
        std::filesystem::create_directories(device.root / "Temp");
        std::ofstream(device.root / "Temp" / "my note") << "Bread\nMilk\nThe good coffee, from the shop by the station\n";
    }
    // Runs tessaly with the command and the Notes program with its script;
    // waits for both to end.
    void RunWithNotes(const std::string& command, const std::string& notesScript, bool notesStarts = true) {
        Variables variables = device.Environment();
        variables["PPC_SCRIPTS"] = "Notes.exe=" + device.ScriptFile(notesScript).string();
        StartedProgram helper(TESSALY_PATH, {command}, variables);
        EXPECT_EQ(helper.Wait(), 0) << helper.Errors();
        if (notesStarts) {
            EXPECT_TRUE(WaitForTrace(device, "exit ", 2)) << "the Notes program ends by its script";
        }
    }
    DeviceFolder device;
};

TEST_F(HelperNotes, ANoteOpensInTheNotesProgramWithExactlyItsParameterText) {
    InstallOnDevice(device, NOTES_PROGRAM_FILE, NotesProgram);
    struct Case {
        std::string command;
        std::string path;
        bool missing;  // the Notes program found no such file
        std::u16string title;
    } cases[] = {
        {"PO O N |\\Temp\\my note", "\\Temp\\my note", false, u"my note"},
        // Pocket Informant is not there: its command falls back to the Notes program.
        {"PI O N x|\\Temp\\n1", "\\Temp\\n1", true, u"n1"},
        // F1 is ignored; further bars belong to the path.
        {"PO O N 12|\\Temp\\a|b", "\\Temp\\a|b", true, u"a|b"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        std::filesystem::remove(device.trace);
        RunWithNotes(test.command, Shot(device, "note.png") + "button ok\n");
        const std::vector<std::string> helper{
            "start tessaly", "shellexecute " + TraceQuoted(NotesProgram) + " " + TraceQuoted("-opendoc " + test.path) + " ok",
            "exit 0"};
        std::vector<std::string> notes{"start Notes", "notes open " + TraceQuoted(test.path)};
        if (test.missing) notes.push_back("notes missing " + TraceQuoted(test.path));
        notes.push_back("exit 0");
        // The Notes program starts while the helper's call returns and the
        // helper goes on to its end: the two write the trace at once.
        const std::vector<std::string> trace = TraceLines(device, {"shellexecute ", "start ", "notes ", "exit "});
        EXPECT_TRUE(IsInterleaving(trace, helper, notes)) << ::testing::PrintToString(trace);
        const gdi::Surface note = ReadScreenshot(device.Path("note.png"));
        KeepOnFailure(device.Path("note.png"), "note");
        ExpectTitle(note, test.title, "note");
        // The same as the Notes program shows when started with that parameter text by hand.
        const ProgramRun direct = RunProgram(NOTES_PROGRAM_FILE, {"-opendoc", test.path},
                                             device.Environment(Shot(device, "direct.png") + "button ok\n"));
        EXPECT_EQ(direct.exitCode, 0) << direct.errors;
        EXPECT_TRUE(SameSurface(note, ReadScreenshot(device.Path("direct.png"))));
    }
}

TEST_F(HelperNotes, WithoutTheNotesProgramNothingOpensAndTheHelperStillEndsWithZero) {
    RunWithNotes("PO O N |\\Temp\\my note", "", false);
    EXPECT_EQ(TraceLines(device, {"shellexecute ", "start ", "exit "}),
              (std::vector<std::string>{"start tessaly",
                                        "shellexecute " + TraceQuoted(NotesProgram) + " " + TraceQuoted("-opendoc \\Temp\\my note") +
                                            " fail",
                                        "exit 0"}));
}

TEST_F(HelperNotes, ACommandLineLongerThan255CharactersIsCut) {
    InstallOnDevice(device, NOTES_PROGRAM_FILE, NotesProgram);
    const std::string path = "\\Temp\\" + std::string(300, 'n');
    RunWithNotes("PO O N |" + path, "button ok\n");
    // 255 characters: "PO O N |" and the path's first 247.
    EXPECT_EQ(TraceLines(device, {"shellexecute "}),
              std::vector<std::string>{"shellexecute " + TraceQuoted(NotesProgram) + " " +
                                       TraceQuoted("-opendoc " + path.substr(0, 247)) + " ok"});
}

}  // namespace
}  // namespace ppc::testing
