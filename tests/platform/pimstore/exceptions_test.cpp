// Changed and deleted occurrences of a series through the object model:
// each kept by the day it originally fell on, read back by that day, the
// other days untouched, and what a new pattern keeps of them.
#include "store_fixture.h"

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <utility>

#include "com/automation_date.h"

namespace ppc::pimstore::testing {
namespace {

using Exceptions = StoreFixture;

// An automation date counts days, with the time as the fraction: 09:00 adds 9 / 24 = 0.375. All
// dates here lie in 2026.
double At(int month, int day, int hour = 0, int minute = 0) { return com::AutomationDate(2026, month, day, hour, minute); }
// The whole-day number under which a recurrence keeps its deleted days and the original days of
// its exceptions.
int64_t Day(int month, int day) { return com::DayNumber(2026, month, day); }

// Owns one reference to a COM object and releases it when it goes out of scope. It can be moved
// but not copied, and a move leaves the source null, so each reference is released once.
template <typename Interface>
struct Held {
    Interface* object = nullptr;
    Held() = default;
    // Takes over the reference the caller already has; it adds none.
    explicit Held(Interface* taken) : object(taken) {}
    Held(Held&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    Held(const Held&) = delete;
    ~Held() {
        if (object) object->Release();
    }
    // Hands out the bare pointer for a call to fill and releases nothing first, so use it only on
    // a Held that is still empty.
    Interface** Out() { return &object; }
    // For calls that return an IDispatch. The pointer is then used as Interface without a
    // QueryInterface, so the call must yield an object of that very kind.
    IDispatch** Dispatch() { return reinterpret_cast<IDispatch**>(&object); }
    Interface* operator->() { return object; }
};

// Takes ownership of the string: copies it, then frees it. A null string, which is how an empty
// one may arrive, becomes an empty copy.
std::u16string Text(BSTR text) {
    std::u16string copy = text ? text : u"";
    SysFreeString(text);
    return copy;
}

// The property to set is passed as a member pointer, so one helper serves subject, location and
// body. The string stays the caller's under COM rules and is freed here after the call; its length
// is passed along, so the view needs no terminator.
void PutText(IAppointment* appointment, HRESULT (IAppointment::*put)(BSTR), std::u16string_view value) {
    BSTR text = SysAllocStringLen(value.data(), UINT(value.size()));
    EXPECT_EQ((appointment->*put)(text), S_OK);
    SysFreeString(text);
}

// What an occurrence shows through its interface.
struct Seen {
    // Compared as a whole, dates included, and exactly; that works only because SeenOf rounds the
    // dates first.
    std::u16string subject, location, body, categories;
    double start = 0, end = 0;
    bool reminderSet = false;
    long reminderMinutes = 0;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a mismatch in readable form. Dates in 2026 have five digits before the point,
// so a precision of 12 leaves seven after it, finer than a second (about 0.0000116 of a day).
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << kernel::ToUtf8(seen.subject) << ", " << kernel::ToUtf8(seen.location) << ", "
               << kernel::ToUtf8(seen.body) << ", " << kernel::ToUtf8(seen.categories) << ", " << std::setprecision(12)
               << seen.start << " to " << seen.end << ", reminder " << seen.reminderSet << " " << seen.reminderMinutes
               << "}";
}

Seen SeenOf(IAppointment* appointment) {
    Seen seen;
    // Used again for each string property; Text frees the string before the next call overwrites
    // the pointer.
    BSTR text = nullptr;
    appointment->get_Subject(&text);
    seen.subject = Text(text);
    appointment->get_Location(&text);
    seen.location = Text(text);
    appointment->get_Body(&text);
    seen.body = Text(text);
    appointment->get_Categories(&text);
    seen.categories = Text(text);
    appointment->get_Start(&seen.start);
    appointment->get_End(&seen.end);
    VARIANT_BOOL set = VARIANT_FALSE;
    appointment->get_ReminderSet(&set);
    seen.reminderSet = set != VARIANT_FALSE;
    appointment->get_ReminderMinutesBeforeStart(&seen.reminderMinutes);
    // Dates to the second, as the editor and the store keep them.
    seen.start = std::round(seen.start * 86400) / 86400;
    // A day has 86400 seconds: scaling up, rounding and scaling back removes the tiny differences
    // that would break the exact comparison of Seen.
    seen.end = std::round(seen.end * 86400) / 86400;
    return seen;
}

// A daily stand-up from Monday 7 December 2026, 09:00 to 09:30, eight times.
ItemRecord StandUp() {
    ItemRecord series = Subjected(ItemKind::Appointment, u"Stand-up");
    series.Text(TextField::Location) = u"Room 4";
    series.Text(TextField::Body) = u"Blockers first.";
    series.Text(TextField::Categories) = u"Work";
    series.start = At(12, 7, 9);
    series.end = At(12, 7, 9, 30);
    series.reminderSet = true;
    series.reminderMinutes = 10;
    // Only the start and the count are set. The tests rely on a default Recurrence being daily
    // with no days skipped, so the eight occurrences fall on 7 to 14 December.
    Recurrence daily;
    daily.patternStart = *series.start;
    daily.occurrences = 8;
    series.recurrence = daily;
    return series;
}

// What an untouched occurrence on that day must show. The values repeat those of StandUp and have
// to change together with them.
Seen SeriesOn(int month, int day) {
    return {u"Stand-up", u"Room 4", u"Blockers first.", u"Work", At(month, day, 9), At(month, day, 9, 30), true, 10};
}

// Reaches occurrences the way a program does: item by oid, its pattern, then the occurrence for a
// date. It fetches the series anew for each call, so a change is seen again only if it went
// through the store. The application pointer is borrowed, not counted, so its owner must outlive
// the session.
class Session {
public:
    explicit Session(IPOutlookApp* application) : application_(application) {}

    // The series as a fresh object, as another program would fetch it.
    Held<IAppointment> Series(uint32_t oid) {
        Held<IAppointment> series;
        EXPECT_EQ(application_->GetItemFromOid(long(oid), series.Dispatch()), S_OK);
        return series;
    }

    // The occurrence on the day of `date`: S_OK and the object, or the failure.
    HRESULT Occurrence(uint32_t oid, double date, IAppointment** occurrence) {
        // The series and its pattern are released on return while the occurrence lives on, so the
        // occurrence has to work without the test holding either of them.
        Held<IAppointment> series = Series(oid);
        if (!series.object) return E_FAIL;
        Held<IRecurrencePattern> pattern;
        if (const HRESULT got = series->GetRecurrencePattern(pattern.Out()); FAILED(got)) return got;
        return pattern->GetOccurrence(date, occurrence);
    }

    // No value means that the day has no occurrence. In that case the failed call must also have
    // left the out pointer null.
    std::optional<Seen> SeenOn(uint32_t oid, double date) {
        Held<IAppointment> occurrence;
        if (FAILED(Occurrence(oid, date, occurrence.Out()))) {
            EXPECT_EQ(occurrence.object, nullptr);
            return std::nullopt;
        }
        return SeenOf(occurrence.object);
    }

    // Changes the occurrence on that day and saves it; the save's result.
    HRESULT Change(uint32_t oid, double date, const std::function<void(IAppointment*)>& change) {
        Held<IAppointment> occurrence;
        const HRESULT got = Occurrence(oid, date, occurrence.Out());
        EXPECT_EQ(got, S_OK);
        // Returns before the change is called, which would otherwise be handed a null occurrence.
        if (FAILED(got)) return got;
        change(occurrence.object);
        return occurrence->Save();
    }

    // Follows the same path as Change but ends in Delete, so a missing occurrence fails the test
    // here as well.
    HRESULT Remove(uint32_t oid, double date) {
        Held<IAppointment> occurrence;
        const HRESULT got = Occurrence(oid, date, occurrence.Out());
        EXPECT_EQ(got, S_OK);
        return FAILED(got) ? got : occurrence->Delete();
    }

private:
    IPOutlookApp* application_;
};

// The steps of a table build on each other: changed holds the whole difference from the series so
// far, not just what this step adds. The last step below therefore lists the 9th again beside the
// 11th.
struct Step {
    const char* what;
    double day;  // of the occurrence changed
    std::function<void(IAppointment*)> change;  // none: the occurrence is deleted
    // What each day shows from this step on, where it differs from the
    // series; nothing for a day with no occurrence.
    std::map<int, std::optional<Seen>> changed;
};

TEST_F(Exceptions, EachDayGivesItsOwnOccurrenceAndTheOthersTheSeries) {
    ItemRecord series = StandUp();
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    Held<IPOutlookApp> application(Logon());
    Session session(application.object);

    // Each expected state starts as a copy of the one before, so the subject given in the first
    // step must survive both moves.
    Seen longer = SeriesOn(12, 9);
    longer.subject = u"Stand-up, the long one";
    Seen later = longer;
    later.start = At(12, 9, 14);
    later.end = At(12, 9, 15, 30);
    Seen nextDay = later;
    nextDay.start = At(12, 10, 11);
    nextDay.end = At(12, 10, 12, 15);
    // The third is asked for at 09:00, at midnight and at 23:59 of the 9th: only the day of the
    // date may count. After its move to the 10th it is still found under the 9th, and the 10th
    // still shows its own occurrence.
    const Step steps[] = {
        {"the third gets a subject of its own", At(12, 9, 9),
         [](IAppointment* occurrence) { PutText(occurrence, &IAppointment::put_Subject, u"Stand-up, the long one"); },
         {{9, longer}}},
        {"the third moves to the afternoon, keeping its subject", At(12, 9),
         [](IAppointment* occurrence) {
             occurrence->put_Start(At(12, 9, 14));
             occurrence->put_End(At(12, 9, 15, 30));
         },
         {{9, later}}},
        {"the third moves to the next day; it stays the third", At(12, 9, 23, 59),
         [](IAppointment* occurrence) {
             occurrence->put_Start(At(12, 10, 11));
             occurrence->put_End(At(12, 10, 12, 15));
         },
         {{9, nextDay}}},
        {"the fifth is deleted", At(12, 11, 9), nullptr, {{9, nextDay}, {11, std::nullopt}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const HRESULT done = step.change ? session.Change(series.oid, step.day, step.change)
                                         : session.Remove(series.oid, step.day);
        ASSERT_EQ(done, S_OK);
        // Read back day by day, from before the series to after its end.
        for (int day = 5; day <= 16; ++day) {
            std::optional<Seen> expected;
            if (day >= 7 && day <= 14) expected = SeriesOn(12, day);
            // The entry found may itself hold no value, as for the deleted 11th; it then replaces
            // the series' expected occurrence with none.
            if (const auto own = step.changed.find(day); own != step.changed.end()) expected = own->second;
            EXPECT_EQ(session.SeenOn(series.oid, At(12, day, 12)), expected) << "on 2026-12-" << day;
        }
    }
    // The series itself is as it was, and knows its changed and deleted days.
    Held<IAppointment> stored = session.Series(series.oid);
    EXPECT_EQ(SeenOf(stored.object), SeriesOn(12, 7));
    ItemRecord read;
    ASSERT_EQ(OpenStore()->Read(series.oid, read), S_OK);
    EXPECT_EQ(read.recurrence->deletedDays, std::vector<int64_t>{Day(12, 11)});
    // Three saves of the same occurrence leave one exception, updated each time. The deleted 11th
    // is kept in the other list only.
    ASSERT_EQ(read.recurrence->exceptions.size(), 1u);
    const OccurrenceException& third = read.recurrence->exceptions[0];
    EXPECT_EQ(third.originalDay, Day(12, 9));
    EXPECT_EQ(third.subject, u"Stand-up, the long one");
    EXPECT_EQ(third.location, std::nullopt) << "what it does not change stays the series'";
    EXPECT_EQ(third.reminderSet, std::nullopt);
}

TEST_F(Exceptions, AnOccurrenceKeepsOnlyWhatItChanges) {
    ItemRecord series = StandUp();
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    Held<IPOutlookApp> application(Logon());
    Session session(application.object);
    // Saved as it is, or changed and changed back: no exception at all.
    ASSERT_EQ(session.Change(series.oid, At(12, 8), [](IAppointment*) {}), S_OK);
    ASSERT_EQ(session.Change(series.oid, At(12, 10),
                             [](IAppointment* occurrence) { PutText(occurrence, &IAppointment::put_Location, u"Hall"); }),
              S_OK);
    // Room 4 is the series' own location, so this save has to take away the exception that "Hall"
    // made.
    ASSERT_EQ(session.Change(series.oid, At(12, 10),
                             [](IAppointment* occurrence) { PutText(occurrence, &IAppointment::put_Location, u"Room 4"); }),
              S_OK);
    // Notes, reminder and an empty location are an occurrence's own too.
    ASSERT_EQ(session.Change(series.oid, At(12, 12),
                             [](IAppointment* occurrence) {
                                 PutText(occurrence, &IAppointment::put_Body, u"Demo day.");
                                 PutText(occurrence, &IAppointment::put_Location, u"");
                                 // The series has 10 minutes, so 30 is a difference worth keeping.
                                 occurrence->put_ReminderMinutesBeforeStart(30);
                             }),
              S_OK);
    ItemRecord read;
    ASSERT_EQ(OpenStore()->Read(series.oid, read), S_OK);
    // Only the 12th is left; the 8th, saved unchanged, and the 10th, changed back, must leave
    // nothing.
    ASSERT_EQ(read.recurrence->exceptions.size(), 1u);
    EXPECT_EQ(read.recurrence->exceptions[0].originalDay, Day(12, 12));

    // Its categories are the series': changing them on one occurrence fails.
    Held<IAppointment> occurrence;
    ASSERT_EQ(session.Occurrence(series.oid, At(12, 13), occurrence.Out()), S_OK);
    BSTR categories = SysAllocString(u"Private");
    // The refusal comes from the setter itself, before any Save. The string is still freed by the
    // test.
    EXPECT_EQ(occurrence->put_Categories(categories), E_INVALIDARG);
    SysFreeString(categories);

    // The series changes: what the occurrence kept stays, the rest follows.
    {
        Held<IAppointment> stored = session.Series(series.oid);
        PutText(stored.object, &IAppointment::put_Location, u"Room 5");
        PutText(stored.object, &IAppointment::put_Subject, u"Daily");
        ASSERT_EQ(stored->Save(), S_OK);
    }
    // Body, location and reminder are the occurrence's own, while the new subject comes from the
    // series. The location stays empty rather than becoming Room 5: an empty text counts as a
    // change, unlike a field that is not set.
    Seen twelfth = SeriesOn(12, 12);
    twelfth.subject = u"Daily";
    twelfth.location = u"";
    twelfth.body = u"Demo day.";
    twelfth.reminderMinutes = 30;
    EXPECT_EQ(session.SeenOn(series.oid, At(12, 12)), twelfth);
    // The 13th kept nothing of its own, since its categories were refused, so it follows the
    // series in both fields.
    Seen thirteenth = SeriesOn(12, 13);
    thirteenth.subject = u"Daily";
    thirteenth.location = u"Room 5";
    EXPECT_EQ(session.SeenOn(series.oid, At(12, 13)), thirteenth);
}

TEST_F(Exceptions, AnOccurrenceThatIsNoLongerThereIsNotSaved) {
    Held<IPOutlookApp> application(Logon());
    Session session(application.object);
    // An occurrence of a series never saved has nothing to be kept with.
    Held<IAppointment> fresh;
    ASSERT_EQ(application->CreateItem(olAppointmentItem, fresh.Dispatch()), S_OK);
    {
        Held<IRecurrencePattern> pattern;
        ASSERT_EQ(fresh->GetRecurrencePattern(pattern.Out()), S_OK);
        // Setting a type makes the new appointment recur in memory, though no store has it yet.
        ASSERT_EQ(pattern->put_RecurrenceType(olRecursDaily), S_OK);
        DATE start = 0;
        fresh->get_Start(&start);
        Held<IAppointment> occurrence;
        // The day after the start is the second daily occurrence. It can be read without a saved
        // series; saving or deleting it is what fails.
        ASSERT_EQ(pattern->GetOccurrence(start + 1, occurrence.Out()), S_OK);
        EXPECT_EQ(occurrence->Save(), E_POOM_NOOCCURRENCE);
        EXPECT_EQ(occurrence->Delete(), E_POOM_NOOCCURRENCE);
    }

    // Another program shortens the series while this one holds its sixth.
    ItemRecord series = StandUp();
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    Held<IAppointment> sixth;
    ASSERT_EQ(session.Occurrence(series.oid, At(12, 12), sixth.Out()), S_OK);
    // Four occurrences end on the 10th, so the sixth, on the 12th, is gone from the store while
    // its object is still held. The record is saved through the store directly, so the session's
    // objects are not told.
    series.recurrence->occurrences = 4;
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    PutText(sixth.object, &IAppointment::put_Subject, u"Gone");
    EXPECT_EQ(sixth->Save(), E_POOM_NOOCCURRENCE);
    EXPECT_EQ(sixth->Delete(), E_POOM_NOOCCURRENCE);
    ItemRecord read;
    ASSERT_EQ(OpenStore()->Read(series.oid, read), S_OK);
    // A refused save or delete must not leave a trace in the series either.
    EXPECT_TRUE(read.recurrence->exceptions.empty());
    EXPECT_TRUE(read.recurrence->deletedDays.empty());
}

TEST_F(Exceptions, ASeriesSavedByAnObjectReadEarlierKeepsTheOccurrencesChangedMeanwhile) {
    ItemRecord series = StandUp();
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    Held<IPOutlookApp> application(Logon());
    Session session(application.object);
    // Fetched before the two changes below, so this object's own idea of the series knows nothing
    // of them.
    Held<IAppointment> early = session.Series(series.oid);
    ASSERT_EQ(session.Remove(series.oid, At(12, 8)), S_OK);
    ASSERT_EQ(session.Change(series.oid, At(12, 9),
                             [](IAppointment* occurrence) { PutText(occurrence, &IAppointment::put_Subject, u"Own"); }),
              S_OK);
    PutText(early.object, &IAppointment::put_Location, u"Room 6");
    // Saving must write the new location without putting the older, empty lists of changed and
    // deleted days back over the stored ones.
    ASSERT_EQ(early->Save(), S_OK);
    EXPECT_EQ(session.SeenOn(series.oid, At(12, 8)), std::nullopt);
    ASSERT_TRUE(session.SeenOn(series.oid, At(12, 9)));
    EXPECT_EQ(session.SeenOn(series.oid, At(12, 9))->subject, u"Own");
    // The 9th changed only its subject, so its location follows the one just saved by the early
    // object.
    EXPECT_EQ(session.SeenOn(series.oid, At(12, 9))->location, u"Room 6");

    // Deleting an occurrence through its own series object takes the day
    // out of that object's pattern at once.
    Held<IRecurrencePattern> pattern;
    ASSERT_EQ(early->GetRecurrencePattern(pattern.Out()), S_OK);
    {
        Held<IAppointment> tenth;
        // This occurrence comes from the pattern of the object still held, not from a fresh one as
        // in Session, so its deletion has to show in that same pattern without another fetch.
        ASSERT_EQ(pattern->GetOccurrence(At(12, 10), tenth.Out()), S_OK);
        ASSERT_EQ(tenth->Delete(), S_OK);
    }
    Held<IAppointment> none;
    // Failure codes are negative, so any failure will do here.
    EXPECT_LT(pattern->GetOccurrence(At(12, 10), none.Out()), 0);
}

// A series with occurrences changed on Tuesday 8, Wednesday 9 and Monday 14
// December and deleted on Thursday 10 and Friday 11, then given a new
// pattern: what falls on one of the new pattern's days stays.
struct PatternChange {
    const char* what;
    // Gets both the series and its pattern, because some cases set properties of the appointment
    // and others of the pattern. The test saves the series afterwards.
    std::function<void(IAppointment*, IRecurrencePattern*)> change;
    std::vector<int> changedDays, deletedDays;  // kept, December
};

TEST_F(Exceptions, ANewPatternKeepsTheChangesThatFallOnItsDays) {
    // An exception stays if the new pattern still has its day. Every other day gives 7, 9, 11, 13
    // and so on, which keeps the changed 9th and the deleted 11th. Mondays and Wednesdays give 7,
    // 9, 14, 16 and so on, which keeps the 9th and 14th but neither deleted day. Three times gives
    // 7, 8 and 9.
    const PatternChange cases[] = {
        {"every other day", [](IAppointment*, IRecurrencePattern* pattern) { pattern->put_Interval(2); }, {9}, {11}},
        {"Mondays and Wednesdays",
         [](IAppointment*, IRecurrencePattern* pattern) {
             pattern->put_RecurrenceType(olRecursWeekly);
             pattern->put_DayOfWeekMask(olMonday | olWednesday);
         },
         {9, 14},
         {}},
        {"three times", [](IAppointment*, IRecurrencePattern* pattern) { pattern->put_Occurrences(3); }, {8, 9}, {}},
        {"until the 10th",
         [](IAppointment*, IRecurrencePattern* pattern) { pattern->put_PatternEndDate(At(12, 10)); },
         {8, 9},
         {10}},
        {"from the 9th", [](IAppointment*, IRecurrencePattern* pattern) { pattern->put_PatternStartDate(At(12, 9, 9)); },
         {9, 14},
         {10, 11}},
        {"the same days, the series renamed",
         [](IAppointment* series, IRecurrencePattern*) { PutText(series, &IAppointment::put_Subject, u"Daily"); },
         {8, 9, 14},
         {10, 11}},
        {"the same days, an hour later",
         [](IAppointment* series, IRecurrencePattern*) {
             // The occurrences keep their days and only their hour moves, so all exceptions must
             // stay: they are tied to the day, not to the time.
             series->put_Start(At(12, 7, 10));
             series->put_End(At(12, 7, 10, 30));
         },
         {8, 9, 14},
         {10, 11}},
        {"no longer recurring",
         [](IAppointment* series, IRecurrencePattern*) { series->ClearRecurrencePattern(); },
         {},
         {}},
    };
    for (const PatternChange& test : cases) {
        SCOPED_TRACE(test.what);
        // A new record for each case, so no case starts with the exceptions of another.
        ItemRecord series = StandUp();
        // Ten occurrences run from the 7th to the 16th, which covers all five days changed or
        // deleted below.
        series.recurrence->occurrences = 10;
        ASSERT_EQ(OpenStore()->Save(series), S_OK);
        Held<IPOutlookApp> application(Logon());
        Session session(application.object);
        for (int day : {8, 9, 14}) {
            ASSERT_EQ(session.Change(series.oid, At(12, day),
                                     [&](IAppointment* occurrence) {
                                         PutText(occurrence, &IAppointment::put_Subject, u"Changed");
                                         // The time moves to 16:00 on the same day, so a kept
                                         // change can be told from the series by its start as well
                                         // as by its subject.
                                         occurrence->put_Start(At(12, day, 16));
                                         occurrence->put_End(At(12, day, 17));
                                     }),
                      S_OK);
        }
        for (int day : {10, 11}) ASSERT_EQ(session.Remove(series.oid, At(12, day)), S_OK);
        {
            Held<IAppointment> stored = session.Series(series.oid);
            Held<IRecurrencePattern> pattern;
            ASSERT_EQ(stored->GetRecurrencePattern(pattern.Out()), S_OK);
            test.change(stored.object, pattern.object);
            ASSERT_EQ(stored->Save(), S_OK);
        }
        ItemRecord read;
        ASSERT_EQ(OpenStore()->Read(series.oid, read), S_OK);
        // Compared in the order in which they are read, so both lists must come back from the
        // store by ascending day.
        std::vector<int> changed, deleted;
        if (read.recurrence) {
            for (const auto& exception : read.recurrence->exceptions)
                changed.push_back(com::DateOfDayNumber(exception.originalDay).day);
            for (int64_t day : read.recurrence->deletedDays) deleted.push_back(com::DateOfDayNumber(day).day);
        }
        EXPECT_EQ(changed, test.changedDays);
        EXPECT_EQ(deleted, test.deletedDays);
        // A kept change still shows on its day; a dropped one's day, if the
        // new pattern has it, shows the series.
        for (int day : test.changedDays) {
            const auto seen = session.SeenOn(series.oid, At(12, day));
            ASSERT_TRUE(seen) << day;
            EXPECT_EQ(seen->subject, u"Changed") << day;
            // Checks that the change kept its own time, even where the series itself was moved to
            // 10:00.
            EXPECT_EQ(seen->start, At(12, day, 16)) << day;
        }
        if (read.recurrence) {
            const auto eighth = session.SeenOn(series.oid, At(12, 8));
            if (eighth && std::find(test.changedDays.begin(), test.changedDays.end(), 8) == test.changedDays.end()) {
                EXPECT_NE(eighth->subject, u"Changed");
            }
        }
        // Made to recur again, it has no changed or deleted day left.
        if (!read.recurrence) {
            Held<IAppointment> stored = session.Series(series.oid);
            Held<IRecurrencePattern> pattern;
            ASSERT_EQ(stored->GetRecurrencePattern(pattern.Out()), S_OK);
            // Setting a type is enough to make the item recur again. All five days must then show
            // the plain series, so clearing the pattern has to have dropped its exceptions for
            // good rather than hidden them.
            ASSERT_EQ(pattern->put_RecurrenceType(olRecursDaily), S_OK);
            ASSERT_EQ(stored->Save(), S_OK);
            for (int day : {8, 9, 10, 11, 14}) {
                ASSERT_TRUE(session.SeenOn(series.oid, At(12, day))) << day;
                EXPECT_EQ(session.SeenOn(series.oid, At(12, day))->subject, u"Stand-up") << day;
            }
        }
        application->Logoff();
    }
}

TEST_F(Exceptions, DeletingTheSeriesOrTheChangedOccurrenceLeavesNoExceptionBehind) {
    ItemRecord series = StandUp();
    ASSERT_EQ(OpenStore()->Save(series), S_OK);
    Held<IPOutlookApp> application(Logon());
    Session session(application.object);
    for (int day : {8, 9}) {
        ASSERT_EQ(session.Change(series.oid, At(12, day),
                                 [](IAppointment* occurrence) { PutText(occurrence, &IAppointment::put_Subject, u"x"); }),
                  S_OK);
    }
    // The 8th was changed before and is now deleted, so its stored change has to go as well.
    ASSERT_EQ(session.Remove(series.oid, At(12, 8)), S_OK);
    auto store = OpenStore();
    // Looks into the table itself, since a row left behind would not show through the objects. A
    // new statement for each call sees the current rows, and -1 for a failed query matches neither
    // expected count.
    auto exceptionRows = [&] {
        Statement count(store->Connection(), "SELECT count(*) FROM exceptions");
        return count.Step() == SQLITE_ROW ? count.Integer(0) : -1;
    };
    // Two occurrences were changed and one of them deleted: only the row of the 9th may be left.
    EXPECT_EQ(exceptionRows(), 1);
    Held<IAppointment> stored = session.Series(series.oid);
    Held<IItem> item;
    ASSERT_EQ(stored->QueryInterface(IID_IItem, reinterpret_cast<void**>(item.Out())), S_OK);
    ASSERT_EQ(item->Delete(), S_OK);
    // The count covers the whole table, which works because this test's store holds just the one
    // series.
    EXPECT_EQ(exceptionRows(), 0);
}

}  // namespace
}  // namespace ppc::pimstore::testing
