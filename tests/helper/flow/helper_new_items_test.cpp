// New appointments and tasks made by tessaly: saved before their dialog
// shows, so they stay whatever the user does there, and turned from the
// viewer into the editor by the helper's second thread (command 105).
#include <gtest/gtest.h>

#include <bit>

#include "helper_device.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

using pimstore::ItemKind;
using pimstore::TextField;

// The viewer is in front before the watcher's first look, half a second
// after its start: two more seconds of slack for a loaded machine.
const std::string WaitForTheWatcher = "wait 2500\n";

// The one item the command added to the seeded store.
std::optional<pimstore::ItemRecord> Added(const DeviceFolder& device) {
    // The seeded store holds four items, so exactly five means one was added, and the last has the
    // highest oid. None added and two added both give an empty answer.
    std::vector<pimstore::ItemRecord> items = StoredItems(device);
    if (items.size() != 5) return std::nullopt;
    return items.back();
}

// Compares doubles without any tolerance; a value off by its last bit fails.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// Runs the same command twice, leaving the editor once by "cancel" and once by "ok", each time on
// a fresh device. Either way the item must be in the store with the times given, because it was
// saved before any dialog opened.
TEST(HelperNewItems, ANewAppointmentIsSavedAsNoSubjectThenItsViewerTurnsIntoItsEditor) {
    const int64_t start = Minutes(2026, 12, 21, 14, 5), end = Minutes(2026, 12, 21, 15, 20);
    for (const char* closing : {"cancel", "ok"}) {
        SCOPED_TRACE(closing);
        DeviceFolder device;
        SeedStore(device);
        // The order of the script matters: the first picture is taken before the wait, while the
        // viewer is up, the second after it, when the editor has taken its place. The button
        // therefore reaches the editor, not the viewer.
        const ProgramRun run =
            RunHelper(device, "PO C A " + std::to_string(start) + "|" + std::to_string(end),
                      Shot(device, "viewer.png") + WaitForTheWatcher + Shot(device, "editor.png") + "button " +
                          closing + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::optional<pimstore::ItemRecord> added = Added(device);
        ASSERT_TRUE(added);
        const std::string oid = std::to_string(added->oid);
        // The save stands before the display, and the viewer closes with 105 rather than with a
        // button's code.
        std::vector<std::string> expected{"poom logon",
                                          "poom save appointment " + oid,
                                          "poom display appointment " + oid,
                                          "dialog open \"Appointment\"",
                                          "dialog close \"Appointment\" 105",
                                          "poom edit appointment " + oid,
                                          "dialog open \"Edit Appointment\""};
        // The editor's "ok" saves before it closes.
        if (std::string(closing) == "ok") expected.push_back("poom save appointment " + oid);
        // The dialog's result is 1 for "ok" and 2 for "cancel", the values of IDOK and IDCANCEL.
        expected.push_back(std::string("dialog close \"Edit Appointment\" ") + (std::string(closing) == "ok" ? "1" : "2"));
        expected.push_back("poom logoff");
        EXPECT_EQ(TraceLines(device, {"poom ", "dialog "}), expected);
        EXPECT_EQ(added->kind, ItemKind::Appointment);
        EXPECT_EQ(added->Text(TextField::Subject), u"No Subject");
        // Both must be set before they are dereferenced below, so this one stops the test.
        ASSERT_TRUE(added->start && added->end);
        EXPECT_EQ(Bits(*added->start), Bits(DayValue(start)));
        EXPECT_EQ(Bits(*added->end), Bits(DayValue(end)));
        const gdi::Surface viewer = ReadScreenshot(device.Path("viewer.png"));
        const gdi::Surface editor = ReadScreenshot(device.Path("editor.png"));
        ExpectTitle(viewer, u"Appointment", "viewer");
        ExpectTitle(editor, u"Edit Appointment", "editor");
        // The reference opens the stored item in the editor directly, so equal screens show that
        // the way through the viewer leaves no trace in the picture.
        EXPECT_TRUE(SameSurface(editor, ReferenceScreen(device, added->oid, std::nullopt, ItemScreen::Editor)));
    }
}

// From 15:00 to 09:00 on the same day: the two times are neither swapped nor moved, and the item
// is saved like any other.
TEST(HelperNewItems, AStartAfterItsEndIsKeptAsGiven) {
    DeviceFolder device;
    SeedStore(device);
    const int64_t start = Minutes(2026, 12, 21, 15, 0), end = Minutes(2026, 12, 21, 9, 0);
    const ProgramRun run = RunHelper(device, "PO C A " + std::to_string(start) + "|" + std::to_string(end),
                                     WaitForTheWatcher + "button cancel\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::optional<pimstore::ItemRecord> added = Added(device);
    ASSERT_TRUE(added);
    ASSERT_TRUE(added->start && added->end);
    EXPECT_EQ(Bits(*added->start), Bits(DayValue(start)));
    EXPECT_EQ(Bits(*added->end), Bits(DayValue(end)));
}

// The store refuses a date outside 1900-01-01 to 2999-12-31 when the
// helper puts it: the helper looks at no result, and the new item is then
// neither saved nor shown. 99999999999 reads as 2147483647 minutes, a day
// of the year 5983; the last minute of 2999 is kept.
TEST(HelperNewItems, ADateOutsideTheStoresMakesNothing) {
    // One minute after lastMinute is midnight of 1 January 3000, so the cases meet the limit from
    // both sides: an end at lastMinute is kept, an end at lastMinute + 1 is refused.
    const int64_t year5000 = Minutes(5000, 6, 1, 10, 0), lastMinute = Minutes(2999, 12, 31, 23, 59);
    // Joins letters and minutes as the helper reads them: "PO C A", -30 and 30 give "PO C A
    // -30|30".
    auto command = [](const char* letters, int64_t first, int64_t second) {
        return std::string(letters) + " " + std::to_string(first) + "|" + std::to_string(second);
    };
    // One bad date is enough to refuse the item, whichever of the two it is. The start 1367997120
    // lies past 2999 as well, but stands for no date, so in that case it is the due date that is
    // refused.
    const struct {
        std::string command;
        bool kept;
    } cases[] = {
        {"PO C A 99999999999|99999999999", false},
        {command("PO C A", year5000, year5000 + 60), false},
        {command("PO C A", lastMinute - 60, lastMinute + 1), false},  // ends on 1 January 3000
        {command("PO C A", -30, 30), false},  // 29 December 1899 from 23:30
        {"PO C T 4294967296|4294967296", false},
        {command("PO C T", 1367997120, year5000), false},  // no start, due in 5000
        {command("PO C T", year5000, lastMinute), false},
        {command("PO C A", lastMinute - 60, lastMinute), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.command);
        DeviceFolder device;
        SeedStore(device);
        // Only a kept item opens a dialog that the script has to close; the others run with an
        // empty script.
        const ProgramRun run = RunHelper(device, test.command, test.kept ? WaitForTheWatcher + "button cancel\n" : "");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        const std::optional<pimstore::ItemRecord> added = Added(device);
        EXPECT_EQ(added.has_value(), test.kept);
        // The checks below are for refused items; a kept one has five items in the store and more
        // lines in the trace.
        if (test.kept) continue;
        // Added is also empty when two items were made, so the count is checked by itself.
        EXPECT_EQ(StoredItems(device).size(), 4u) << "the seeded items alone";
        // The helper still logs on and off, with no save, display or dialog between.
        EXPECT_EQ(TraceLines(device, {"poom ", "dialog "}), (std::vector<std::string>{"poom logon", "poom logoff"}));
    }
}

// The time of day is cut off, not rounded: a start on 20 December at 23:59 is stored as 20
// December, where rounding would give the 21st. Likewise 17:45 on 31 December stays on that day.
TEST(HelperNewItems, ANewTaskKeepsWholeDaysAndTheNoDateStartStaysUnset) {
    struct Case {
        int64_t start, due;
        // Empty when the stored task must have no start at all, rather than a start of zero.
        std::optional<double> storedStart;
        double storedDue;
    } cases[] = {
        // 1367997120 minutes are the store's no-date, 1 January 4501.
        {1367997120, Minutes(2026, 12, 31, 17, 45), std::nullopt, DayValue(Minutes(2026, 12, 31))},
        {Minutes(2026, 12, 20, 23, 59), Minutes(2026, 12, 22, 0, 1), DayValue(Minutes(2026, 12, 20)),
         DayValue(Minutes(2026, 12, 22))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.start);
        DeviceFolder device;
        SeedStore(device);
        // The picture is taken after the watcher has acted, so it shows the editor and its title
        // is "Edit Task".
        const ProgramRun run = RunHelper(device, "PO C T " + std::to_string(test.start) + "|" + std::to_string(test.due),
                                         WaitForTheWatcher + Shot(device, "task.png") + "button cancel\n");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::optional<pimstore::ItemRecord> added = Added(device);
        ASSERT_TRUE(added);
        const std::string oid = std::to_string(added->oid);
        // There is one save only: "cancel" in the editor adds none, and the task stays in the
        // store all the same.
        EXPECT_EQ(TraceLines(device, {"poom "}),
                  (std::vector<std::string>{"poom logon", "poom save task " + oid, "poom display task " + oid,
                                            "poom edit task " + oid, "poom logoff"}));
        EXPECT_EQ(added->kind, ItemKind::Task);
        EXPECT_EQ(added->Text(TextField::Subject), u"") << "a new task gets no subject";
        EXPECT_EQ(added->start.has_value(), test.storedStart.has_value());
        // The bits are compared only when both sides have a start; a start on one side alone has
        // already failed above.
        if (added->start && test.storedStart) {
            EXPECT_EQ(Bits(*added->start), Bits(*test.storedStart));
        }
        ASSERT_TRUE(added->due);
        EXPECT_EQ(Bits(*added->due), Bits(test.storedDue));
        ExpectTitle(ReadScreenshot(device.Path("task.png")), u"Edit Task", "task");
    }
}

}  // namespace
}  // namespace ppc::testing
