// The dates the store keeps, 1900-01-01 to 2999-12-31: a date outside them
// is refused where it comes in, by the object model's puts (and then the
// item is neither saved nor shown) and by every save of the store.
#include "store_fixture.h"

#include <functional>
#include <iomanip>
#include <limits>

#include "com/automation_date.h"
#include "pimstore/store_dates.h"

namespace ppc::pimstore::testing {
namespace {

using StoreDates = StoreFixture;

// Owns one COM reference and releases it at the end of the scope, also when an ASSERT leaves the
// test early. Braces around a raw pointer hand its reference over without an AddRef.
template <typename Interface>
struct Held {
    Interface* object = nullptr;
    ~Held() {
        if (object) object->Release();
    }
    // Lets CreateItem, which gives back an IDispatch, write straight into the typed pointer.
    // Nothing held before is released, so call it only while object is null, and with an item kind
    // that matches Interface.
    IDispatch** Dispatch() { return reinterpret_cast<IDispatch**>(&object); }
    Interface* operator->() { return object; }
};

const double Year5000 = com::AutomationDate(5000, 6, 1, 10, 0);
// The last whole minute of the range; the cases add seconds to it to reach the very edge.
const double LastMinute = com::AutomationDate(2999, 12, 31, 23, 59);
const double FirstMidnight = com::AutomationDate(1900, 1, 1);

// The edges lie half a second off the calendar ones. 0.4 seconds before FirstMidnight rounds up to
// 1900-01-01 and is kept, while a full second before it stays in 1899. 59 seconds after LastMinute
// is 23:59:59 and kept, while 59.6 rounds into 3000. In a negative automation date the fraction
// still counts forward from its day, so -0.5 is noon on 1899-12-30. NaN needs a case because every
// ordered comparison with it is false.
TEST_F(StoreDates, TheRangeIsRoundedToTheSecondAsItIsShown) {
    const struct {
        double date;
        bool kept;
    } cases[] = {
        {FirstMidnight, true},
        {FirstMidnight - 0.4 / 86400, true},  // shown as 1900-01-01 00:00:00
        {FirstMidnight - 1.0 / 86400, false},
        {LastMinute + 59.0 / 86400, true},
        {LastMinute + 59.6 / 86400, false},  // shown as 3000-01-01 00:00:00
        {com::AutomationDate(3000, 1, 1), false},
        {Year5000, false},
        {POOM_NO_DATE, false},  // a no-date is no date; where one may be unset the put says so
        {com::AutomationDate(1899, 12, 29, 0, 30), false},
        {com::AutomationDate(1800, 1, 1, 12, 0), false},
        {com::AutomationDate(100, 1, 1, 6, 0), false},
        {-0.5, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& test : cases) {
        // Seventeen digits tell apart doubles that differ by a fraction of a second, which the
        // default precision would print alike.
        EXPECT_EQ(IsStoreDate(test.date), test.kept) << std::setprecision(17) << test.date;
    }
    EXPECT_EQ(StoreDateRange(), "1900-01-01 to 2999-12-31");
}

// A put of a date outside the range fails, and the item it was made on is
// then neither saved nor shown: a caller that does not look at the put's
// result (the helper) saves nothing.
TEST_F(StoreDates, APutOutsideTheRangeIsRefusedAndTheItemIsNeitherSavedNorShown) {
    using Put = HRESULT (*)(IDispatch* item, double date);
    const struct {
        const char* what;
        int kind;
        // A lambda without captures converts to this plain function pointer. Each one casts the
        // item to the interface of its kind, so kind and put have to agree in every row. In the
        // DueDate row, 2147483647 / 1440 is about 1491308 days, which falls in 5983.
        Put put;
        double date;
    } cases[] = {
        {"appointment Start in 5000", olAppointmentItem,
         [](IDispatch* item, double date) { return reinterpret_cast<IAppointment*>(item)->put_Start(date); }, Year5000},
        {"appointment End in 5000", olAppointmentItem,
         [](IDispatch* item, double date) { return reinterpret_cast<IAppointment*>(item)->put_End(date); }, Year5000},
        {"appointment Start of no date", olAppointmentItem,
         [](IDispatch* item, double date) { return reinterpret_cast<IAppointment*>(item)->put_Start(date); },
         POOM_NO_DATE},
        {"appointment Start before the epoch", olAppointmentItem,
         [](IDispatch* item, double date) { return reinterpret_cast<IAppointment*>(item)->put_Start(date); },
         com::AutomationDate(1899, 12, 29, 0, 30)},
        {"task DueDate in 5983", olTaskItem,
         [](IDispatch* item, double date) { return reinterpret_cast<ITask*>(item)->put_DueDate(date); },
         2147483647 * (1 / 1440.0)},
        {"task StartDate in 3000", olTaskItem,
         [](IDispatch* item, double date) { return reinterpret_cast<ITask*>(item)->put_StartDate(date); },
         com::AutomationDate(3000, 1, 1)},
        {"pattern end in 5000", olAppointmentItem,
         [](IDispatch* item, double date) {
             // The date is put on the pattern, an object of its own that is released before the
             // item is saved. The refusal still has to reach the appointment, since the loop
             // expects its Save to fail.
             IRecurrencePattern* pattern = nullptr;
             EXPECT_EQ(reinterpret_cast<IAppointment*>(item)->GetRecurrencePattern(&pattern), S_OK);
             const HRESULT result = pattern->put_PatternEndDate(date);
             pattern->Release();
             return result;
         },
         Year5000},
    };
    Held<IPOutlookApp> application{Logon()};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // A new item for each case, so that a refusal remembered by one cannot make the next one
        // pass.
        Held<IDispatch> item;
        ASSERT_EQ(application->CreateItem(test.kind, item.Dispatch()), S_OK);
        // The put itself reports E_INVALIDARG. The calls below carry no date and still fail with
        // E_POOM_DATERANGE, so the item has to remember the refusal.
        EXPECT_EQ(test.put(item.object, test.date), E_INVALIDARG);
        Held<IItem> generic;
        ASSERT_EQ(item.object->QueryInterface(IID_IItem, reinterpret_cast<void**>(&generic.object)), S_OK);
        EXPECT_EQ(generic->Save(), E_POOM_DATERANGE);
        EXPECT_EQ(generic->Display(), E_POOM_DATERANGE) << "nothing is shown";
        EXPECT_EQ(generic->Edit(nullptr), E_POOM_DATERANGE);
        const auto kind = test.kind == olTaskItem ? ItemKind::Task : ItemKind::Appointment;
        // Counted through the store rather than the object model. The cases share one store, so
        // the count stays 0 only if none of them saved anything.
        EXPECT_EQ(CountOf(*OpenStore(), kind), 0) << "nothing is stored";
    }
}

// The edges are kept as given; a refused date put right by a kept one
// lets the item be saved; a task's dates may be unset.
TEST_F(StoreDates, DatesWithinTheRangeAreKeptAndARefusalIsPutRight) {
    Held<IPOutlookApp> application{Logon()};
    Held<IAppointment> appointment;
    ASSERT_EQ(application->CreateItem(olAppointmentItem, appointment.Dispatch()), S_OK);
    EXPECT_EQ(appointment->put_Start(Year5000), E_INVALIDARG);
    // An accepted put of the same property clears the refusal; without that the Save below would
    // fail.
    EXPECT_EQ(appointment->put_Start(FirstMidnight), S_OK);
    EXPECT_EQ(appointment->put_End(LastMinute), S_OK);
    ASSERT_EQ(appointment->Save(), S_OK);
    long oid = 0;
    ASSERT_EQ(appointment->get_Oid(&oid), S_OK);
    ItemRecord stored;
    ASSERT_EQ(OpenStore()->Read(uint32_t(oid), stored), S_OK);
    // Compared exactly: the rounding to the second only decides whether a date is accepted, and
    // the stored value is not rounded.
    EXPECT_EQ(stored.start, FirstMidnight);
    EXPECT_EQ(stored.end, LastMinute);

    Held<ITask> task;
    ASSERT_EQ(application->CreateItem(olTaskItem, task.Dispatch()), S_OK);
    EXPECT_EQ(task->put_DueDate(Year5000), E_INVALIDARG);
    // No date is refused for an appointment's Start but accepted here, and it also clears the
    // refusal of Year5000, as the Save below shows.
    EXPECT_EQ(task->put_DueDate(POOM_NO_DATE), S_OK) << "a task's due date may be unset";
    EXPECT_EQ(task->put_StartDate(LastMinute), S_OK);
    EXPECT_EQ(task->Save(), S_OK);
}

// The store itself refuses such a date, whichever way the item came.
TEST_F(StoreDates, EverySaveOfTheStoreRefusesADateOutsideTheRange) {
    auto store = OpenStore();
    // Saved once with good dates, so that the cases below can try their changes as updates of a
    // stored item. It has a recurrence because two of the cases change its pattern.
    ItemRecord appointment = Subjected(ItemKind::Appointment, u"Meeting");
    appointment.start = LastMinute - 1.0 / 24;
    appointment.end = LastMinute;
    appointment.recurrence = Recurrence{};
    appointment.recurrence->patternStart = *appointment.start;
    ASSERT_EQ(store->Save(appointment), S_OK);

    const struct {
        const char* what;
        std::function<void(ItemRecord&)> change;
        const char* named;
    } cases[] = {
        {"a start in 5000", [](ItemRecord& record) { record.start = Year5000; }, "Start"},
        {"an end in 3000", [](ItemRecord& record) { record.end = com::AutomationDate(3000, 1, 1); }, "End"},
        {"a pattern that ends in 5000", [](ItemRecord& record) { record.recurrence->patternEnd = Year5000; },
         "PatternEndDate"},
        {"a pattern that starts before 1900", [](ItemRecord& record) { record.recurrence->patternStart = -1.25; },
         "PatternStartDate"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ItemRecord changed = appointment;
        test.change(changed);
        // Asserted first because the next line dereferences the result. Each case changes one
        // date, so the name has to be that of the changed one.
        ASSERT_TRUE(FirstDateOutsideStore(changed));
        EXPECT_EQ(FirstDateOutsideStore(changed)->name, test.named);
        EXPECT_EQ(store->Save(changed), E_POOM_DATERANGE) << "an update";
        // Without its oid and UID the same record counts as a new item, which takes Save down its
        // other path.
        changed.oid = 0;
        changed.uid.clear();
        EXPECT_EQ(store->Save(changed), E_POOM_DATERANGE) << "an insert";
        size_t replaced = 0;
        EXPECT_EQ(store->SaveAllByUid(std::span<ItemRecord>(&changed, 1), &replaced), E_POOM_DATERANGE);
    }
    ItemRecord task = Subjected(ItemKind::Task, u"Late");
    task.due = Year5000;
    EXPECT_EQ(store->Save(task), E_POOM_DATERANGE);
    EXPECT_EQ(FirstDateOutsideStore(task)->name, "DueDate");

    // An occurrence moved outside the range, or one on a day beyond it (the
    // series runs on into 3000), is neither changed nor deleted.
    appointment.recurrence->type = RecurrenceType::Daily;
    // Daily and with no end set, the series also has an occurrence on 3000-01-01. The refusals for
    // lastDay + 1 below are therefore due to the range and not to a day without an occurrence.
    ASSERT_EQ(store->Save(appointment), S_OK);
    const int64_t lastDay = com::DayNumber(2999, 12, 31);
    ItemRecord moved = appointment;
    moved.start = com::AutomationDate(3000, 1, 1, 10, 0);
    moved.end = com::AutomationDate(3000, 1, 1, 11, 0);
    // Here the day is within the range but the new dates are not; in the next call the dates are
    // good but the day is not. Each has to be refused on its own.
    EXPECT_EQ(store->SaveOccurrence(appointment.oid, lastDay, moved), E_POOM_DATERANGE);
    EXPECT_EQ(store->SaveOccurrence(appointment.oid, lastDay + 1, appointment), E_POOM_DATERANGE);
    EXPECT_EQ(store->DeleteOccurrence(appointment.oid, lastDay + 1), E_POOM_DATERANGE);
    // The same call for the last day of the range succeeds, so the refusal above comes from the
    // day alone.
    EXPECT_EQ(store->DeleteOccurrence(appointment.oid, lastDay), S_OK);

    ItemRecord kept;
    ASSERT_EQ(store->Read(appointment.oid, kept), S_OK);
    EXPECT_EQ(kept.start, LastMinute - 1.0 / 24) << "the stored item is as it was";
    // Only the accepted deletion left a trace. The counts below show that no refused insert added
    // an item.
    EXPECT_EQ(kept.recurrence->deletedDays, std::vector<int64_t>{lastDay});
    EXPECT_EQ(CountOf(*store, ItemKind::Appointment), 1);
    EXPECT_EQ(CountOf(*store, ItemKind::Task), 0);
}

}  // namespace
}  // namespace ppc::pimstore::testing
