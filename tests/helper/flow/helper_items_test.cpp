// tessaly run as a program on a seeded store: each kind of item opened in
// the device's viewer or editor, the occurrence question of a recurring
// appointment, the occurrence that is not there, and commands that show
// nothing. Every run ends with exit code 0 and no screenshot shows the
// helper's own window.
#include <gtest/gtest.h>

#include "com/automation_date.h"
#include "helper_device.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

// Held as std::string because the expected trace lines are built with +, which does not join two
// plain character pointers.
const std::string Question = LibraryQuestion;
const std::string QuestionCaption = LibraryCaption;

// Googletest makes a new fixture object for every test, so each test starts with its own device
// and freshly seeded store. Cases looped over inside one test share that device, so anything one
// case changes in the store is still there for the next.
class HelperItems : public ::testing::Test {
protected:
    void SetUp() override {
        items = SeedStore(device);
        InstallLanguageLibrary(device);
    }

    // Runs the command; the script's shots are read by name.
    std::vector<gdi::Surface> Run(const std::string& command, const std::string& script,
                                  const std::vector<std::string>& shots) {
        // The trace is cleared so that Store() afterwards sees this run's lines alone and not
        // those of earlier cases. Removing a file that does not exist yet is no error here.
        std::filesystem::remove(device.trace);
        const ProgramRun run = RunHelper(device, command, script);
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and so cannot
        // be used in a function that returns the screens.
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.errors;
        std::vector<gdi::Surface> screens;
        for (const std::string& name : shots) {
            // Screens come back in the order of `shots`, so callers pick them by position. The
            // file is kept under its name without the extension: "item.png" becomes "item".
            screens.push_back(ReadScreenshot(device.Path(name)));
            KeepOnFailure(device.Path(name), name.substr(0, name.rfind('.')));
        }
        return screens;
    }
    // Gives script text, not a picture: the shot is taken when the program reaches that place in
    // its script, so its position among the button lines matters.
    std::string Snap(const std::string& name) const { return Shot(device, name); }
    // What the program asked of the store and the user.
    std::vector<std::string> Store() const { return TraceLines(device, {"poom ", "messagebox "}); }

    DeviceFolder device;
    SeededItems items;
};

std::string Oid(uint32_t oid) { return std::to_string(oid); }

// The bar is written even without a second field: letters "PO O C" and first "12" give "PO O C
// 12|".
std::string Command(const std::string& letters, const std::string& first, const std::string& second = {}) {
    return letters + " " + first + "|" + second;
}

// The second Thursday of the weekly series, one week after its start on 17 December. Commands
// carry the same moment in minutes; this day value is what the reference viewer and editor are
// given.
const double December24 = com::AutomationDate(2026, 12, 24, 9, 15);

TEST_F(HelperItems, EachKindOpensInTheDevicesViewerOrEditor) {
    // The single appointment lies on 18 December 2026, so this date cannot match it. The cases
    // that pass it show that the date is ignored for an item that does not recur.
    const int64_t anyDate = Minutes(2030, 1, 1, 8, 0);
    struct Case {
        std::string command;
        std::string opened;  // the trace's line
        uint32_t oid;
        ItemScreen screen;
        std::u16string title;
    } cases[] = {
        {Command("PO O C", Oid(items.contact)), "poom display contact " + Oid(items.contact), items.contact,
         ItemScreen::Viewer, u"Contact"},
        {Command("PO O T", Oid(items.task)), "poom display task " + Oid(items.task), items.task, ItemScreen::Viewer,
         u"Task"},
        // An appointment that does not recur opens at once, whatever the date.
        {Command("PO O A", Oid(items.single), std::to_string(anyDate)), "poom display appointment " + Oid(items.single),
         items.single, ItemScreen::Viewer, u"Appointment"},
        {Command("PO E C", Oid(items.contact)), "poom edit contact " + Oid(items.contact), items.contact,
         ItemScreen::Editor, u"Edit Contact"},
        {Command("PO E T", Oid(items.task)), "poom edit task " + Oid(items.task), items.task, ItemScreen::Editor,
         u"Edit Task"},
        {Command("PO E A", Oid(items.single), std::to_string(anyDate)), "poom edit appointment " + Oid(items.single),
         items.single, ItemScreen::Editor, u"Edit Appointment"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        // The editor is left with cancel so that nothing is saved. The item stays as seeded for
        // the reference screen below and for the later cases.
        const std::string close = test.screen == ItemScreen::Viewer ? "button ok\n" : "button cancel\n";
        const gdi::Surface screen = Run(test.command, Snap("item.png") + close, {"item.png"})[0];
        // The whole list is compared, so an unexpected question, a second opening or a save would
        // fail here as well as a missing line.
        EXPECT_EQ(Store(), (std::vector<std::string>{"poom logon", test.opened, "poom logoff"}));
        EXPECT_TRUE(SameSurface(screen, ReferenceScreen(device, test.oid, std::nullopt, test.screen)))
            << "the device's own screen of the item";
        ExpectTitle(screen, test.title, "item");
    }
}

TEST_F(HelperItems, TheOccurrenceQuestionOpensTheOccurrenceTheSeriesOrNothing) {
    const std::string command = Command("PO O A", Oid(items.weekly), std::to_string(Minutes(2026, 12, 24, 9, 15)));
    // The line ends with the number of the answer, which each case appends: 6 for yes, 7 for no, 2
    // for cancel, as Win32 numbers them.
    const std::string asked = "messagebox \"" + Question + "\" \"" + QuestionCaption + "\" 3 ";
    const std::string shown = "poom display appointment " + Oid(items.weekly);
    struct Case {
        std::string answer;
        std::vector<std::string> trace;
        // The two layers are told apart by how they are filled: std::optional<double>() gives a
        // present outer value with an empty inner one, the series, while std::nullopt leaves the
        // outer one empty. The code below tests the outer layer to see whether a viewer is
        // expected and hands the inner one to ReferenceScreen.
        std::optional<std::optional<double>> viewer;  // nothing shown, the series, or the occurrence
    } cases[] = {
        {"yes", {"poom logon", asked + "6", shown + " occurrence 2026-12-24", "poom logoff"},
         std::optional<double>(December24)},
        {"no", {"poom logon", asked + "7", shown, "poom logoff"}, std::optional<double>()},
        {"cancel", {"poom logon", asked + "2", "poom logoff"}, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer);
        // After cancel no viewer opens, so the script must end with the question's button. The
        // list of shots below follows the same condition, or Run would look for a picture this run
        // never took.
        const std::string script = Snap("question.png") + "button " + test.answer + "\n" +
                                   (test.viewer ? Snap("viewer.png") + "button ok\n" : std::string());
        std::vector<std::string> shots{"question.png"};
        if (test.viewer) shots.push_back("viewer.png");
        const std::vector<gdi::Surface> screens = Run(command, script, shots);
        EXPECT_EQ(Store(), test.trace);
        ExpectTitle(screens[0], kernel::ToUtf16(QuestionCaption), "question");
        if (test.viewer) {
            EXPECT_TRUE(SameSurface(screens[1], ReferenceScreen(device, items.weekly, *test.viewer, ItemScreen::Viewer)))
                << (*test.viewer ? "the occurrence of 24 December" : "the whole series");
            ExpectTitle(screens[1], u"Appointment", "viewer");
        }
    }
}

TEST_F(HelperItems, AnOccurrenceThatIsNotThereIsAProblemAndOpensNothing) {
    // A Friday: the series meets on Thursdays.
    const std::string friday = std::to_string(Minutes(2026, 12, 25, 9, 15));
    // One button type, 0, answered with 1 by the script's "button ok".
    const std::string problem = "messagebox \"Problem finding occurrence\" \"Error\" 0 1";
    // In the first case the question comes before the problem: the missing date is reported only
    // after Yes has asked for a single occurrence. 25 December lies within the ten weeks of the
    // series, so it is the weekday that fails to match, not the range.
    struct Case {
        std::string command;
        std::string script;
        std::vector<std::string> trace;
    } cases[] = {
        {Command("PO O A", Oid(items.weekly), friday), "button yes\n" + Snap("problem.png") + "button ok\n",
         {"poom logon", "messagebox \"" + Question + "\" \"" + QuestionCaption + "\" 3 6", problem, "poom logoff"}},
        // The editor of an occurrence asks nothing first.
        {Command("PO E A", Oid(items.weekly), friday), Snap("problem.png") + "button ok\n",
         {"poom logon", problem, "poom logoff"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        const gdi::Surface screen = Run(test.command, test.script, {"problem.png"})[0];
        // No "poom display" or "poom edit" line is expected between logon and logoff, which is how
        // the trace shows that nothing opened.
        EXPECT_EQ(Store(), test.trace);
        ExpectTitle(screen, u"Error", "problem");
    }
}

TEST_F(HelperItems, TheEditorOfAnOccurrenceOpensWithoutAQuestion) {
    const std::string command = Command("PO E A", Oid(items.weekly), std::to_string(Minutes(2026, 12, 24, 9, 15)));
    const gdi::Surface screen = Run(command, Snap("editor.png") + "button cancel\n", {"editor.png"})[0];
    // Store() also picks up "messagebox " lines, so this exact list proves that no question was
    // asked.
    EXPECT_EQ(Store(), (std::vector<std::string>{
                           "poom logon", "poom edit appointment " + Oid(items.weekly) + " occurrence 2026-12-24",
                           "poom logoff"}));
    EXPECT_TRUE(SameSurface(screen, ReferenceScreen(device, items.weekly, December24, ItemScreen::Editor)));
    ExpectTitle(screen, u"Edit Appointment", "editor");
}

TEST_F(HelperItems, CommandsThatFindNothingShowNothing) {
    // The store was opened and closed again with nothing done in between. An empty list in the
    // cases below is stricter: not even a logon.
    const std::vector<std::string> quiet{"poom logon", "poom logoff"};
    struct Case {
        std::string command;
        std::vector<std::string> trace;
    } cases[] = {
        {Command("PO O T", "4000000"), quiet},
        {Command("PO O A", "4000000", "0"), quiet},
        {Command("PO E T", "4000000"), quiet},
        {Command("PO O T", "00"), quiet},
        // An oid of another kind: no task or contact operation on it.
        {Command("PO O T", Oid(items.contact)), quiet},
        {Command("PO O C", Oid(items.task)), quiet},
        {Command("PO O A", Oid(items.task), "0"), quiet},
        {Command("PO E A", Oid(items.contact), "0"), quiet},
        // Commands that run nothing do not even open the store.
        {"PO O T5|", {}},
        {"PO O T 55", {}},
        {"po o t " + Oid(items.task) + "|", {}},
        {"PO D A " + Oid(items.single) + "|0", {}},
        {"", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        Run(test.command, {}, {});
        EXPECT_EQ(Store(), test.trace);
        // Checked apart from Store(), which picks only store and message box lines and would miss
        // a dialog.
        EXPECT_EQ(TraceLines(device, {"dialog "}), std::vector<std::string>{});
    }
    // The four are the seeded contact, task, single and weekly appointment. Counting once after
    // the loop covers all the cases, among them the "PO D A" command that names the single
    // appointment.
    EXPECT_EQ(StoredItems(device).size(), 4u) << "nothing was added or removed";
}

}  // namespace
}  // namespace ppc::testing
