// The item viewer and editor as a user meets them, driven through the
// device's script in a program of the device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ce/gdi.h"
#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "other_user.h"
#include "program.h"
#include "screenshots.h"

namespace ppc::pimstore {
namespace {

// What one run of the program left behind. The program itself exits with 0, 1 or 2, so the initial
// -1 cannot be mistaken for one of its results. The trace holds only the lines that ItemRunOf lets
// through, in the order they were written.
struct ItemRun {
    int exitCode = -1;
    std::string errors;
    std::vector<std::string> trace;
};

// The test keeps its own store open on pim.vol while the program, a process of its own, opens the
// same file. What the program did is therefore checked twice: through its exit code and trace, and
// by reading the item again through the test's store.
class ItemDialogs : public ::testing::Test {
protected:
    ppc::testing::DeviceFolder device;
    std::shared_ptr<Store> store;
    ItemRecord appointment, contact;

    void SetUp() override {
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // exist before the store is opened.
        std::filesystem::create_directories(device.root);
        store = Store::Open(device.root / "pim.vol").store;
        ASSERT_TRUE(store);
        // Oids from here on lie above 2147483647 and would be negative in a signed 32-bit integer.
        // Every test that passes an oid on the command line or expects one in the trace thus also
        // checks that it stays unsigned on the whole way.
        ASSERT_EQ(store->SetNextOid(2147483650u), S_OK);  // the top bit set, as on a long-used device
        appointment.kind = ItemKind::Appointment;
        appointment.Text(TextField::Subject) = u"Old";
        appointment.Text(TextField::Location) = u"Room 4";
        appointment.start = com::AutomationDate(2026, 12, 17, 10, 0);
        appointment.end = com::AutomationDate(2026, 12, 17, 11, 30);
        // Save writes the new oid into the record. The tests use it afterwards to name the item to
        // the program, so the record must be saved before a run.
        ASSERT_EQ(store->Save(appointment), S_OK);
        contact.kind = ItemKind::Contact;
        contact.Text(TextField::FirstName) = u"Zoë";
        contact.Text(TextField::LastName) = u"Łukasiewicz";
        contact.Text(TextField::CompanyName) = u"Contoso";
        contact.Text(TextField::MobileTelephoneNumber) = u"+1 425 555 0100";
        contact.Text(TextField::Email1Address) = u"zoe@example.com";
        ASSERT_EQ(store->Save(contact), S_OK);
    }
    // Closes the store before the fixture's members are destroyed, while the folder object that
    // its file lies under still exists.
    void TearDown() override { store.reset(); }

    // Runs the program on the item (on its occurrence on `day`, for the
    // occurrence commands).
    ItemRun RunItem(const std::string& command, uint32_t oid, const std::string& script, int64_t day = 0) {
        // A test may run the program more than once; without this, lines of the earlier run could
        // be taken for lines of this one.
        std::filesystem::remove(device.trace);
        // The day is passed for every command. The program reads it as a second number but uses it
        // only for the occurrence commands, so the default 0 does no harm elsewhere.
        const ppc::testing::ProgramRun run = ppc::testing::RunProgram(
            POOM_ITEM_PATH, {command, std::to_string(oid), std::to_string(day)}, device.Environment(script));
        return ItemRunOf(run.exitCode, run.errors);
    }

    // The same with a store file the program cannot write: read-only, and
    // when the test runs as root (who may write it anyway), the program
    // runs as another user.
    ItemRun RunItemOnReadOnlyStore(const std::string& command, uint32_t oid, const std::string& script, int64_t day) {
        namespace fs = std::filesystem;
        // The trace is deleted and made anew, empty, because its permissions can be widened only
        // once it exists. The other user could otherwise be unable to write to a file that this
        // user owns, and the run would leave no trace to compare.
        std::filesystem::remove(device.trace);
        std::ofstream{device.trace};
        const fs::perms everyone = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        const fs::perms everyoneWrites = everyone | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const fs::path storeFile = device.root / "pim.vol";
        fs::permissions(device.trace, everyoneWrites);
        // Replaces all the permission bits, so even the owner loses the right to write. The test's
        // store was opened earlier and keeps the file open; only the program's later opening meets
        // the restriction.
        fs::permissions(storeFile, everyone);
        // Readers of a store in WAL mode share its index, which the test's
        // open store keeps in place.
        for (const char* end : {"-wal", "-shm"}) fs::permissions(storeFile.string() + end, everyoneWrites);
        const ppc::testing::ProgramRun run = ppc::testing::RunProgramAsAnotherUser(
            POOM_ITEM_PATH, {command, std::to_string(oid), std::to_string(day)}, device.Environment(script));
        // Gives the owner the write bit back and, being an addition, leaves the three read bits as
        // they are. The next call sets the read-only bits again, so the function can be used in a
        // loop.
        fs::permissions(storeFile, fs::perms::owner_write, fs::perm_options::add);
        return ItemRunOf(run.exitCode, run.errors);
    }

    // Keeps the lines that begin with one of three words and drops the rest, so that tests can
    // compare the whole list for equality without depending on whatever else the device traces.
    // Searching backwards from position 0 can match only at the start, which makes rfind a test
    // for a prefix.
    ItemRun ItemRunOf(int exitCode, std::string errors) const {
        ItemRun itemRun{exitCode, std::move(errors), {}};
        for (const std::string& line : device.TraceLines()) {
            if (line.rfind("poom ", 0) == 0 || line.rfind("dialog ", 0) == 0 || line.rfind("messagebox ", 0) == 0) {
                itemRun.trace.push_back(line);
            }
        }
        return itemRun;
    }

    // "Review", daily from Saturday 19 December 2026, 14:00 to 15:00, five times.
    ItemRecord SavedSeries() {
        // Only the start and the count are set in the recurrence; its other values stay at their
        // defaults, which give the daily pattern. Five days from the 19th are 19 to 23 December,
        // so the 21st and the 22nd that the tests pick are the third and fourth occurrences.
        ItemRecord series;
        series.kind = ItemKind::Appointment;
        series.Text(TextField::Subject) = u"Review";
        series.start = com::AutomationDate(2026, 12, 19, 14, 0);
        series.end = com::AutomationDate(2026, 12, 19, 15, 0);
        series.recurrence = Recurrence{};
        series.recurrence->patternStart = *series.start;
        series.recurrence->occurrences = 5;
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded here and the test goes on. The returned copy carries the oid that Save gave.
        EXPECT_EQ(store->Save(series), S_OK);
        return series;
    }

    // Reads the item afresh, not the fixture's record, which still holds the values from before
    // the program ran.
    std::u16string StoredSubject() {
        ItemRecord record;
        EXPECT_EQ(store->Read(appointment.oid, record), S_OK);
        return record.Text(TextField::Subject);
    }
};

std::string Oid(const ItemRecord& record) { return std::to_string(record.oid); }

// Rows (below the navigation bar) that hold pixels darker than the dialog's ground.
int RowsWithText(const gdi::Surface& screen, int top, int bottom) {
    // Counts rows of pixels, not lines of text: a line whose glyphs are eight pixels high adds at
    // most eight. Four columns at either edge are left out, so a border there does not count.
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 4; x < 236; ++x) {
            const uint32_t pixel = screen.At(x, y);
            // All three colour channels must be below 0x60. A strongly coloured pixel such as pure
            // red fails the test through its one bright channel and is not taken for text.
            if ((pixel & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Besides the picture, this pins the full order of a plain viewing: logon, display, dialog open,
// dialog closed with 1 by ok, logoff.
TEST_F(ItemDialogs, TheViewerShowsTheFieldsAndOkClosesIt) {
    const std::filesystem::path shot = device.Path("viewer.png");
    const ItemRun run = RunItem("display", contact.oid, "snap " + shot.string() + "\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.trace, (std::vector<std::string>{"poom logon", "poom display contact " + Oid(contact),
                                                   "dialog open \"Contact\"", "dialog close \"Contact\" 1",
                                                   "poom logoff"}));
    // The rows examined run from 26 to 141, since 26 + 4 + 22 + 5 * 18 is 142 and the bottom is
    // excluded. The least number accepted, 36, is six texts of six pixel rows each, low enough not
    // to depend on the exact height of the glyphs.
    const gdi::Surface screen = ppc::testing::ReadScreenshot(shot);
    // ReadScreenshot returns a value, so a check that fails inside it cannot end this test; this
    // line does, before an unusable picture is examined.
    ASSERT_FALSE(HasFailure());
    // The heading and five fields, each a row of text.
    EXPECT_GE(RowsWithText(screen, 26, 26 + 4 + 22 + 5 * 18), 6 * 6);
    ppc::testing::KeepOnFailure(shot, "item-viewer");
}

// Pixels of `text` drawn whole on one line in the system font, as the
// viewer's texts are drawn: glyphs are one bit a pixel, so every glyph drawn
// whole adds the same pixels wherever its line breaks.
int InkOf(std::u16string_view text) {
    // The result is comparable with a count over a screenshot only while the viewer uses the same
    // font and the glyphs are not smoothed. A change of the viewer's font has to be made here too.
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(context, 1200, 40);
    // The previous bitmap and font are remembered because GDI does not delete a bitmap that is
    // still selected into a context; both are put back before the deletions below.
    HGDIOBJ previousBitmap = SelectObject(context, picture);
    HGDIOBJ previousFont = SelectObject(context, GetStockObject(SYSTEM_FONT));
    RECT all{0, 0, 1200, 40};
    // A new bitmap's contents are not defined, so it is painted white first; stray black pixels
    // would be counted as ink.
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 0));
    const std::u16string line(text);
    // DT_NOPREFIX keeps an ampersand as a glyph instead of turning it into an underline. The
    // rectangle clips the text, so the 1200 pixels must hold the longest one: the 40 characters of
    // the company name have 30 pixels each.
    DrawText(context, line.c_str(), int(line.size()), &all, DT_SINGLELINE | DT_NOPREFIX);
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 1200; ++x) ink += GetPixel(context, x, y) == RGB(0, 0, 0) ? 1 : 0;
    SelectObject(context, previousFont);
    SelectObject(context, previousBitmap);
    DeleteObject(picture);
    DeleteDC(context);
    return ink;
}

TEST_F(ItemDialogs, LongValuesWrapWithinTheScreenWithEveryGlyphWhole) {
    ItemRecord person;
    person.kind = ItemKind::Contact;
    person.Text(TextField::FirstName) = u"Someone";
    person.Text(TextField::LastName) = u"Jones";
    person.Text(TextField::CompanyName) = u"Northwind Traders International Holdings";
    person.Text(TextField::Email1Address) = u"someone.jones@example.com";
    ASSERT_EQ(store->Save(person), S_OK);
    const std::filesystem::path shot = device.Path("long-values.png");
    const ItemRun run = RunItem("display", person.oid, "snap " + shot.string() + "\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const gdi::Surface screen = ppc::testing::ReadScreenshot(shot);
    ASSERT_FALSE(HasFailure());

    // The text pixels between the navigation bar and the Edit button are
    // exactly those of the heading, the labels and the values drawn whole.
    int expected = 0;
    // The heading joins the first and last names, which also appear as values of their own, so
    // their glyphs are added twice. A new field or a changed label in the viewer must be entered
    // here, as the comparison is exact.
    for (std::u16string_view text : {u"Someone Jones", u"First name", u"Someone", u"Last name", u"Jones", u"Company",
                                     u"Northwind Traders International Holdings", u"E-mail",
                                     u"someone.jones@example.com"})
        expected += InkOf(text);
    // The ground's colour is taken from a single pixel in the last column, at row 266. This relies
    // on no text being there; with a text pixel as the ground, nearly the whole screen would count
    // as shown.
    const uint32_t ground = screen.At(239, 26 + 240);
    int shown = 0;
    for (int y = 26; y < 26 + 244; ++y)
        for (int x = 0; x < 240; ++x) shown += screen.At(x, y) != ground ? 1 : 0;
    // Equality catches errors in both directions: a glyph cut off or drawn over another lowers the
    // count, and a text or mark that should not be there raises it.
    EXPECT_EQ(shown, expected);
    // The total alone would still be right if whole glyphs ran up to the edge, so the last four
    // columns, 236 to 239, are checked on their own.
    int reaching = 0;
    for (int y = 26; y < 26 + 244; ++y)
        for (int x = 236; x < 240; ++x) reaching += screen.At(x, y) != ground ? 1 : 0;
    EXPECT_EQ(reaching, 0) << "nothing reaches the screen's last columns";
    ppc::testing::KeepOnFailure(shot, "item-viewer-long-values");
}

TEST_F(ItemDialogs, TheViewerShowsAContactsKeptAddressBirthdayAndNotesAndNothingElseItKept) {
    ItemRecord person;
    person.kind = ItemKind::Contact;
    person.Text(TextField::FirstName) = u"Anna";
    person.Text(TextField::LastName) = u"Berg";
    // Lines of a vCard, separated by CR LF. The address has empty components between its
    // semicolons, and the viewer is to show only the two filled ones, joined as "Storgatan 1,
    // Stockholm". The escaped comma of the note is to appear as a plain comma, and 19750601 as
    // 1975-06-01. The photo, the X-ABADR line and the URL are there to be left out.
    person.keptProperties = u"PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD\r\n"
                            u"item1.ADR;type=HOME:;;Storgatan 1;Stockholm;;;\r\nitem1.X-ABADR:se\r\n"
                            u"URL:https://example.se/anna\r\nNOTE:Likes tea\\, not coffee\r\nBDAY:19750601";
    ASSERT_EQ(store->Save(person), S_OK);
    const std::filesystem::path shot = device.Path("kept-properties.png");
    // Opened by its oid, and as a search finds it (which reads no kept properties).
    for (const char* command : {"display", "display-found"}) {
        SCOPED_TRACE(command);
        const ItemRun run = RunItem(command, person.oid, "snap " + shot.string() + "\nbutton ok\n");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const gdi::Surface screen = ppc::testing::ReadScreenshot(shot);
        ASSERT_FALSE(HasFailure());
        int expected = 0;
        // The same sum is expected for both commands. Since it is exact, a photo, URL or X-ABADR
        // text on the screen would raise the count and fail the test, and so would a label for a
        // field that is empty, such as the company.
        for (std::u16string_view text : {u"Anna Berg", u"First name", u"Anna", u"Last name", u"Berg", u"Home addr",
                                         u"Storgatan 1, Stockholm", u"Birthday", u"1975-06-01", u"Notes",
                                         u"Likes tea, not coffee"})
            expected += InkOf(text);
        const uint32_t ground = screen.At(239, 26 + 240);
        int shown = 0;
        for (int y = 26; y < 26 + 244; ++y)
            for (int x = 0; x < 240; ++x) shown += screen.At(x, y) != ground ? 1 : 0;
        EXPECT_EQ(shown, expected);
        // The heading, two fields and three kept properties, a row each.
        EXPECT_GE(RowsWithText(screen, 26, 26 + 4 + 22 + 5 * 18), 6 * 6);
        ppc::testing::KeepOnFailure(shot, std::string("item-viewer-kept-properties-") + command);
    }
}

// The editor saves before it closes: a save that fails keeps it open.
TEST_F(ItemDialogs, EditChangesTheSubjectAndOkStoresIt) {
    // The subject has the focus when the editor opens, so no tab is needed. The caret goes to the
    // end, three backspaces remove the three letters of "Old", and the new text is typed into the
    // empty field.
    const ItemRun run = RunItem("edit", appointment.oid, "key end\nkey back\nkey back\nkey back\ntype New subject\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(StoredSubject(), u"New subject");
    EXPECT_EQ(run.trace, (std::vector<std::string>{"poom logon", "poom edit appointment " + Oid(appointment),
                                                   "dialog open \"Edit Appointment\"",
                                                   "poom save appointment " + Oid(appointment),
                                                   "dialog close \"Edit Appointment\" 1", "poom logoff"}));
    // The editor writes a whole item back, so fields that were not touched are compared as well.
    ItemRecord stored;
    ASSERT_EQ(store->Read(appointment.oid, stored), S_OK);
    EXPECT_EQ(stored.start, appointment.start) << "the other fields are kept";
    EXPECT_EQ(stored.Text(TextField::Location), u"Room 4");
}

TEST_F(ItemDialogs, CancelChangesNothing) {
    // Text is typed first so that there is a change to discard; cancelling an untouched editor
    // would prove nothing.
    const ItemRun run = RunItem("edit", appointment.oid, "type Something else\nbutton Cancel\n");
    EXPECT_EQ(run.exitCode, 1) << "Edit gives S_FALSE on cancel; " << run.errors;
    EXPECT_EQ(StoredSubject(), u"Old");
    // The stored subject shows only the outcome; the trace shows that no save took place at all,
    // not even one that wrote the old values again.
    for (const std::string& line : run.trace) EXPECT_EQ(line.rfind("poom save", 0), std::string::npos) << line;
}

TEST_F(ItemDialogs, TheEditButtonTurnsTheViewerIntoTheEditor) {
    // One script drives both dialogs in turn: "button Edit" closes the viewer, and the following
    // lines go to the editor that opens after it. The caret starts before the text, so "!" gives
    // "!Old".
    const ItemRun run = RunItem("display", appointment.oid, "button Edit\ntype !\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(StoredSubject(), u"!Old");
    EXPECT_EQ(run.trace, (std::vector<std::string>{"poom logon", "poom display appointment " + Oid(appointment),
                                                   "dialog open \"Appointment\"", "dialog close \"Appointment\" 105",
                                                   "poom edit appointment " + Oid(appointment),
                                                   "dialog open \"Edit Appointment\"",
                                                   "poom save appointment " + Oid(appointment),
                                                   "dialog close \"Edit Appointment\" 1", "poom logoff"}));
}

TEST_F(ItemDialogs, CommandOneHundredFivePostedToTheViewerOpensTheEditor) {
    // The program's timer posts the command about 300 ms after it is set. Waiting 800 ms lets the
    // viewer close and the editor open first, so that Cancel reaches the editor and not the
    // viewer.
    const ItemRun run = RunItem("display-post", appointment.oid, "wait 800\nbutton Cancel\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;  // Display itself succeeds; the cancelled edit stores nothing
    EXPECT_EQ(StoredSubject(), u"Old");
    // Stops the test before entries 3 and 4 are read from a shorter trace.
    ASSERT_GE(run.trace.size(), 5u);
    EXPECT_EQ(run.trace[3], "dialog close \"Appointment\" 105");
    EXPECT_EQ(run.trace[4], "poom edit appointment " + Oid(appointment));
}

TEST_F(ItemDialogs, CommandOneHundredFivePostedToTheEditorChangesNothing) {
    // The wait lets the posted command arrive before anything is typed. The trace expected below
    // has one opening and one closing of the dialog, so the command must neither close the editor
    // nor open a second one.
    const ItemRun run = RunItem("edit-post", appointment.oid, "wait 800\ntype x\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(StoredSubject(), u"xOld");
    EXPECT_EQ(run.trace, (std::vector<std::string>{"poom logon", "poom edit appointment " + Oid(appointment),
                                                   "dialog open \"Edit Appointment\"",
                                                   "poom save appointment " + Oid(appointment),
                                                   "dialog close \"Edit Appointment\" 1", "poom logoff"}));
}

TEST_F(ItemDialogs, TheEditorOfAnOccurrenceSavesThatOccurrenceOnly) {
    const ItemRecord series = SavedSeries();
    // A whole day value, the form in which the program takes the day on its command line and in
    // which the store keeps an exception's original day.
    const int64_t day = com::DayNumber(2026, 12, 21);
    // Five fields down from the subject are the notes: an occurrence has no
    // categories of its own to edit.
    const ItemRun run = RunItem("edit-occurrence", series.oid,
                                "key end\ntype , moved\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\n"
                                "type Bring the slides.\nbutton ok\n",
                                day);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string occurrence = Oid(series) + " occurrence 2026-12-21";
    EXPECT_EQ(run.trace, (std::vector<std::string>{"poom logon", "poom edit appointment " + occurrence,
                                                   "dialog open \"Edit Appointment\"",
                                                   "poom save appointment " + occurrence,
                                                   "dialog close \"Edit Appointment\" 1", "poom logoff"}));
    ItemRecord stored;
    ASSERT_EQ(store->Read(series.oid, stored), S_OK);
    EXPECT_EQ(stored.Text(TextField::Subject), u"Review") << "the series is as it was";
    EXPECT_EQ(stored.Text(TextField::Body), u"");
    // An ASSERT, because the next line refers to the first element, which does not exist in an
    // empty list.
    ASSERT_EQ(stored.recurrence->exceptions.size(), 1u);
    const OccurrenceException& changed = stored.recurrence->exceptions[0];
    EXPECT_EQ(changed.originalDay, day);
    EXPECT_EQ(changed.subject, u"Review, moved");
    EXPECT_EQ(changed.body, u"Bring the slides.");
    // A field left alone in the editor stays without a value in the exception, so the occurrence
    // does not get a location of its own.
    EXPECT_EQ(changed.location, std::nullopt);
    // Dates are fractions of days held as floating-point numbers, so the start is compared with a
    // tolerance: 1e-6 of a day is about 0.09 seconds.
    EXPECT_NEAR(changed.start, com::AutomationDate(2026, 12, 21, 14, 0), 1e-6);
}

TEST_F(ItemDialogs, TheViewerShowsAnOccurrenceWithItsOwnValues) {
    const ItemRecord series = SavedSeries();
    const int64_t day = com::DayNumber(2026, 12, 21);
    // The copy keeps the series' oid and recurrence; only the values that differ on that day are
    // changed. SaveOccurrence stores them under the series and the day, so the series itself still
    // says "Review" at 14:00.
    ItemRecord moved = series;
    moved.Text(TextField::Subject) = u"Moved";
    moved.Text(TextField::Location) = u"Hall";
    moved.start = com::AutomationDate(2026, 12, 21, 16, 30);
    moved.end = com::AutomationDate(2026, 12, 21, 17, 30);
    ASSERT_EQ(store->SaveOccurrence(series.oid, day, moved), S_OK);
    const std::filesystem::path shot = device.Path("occurrence.png");
    const ItemRun run = RunItem("display-occurrence", series.oid, "snap " + shot.string() + "\nbutton ok\n", day);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_GE(run.trace.size(), 2u);
    EXPECT_EQ(run.trace[1], "poom display appointment " + Oid(series) + " occurrence 2026-12-21");
    const gdi::Surface screen = ppc::testing::ReadScreenshot(shot);
    ASSERT_FALSE(HasFailure());
    // Exactly the texts of the occurrence's own values are shown.
    int expected = 0;
    // "Moved" stands twice, once for the heading and once for the subject field. The last pair
    // comes from the series' pattern, while the times are those of the occurrence: 16:30 and not
    // 14:00.
    for (std::u16string_view text : {u"Moved", u"Subject", u"Moved", u"Location", u"Hall", u"Starts", u"2026-12-21 16:30",
                                     u"Ends", u"2026-12-21 17:30", u"Occurs", u"Every day, 5 times"})
        expected += InkOf(text);
    const uint32_t ground = screen.At(239, 26 + 240);
    int shown = 0;
    for (int y = 26; y < 26 + 244; ++y)
        for (int x = 0; x < 240; ++x) shown += screen.At(x, y) != ground ? 1 : 0;
    EXPECT_EQ(shown, expected);
    ppc::testing::KeepOnFailure(shot, "item-viewer-occurrence");
}

// A text control holds 30,000 characters unless told more: the editor tells
// each field its text's length, so that saving cuts nothing off.
TEST_F(ItemDialogs, ALongNoteSurvivesAnEditOfAnotherField) {
    // A copy of the fixture's appointment without its oid and uid, so that it is saved as an item
    // of its own and not as a change to the first one.
    ItemRecord lengthy = appointment;
    lengthy.oid = 0;
    lengthy.uid.clear();
    std::u16string notes;
    while (notes.size() < 40000) notes += u"Ninety-nine bottles on the wall; ";
    // The phrase has 33 characters, so the loop stops after 1213 rounds with 40,029 of them, well
    // past the 30,000 a control holds by default.
    lengthy.Text(TextField::Body) = notes;
    ASSERT_EQ(store->Save(lengthy), S_OK);
    // The space after "New" is part of the typed text and gives "New Old". Only the subject is
    // touched, yet ok reads the notes back from their control too.
    const ItemRun run = RunItem("edit", lengthy.oid, "type New \nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ItemRecord stored;
    ASSERT_EQ(store->Read(lengthy.oid, stored), S_OK);
    EXPECT_EQ(stored.Text(TextField::Subject), u"New Old");
    // The length is compared first because a failure then prints two numbers that show how much
    // was cut. The contents are compared inside EXPECT_TRUE, which does not print both long texts.
    EXPECT_EQ(stored.Text(TextField::Body).size(), notes.size());
    EXPECT_TRUE(stored.Text(TextField::Body) == notes);
}

// One way of reaching the editor whose save is to fail. The flag chooses the item, the day and the
// expected texts together, so it must agree with the command.
struct FailedSave {
    const char* what;
    const char* command;
    bool occurrence;
};

TEST_F(ItemDialogs, AFailedSaveSaysWhyAndKeepsTheEditorOpen) {
    const ItemRecord series = SavedSeries();
    const int64_t day = com::DayNumber(2026, 12, 22);
    const FailedSave cases[] = {
        {"an appointment", "edit", false},
        {"an occurrence", "edit-occurrence", true},
    };
    // Both cases use the same store. That works because neither may change anything: each begins
    // with the items as they were saved.
    for (const FailedSave& test : cases) {
        SCOPED_TRACE(test.what);
        const uint32_t oid = test.occurrence ? series.oid : appointment.oid;
        const std::string before = test.occurrence ? "Review" : "Old";
        // "ok" fails; the message box's OK leaves the editor, whose Cancel ends it.
        const ItemRun run = RunItemOnReadOnlyStore(test.command, oid, "type New \nbutton ok\nbutton OK\nbutton Cancel\n",
                                                   test.occurrence ? day : 0);
        EXPECT_EQ(run.exitCode, 1) << "cancelled after the failed save; " << run.errors;
        std::string edit = "poom edit appointment " + std::to_string(oid);
        if (test.occurrence) edit += " occurrence 2026-12-22";
        // No "poom save" line is expected, as that line stands for a save that succeeded. The
        // dialog closes with 2, from Cancel, where a successful ok gives 1, and it does so only
        // after the message box, which shows that the editor outlived the failure.
        EXPECT_EQ(run.trace,
                  (std::vector<std::string>{
                      "poom logon", edit, "dialog open \"Edit Appointment\"",
                      "messagebox \"The appointment was not saved: the store's file is read-only.\" \"Not saved\" 48 1",
                      "dialog close \"Edit Appointment\" 2", "poom logoff"}));
        ItemRecord stored;
        ASSERT_EQ(store->Read(oid, stored), S_OK);
        EXPECT_EQ(kernel::ToUtf8(stored.Text(TextField::Subject)), before);
        // Only the series has a recurrence. Its subject would stay "Review" even if the occurrence
        // had been stored, so the empty list of exceptions is the real proof for that case.
        if (stored.recurrence) {
            EXPECT_TRUE(stored.recurrence->exceptions.empty());
        }
    }
}

// A date typed outside the store's range is refused at its field, naming
// the range, and the editor stays open with nothing saved.
TEST_F(ItemDialogs, ADateOutsideTheStoresIsRefusedAtItsField) {
    // One date beyond each end of the range. Day 0 of an automation date is 30 December 1899, so
    // the second one is also a negative value.
    for (const char* typed : {"5000-06-01 10:00", "1899-12-29 00:30"}) {
        SCOPED_TRACE(typed);
        // The field holds "2026-12-17 10:00", which is 16 characters, so 16 backspaces from its
        // end empty it before the new date is typed.
        std::string script = "key tab\nkey tab\nkey end\n";  // Subject, Location, then Starts
        for (int character = 0; character < 16; ++character) script += "key back\n";
        script += std::string("type ") + typed + "\nbutton ok\nbutton OK\nbutton Cancel\n";
        const ItemRun run = RunItem("edit", appointment.oid, script);
        EXPECT_EQ(run.exitCode, 1) << "cancelled after the refusal; " << run.errors;
        // The message quotes the field's name, and the trace writes a quote within a text with a
        // backslash before it, hence the doubled escapes in this literal.
        EXPECT_EQ(run.trace, (std::vector<std::string>{
                                 "poom logon", "poom edit appointment " + Oid(appointment),
                                 "dialog open \"Edit Appointment\"",
                                 "messagebox \"\\\"Starts\\\" is outside the dates the store holds, 1900-01-01 to "
                                 "2999-12-31.\" \"Edit\" 48 1",
                                 "dialog close \"Edit Appointment\" 2", "poom logoff"}));
        ItemRecord stored;
        ASSERT_EQ(store->Read(appointment.oid, stored), S_OK);
        // The program's exit code would be 1 after Cancel in any case; reading the start again
        // shows that the refused date was not stored before the message appeared.
        EXPECT_EQ(stored.start, appointment.start);
    }
}

}  // namespace
}  // namespace ppc::pimstore
