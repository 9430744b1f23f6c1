// A series in a zone of its own through the object model: its occurrences
// keep their time on its zone's clock, shown on the device's, across both
// zones' changes to and from summer time; a changed occurrence is still
// found by its day, and a zone that names no zone of the tz database leaves
// the series floating.
#include "store_fixture.h"

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "com/automation_date.h"

namespace ppc::pimstore::testing {
namespace {

double At(int year, int month, int day, int hour = 0, int minute = 0) {
    return com::AutomationDate(year, month, day, hour, minute);
}

// The device's zone (the host's TZ) for the test, set back afterwards.
class DeviceZoneForTest {
public:
    explicit DeviceZoneForTest(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~DeviceZoneForTest() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// A VTIMEZONE as import keeps it; only its TZID names the zone.
std::u16string Definition(const std::string& tzid) {
    return kernel::ToUtf16("BEGIN:VTIMEZONE\r\nTZID:" + tzid +
                           "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
                           "END:STANDARD\r\nEND:VTIMEZONE\r\n");
}

// khal's "Monthly lunch": the 15th of each month at 12:00 in Berlin, an
// hour, stored on a device in UTC at its first occurrence's 11:00.
ItemRecord MonthlyLunch(const std::string& tzid = "Europe/Berlin", int deviceHour = 11) {
    ItemRecord series = Subjected(ItemKind::Appointment, u"Monthly lunch");
    series.start = At(2027, 1, 15, deviceHour);
    series.end = At(2027, 1, 15, deviceHour + 1);
    series.timeZone = Definition(tzid);
    Recurrence monthly;
    monthly.type = RecurrenceType::Monthly;
    monthly.dayOfMonth = 15;
    monthly.patternStart = *series.start;
    series.recurrence = monthly;
    return series;
}

template <typename Interface>
struct Held {
    Interface* object = nullptr;
    Held() = default;
    Held(Held&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~Held() {
        if (object) object->Release();
    }
    Interface** Out() { return &object; }
    IDispatch** Dispatch() { return reinterpret_cast<IDispatch**>(&object); }
    Interface* operator->() { return object; }
};

struct Expected {
    const char* what;
    double asked;
    std::optional<double> start;
};

class ZonedOccurrences : public StoreFixture {
protected:
    void TearDown() override {
        LogOff();
        StoreFixture::TearDown();
    }
    void LogOff() {
        if (!application_.object) return;
        application_->Logoff();
        application_->Release();
        application_.object = nullptr;
    }

    uint32_t Saved(ItemRecord series) {
        EXPECT_EQ(OpenStore()->Save(series), S_OK);
        return series.oid;
    }

    // The series as the helper fetches it, by its oid.
    Held<IAppointment> Series(uint32_t oid) {
        if (!application_.object) application_.object = Logon();
        Held<IAppointment> series;
        EXPECT_EQ(application_->GetItemFromOid(long(oid), series.Dispatch()), S_OK);
        return series;
    }
    Held<IAppointment> Occurrence(uint32_t oid, double date) {
        Held<IAppointment> series = Series(oid);
        Held<IRecurrencePattern> pattern;
        Held<IAppointment> occurrence;
        if (series.object && SUCCEEDED(series->GetRecurrencePattern(pattern.Out()))) {
            pattern->GetOccurrence(date, occurrence.Out());
        }
        return occurrence;
    }
    // The start of the occurrence on the day of `date`, to the minute.
    std::optional<double> StartOn(uint32_t oid, double date) {
        Held<IAppointment> occurrence = Occurrence(oid, date);
        if (!occurrence.object) return std::nullopt;
        double start = 0;
        EXPECT_EQ(occurrence->get_Start(&start), S_OK);
        return std::round(start * 1440) / 1440;
    }

    void ExpectStarts(uint32_t oid, std::initializer_list<Expected> cases) {
        for (const Expected& each : cases) {
            const auto start = StartOn(oid, each.asked);
            ASSERT_EQ(start.has_value(), each.start.has_value()) << each.what;
            if (start) {
                EXPECT_NEAR(*start, *each.start, 1e-9) << each.what;
            }
        }
    }

    Held<IPOutlookApp> application_;
};

TEST_F(ZonedOccurrences, BerlinsMonthlyLunchOnADeviceInUtcKeepsNoonInBerlin) {
    const DeviceZoneForTest utc("UTC");
    const uint32_t lunch = Saved(MonthlyLunch());
    for (int month = 1; month <= 12; ++month) {
        // Berlin is an hour ahead of UTC in winter and two in summer, from
        // the last Sunday of March to the last one of October.
        const int hour = month >= 4 && month <= 10 ? 10 : 11;
        const auto start = StartOn(lunch, At(2027, month, 15, 23, 59));
        ASSERT_TRUE(start) << "month " << month;
        EXPECT_NEAR(*start, At(2027, month, 15, hour), 1e-9) << "month " << month;
    }
    EXPECT_FALSE(StartOn(lunch, At(2027, 6, 14))) << "no occurrence the day before";
    // The occurrence ends an hour later, in summer too.
    Held<IAppointment> june = Occurrence(lunch, At(2027, 6, 15));
    ASSERT_TRUE(june.object);
    double end = 0;
    june->get_End(&end);
    EXPECT_NEAR(end, At(2027, 6, 15, 11), 1e-6);
}

TEST_F(ZonedOccurrences, NewYorkSeenFromBerlinAcrossTheWeeksTheirClocksChangeApart) {
    const DeviceZoneForTest berlin("Europe/Berlin");
    // Mondays at 09:00 in New York, from 1 March 2027: 15:00 in Berlin while
    // both keep the same time, 14:00 while New York has summer time and
    // Berlin not yet (14 to 28 March) or no more (31 October to 7 November).
    ItemRecord review = Subjected(ItemKind::Appointment, u"Review");
    review.start = At(2027, 3, 1, 15);
    review.end = At(2027, 3, 1, 16);
    review.timeZone = Definition("America/New_York");
    Recurrence weekly;
    weekly.type = RecurrenceType::Weekly;
    weekly.dayOfWeekMask = 2;  // Monday
    weekly.patternStart = *review.start;
    review.recurrence = weekly;
    const uint32_t oid = Saved(review);
    ExpectStarts(oid,
                 {{"1 March, both in winter", At(2027, 3, 1), At(2027, 3, 1, 15)},
                  {"8 March", At(2027, 3, 8), At(2027, 3, 8, 15)},
                  {"15 March, New York in summer time", At(2027, 3, 15), At(2027, 3, 15, 14)},
                  {"22 March", At(2027, 3, 22), At(2027, 3, 22, 14)},
                  {"29 March, Berlin too", At(2027, 3, 29), At(2027, 3, 29, 15)},
                  {"25 October, both in summer time", At(2027, 10, 25), At(2027, 10, 25, 15)},
                  {"1 November, Berlin back in winter", At(2027, 11, 1), At(2027, 11, 1, 14)},
                  {"8 November, New York too", At(2027, 11, 8), At(2027, 11, 8, 15)},
                  {"a Tuesday", At(2027, 3, 16), std::nullopt}});

    // Mondays at 18:30 in New York are Tuesdays at 00:30 in Berlin (the
    // pattern's days are the device's), but Mondays at 23:30 in the weeks
    // apart: the occurrence is found on the day it shows.
    ItemRecord late = Subjected(ItemKind::Appointment, u"Late call");
    late.start = At(2027, 3, 2, 0, 30);
    late.end = At(2027, 3, 2, 1);
    late.timeZone = Definition("America/New_York");
    weekly.dayOfWeekMask = 4;  // Tuesday
    weekly.patternStart = *late.start;
    late.recurrence = weekly;
    const uint32_t lateOid = Saved(late);
    ExpectStarts(lateOid,
                 {{"Tuesday 2 March", At(2027, 3, 2), At(2027, 3, 2, 0, 30)},
                  {"Monday 15 March, on the Monday", At(2027, 3, 15), At(2027, 3, 15, 23, 30)},
                  {"Tuesday 16 March has none", At(2027, 3, 16), std::nullopt},
                  {"Tuesday 30 March again", At(2027, 3, 30), At(2027, 3, 30, 0, 30)},
                  {"Monday 29 March has none", At(2027, 3, 29), std::nullopt}});
}

TEST_F(ZonedOccurrences, AChangedOccurrenceOfAZonedSeriesIsFoundByItsDay) {
    const DeviceZoneForTest utc("UTC");
    const uint32_t lunch = Saved(MonthlyLunch());
    {
        // June's lunch moves to 14:00 UTC with a subject of its own.
        Held<IAppointment> june = Occurrence(lunch, At(2027, 6, 15));
        ASSERT_TRUE(june.object);
        BSTR subject = SysAllocString(u"Lunch, later");
        june->put_Subject(subject);
        SysFreeString(subject);
        june->put_Start(At(2027, 6, 15, 14));
        june->put_End(At(2027, 6, 15, 15));
        ASSERT_EQ(june->Save(), S_OK);
        // July's is saved as it is: at its 10:00 it stays the pattern's.
        Held<IAppointment> july = Occurrence(lunch, At(2027, 7, 15));
        ASSERT_TRUE(july.object);
        ASSERT_EQ(july->Save(), S_OK);
        // August's is deleted.
        Held<IAppointment> august = Occurrence(lunch, At(2027, 8, 15));
        ASSERT_TRUE(august.object);
        ASSERT_EQ(august->Delete(), S_OK);
    }
    LogOff();
    Held<IAppointment> june = Occurrence(lunch, At(2027, 6, 15, 8));
    ASSERT_TRUE(june.object);
    BSTR subject = nullptr;
    june->get_Subject(&subject);
    EXPECT_EQ(std::u16string(subject), u"Lunch, later");
    SysFreeString(subject);
    EXPECT_EQ(StartOn(lunch, At(2027, 6, 15)), At(2027, 6, 15, 14));
    EXPECT_EQ(StartOn(lunch, At(2027, 7, 15)), At(2027, 7, 15, 10));
    EXPECT_FALSE(StartOn(lunch, At(2027, 8, 15)));
    ItemRecord stored;
    ASSERT_EQ(OpenStore()->Read(lunch, stored), S_OK);
    ASSERT_EQ(stored.recurrence->exceptions.size(), 1u) << "July's, as the pattern makes it, is no exception";
    EXPECT_EQ(stored.recurrence->exceptions[0].originalDay, com::DayNumber(2027, 6, 15));
    EXPECT_EQ(stored.recurrence->deletedDays, std::vector<int64_t>{com::DayNumber(2027, 8, 15)});
}

TEST_F(ZonedOccurrences, AZoneThatNamesNoZoneFileLeavesTheSeriesFloating) {
    // On a device in New York, the lunch at 12:00 in Berlin is at 06:00 in
    // January, but at 07:00 on 15 March, New York in summer time and Berlin
    // not; a floating series keeps its 06:00. So does one whose zone would
    // be Berlin's, or UTC's (the host's /etc/localtime), only by a way out
    // of the zone folder.
    const DeviceZoneForTest newYork("America/New_York");
    const struct {
        const char* what;
        std::string tzid;
    } cases[] = {
        {"up out of the folder", "../../../../usr/share/zoneinfo/Europe/Berlin"},
        {"up and back in", "Europe/../Europe/Berlin"},
        {"a name of the folder linked to a file outside it", "localtime"},
        {"absolute", "/etc/localtime"},
        {"unknown", "Mars/Olympus"},
        {"a folder", "Europe"},
        {"no name", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const uint32_t lunch = Saved(MonthlyLunch(each.tzid, 6));
        EXPECT_EQ(StartOn(lunch, At(2027, 3, 15)), At(2027, 3, 15, 6));
        EXPECT_EQ(StartOn(lunch, At(2027, 1, 15)), At(2027, 1, 15, 6));
    }
    // A maker's prefix before a zone's name is the zone, as import reads it.
    const uint32_t prefixed = Saved(MonthlyLunch("/freeassociation.sourceforge.net/Europe/Berlin", 6));
    EXPECT_EQ(StartOn(prefixed, At(2027, 3, 15)), At(2027, 3, 15, 7));
}

TEST_F(ZonedOccurrences, ASeriesInTheDevicesOwnZoneKeepsItsTimeOfDayEvenWhereTheClocksSkipIt) {
    const DeviceZoneForTest berlin("Europe/Berlin");
    // Daily at 02:30 in Berlin: on 28 March 2027 the clocks skip from 02:00
    // to 03:00; a floating series, and one in the device's zone, still
    // shows 02:30 that day, as it always has.
    for (const char* tzid : {"", "Europe/Berlin"}) {
        SCOPED_TRACE(tzid);
        ItemRecord early = Subjected(ItemKind::Appointment, u"Early");
        early.start = At(2027, 3, 25, 2, 30);
        early.end = At(2027, 3, 25, 3);
        if (*tzid) early.timeZone = Definition(tzid);
        Recurrence daily;
        daily.patternStart = *early.start;
        early.recurrence = daily;
        const uint32_t oid = Saved(early);
        EXPECT_EQ(StartOn(oid, At(2027, 3, 28)), At(2027, 3, 28, 2, 30));
        EXPECT_EQ(StartOn(oid, At(2027, 7, 1)), At(2027, 7, 1, 2, 30));
    }
}

}  // namespace
}  // namespace ppc::pimstore::testing
