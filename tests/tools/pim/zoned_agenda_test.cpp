// pim agenda lists a series in a zone of its own at its time on that zone's
// clock, in the device's zone: khal's Berlin lunch on a host in UTC, and a
// New York series seen from Berlin in the weeks their clocks change apart,
// with its deleted and changed occurrences where they fell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// The Monthly lunch as khal writes it in Berlin.
const std::string MonthlyLunch = Calendar(
    "BEGIN:VEVENT\r\nUID:monthly-lunch@example.com\r\nDTSTAMP:20270101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20270115T120000\r\nDTEND;TZID=Europe/Berlin:20270115T130000\r\n"
    "RRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\nSUMMARY:Monthly lunch\r\nEND:VEVENT\r\n");

// Mondays at 09:00 and at 18:30 in New York from 1 March 2027, each with a
// deleted and a changed occurrence in the weeks New York has summer time
// and Berlin not.
const std::string NewYorkMondays = Calendar(
    "BEGIN:VEVENT\r\nUID:review@example.com\r\nDTSTAMP:20270101T000000Z\r\n"
    "DTSTART;TZID=America/New_York:20270301T090000\r\nDTEND;TZID=America/New_York:20270301T100000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=America/New_York:20270322T090000\r\nSUMMARY:Review\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:review@example.com\r\nDTSTAMP:20270101T000000Z\r\n"
    "RECURRENCE-ID;TZID=America/New_York:20271101T090000\r\n"
    "DTSTART;TZID=America/New_York:20271101T100000\r\nDTEND;TZID=America/New_York:20271101T110000\r\n"
    "SUMMARY:Review, later\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:late-call@example.com\r\nDTSTAMP:20270101T000000Z\r\n"
    "DTSTART;TZID=America/New_York:20270301T183000\r\nDTEND;TZID=America/New_York:20270301T190000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=America/New_York:20270322T183000\r\nSUMMARY:Late call\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:late-call@example.com\r\nDTSTAMP:20270101T000000Z\r\n"
    "RECURRENCE-ID;TZID=America/New_York:20270315T183000\r\n"
    "DTSTART;TZID=America/New_York:20270315T170000\r\nDTEND;TZID=America/New_York:20270315T173000\r\n"
    "SUMMARY:Late call, earlier\r\nEND:VEVENT\r\n");

std::string Imported(PimFolder& folder, const std::string& calendar, const char* zone) {
    const std::filesystem::path file = folder.root / "calendar.ics";
    std::ofstream(file, std::ios::binary) << calendar;
    const PimResult imported = folder.Run({"import", file.string()}, "device", zone);
    EXPECT_EQ(imported.exitCode, 0) << imported.errors;
    return imported.errors;
}

TEST(ZonedAgenda, BerlinsMonthlyLunchOnAHostInUtcIsAtTenInBerlinsSummer) {
    PimFolder folder;
    EXPECT_EQ(Imported(folder, MonthlyLunch, "UTC"), "");
    std::string expected;
    for (int month = 1; month <= 12; ++month) {
        const bool summer = month >= 4 && month <= 10;
        char line[64];
        std::snprintf(line, sizeof line, "2027-%02d-15T%s\t1\tappointment\tMonthly lunch\n", month,
                      summer ? "10:00" : "11:00");
        expected += line;
    }
    EXPECT_EQ(folder.Run({"agenda", "2027-01-01", "2027-12-31"}, "device", "UTC").output, expected);
}

TEST(ZonedAgenda, NewYorkSeenFromBerlinAcrossTheWeeksTheirClocksChangeApart) {
    PimFolder folder;
    EXPECT_EQ(Imported(folder, NewYorkMondays, "Europe/Berlin"), "");
    // 09:00 in New York is 15:00 in Berlin, 14:00 from 14 to 28 March and
    // from 31 October to 7 November; 18:30 is 00:30 the next day, 23:30 the
    // same day then.
    EXPECT_EQ(folder.Run({"agenda", "2027-03-01", "2027-04-01"}).output,
              "2027-03-01T15:00\t1\tappointment\tReview\n"
              "2027-03-02T00:30\t2\tappointment\tLate call\n"
              "2027-03-08T15:00\t1\tappointment\tReview\n"
              "2027-03-09T00:30\t2\tappointment\tLate call\n"
              "2027-03-15T14:00\t1\tappointment\tReview\n"
              "2027-03-15T22:00\t2\tappointment\tLate call, earlier\n"
              "2027-03-29T15:00\t1\tappointment\tReview\n"
              "2027-03-30T00:30\t2\tappointment\tLate call\n");
    EXPECT_EQ(folder.Run({"agenda", "2027-10-25", "2027-11-09"}).output,
              "2027-10-25T15:00\t1\tappointment\tReview\n"
              "2027-10-26T00:30\t2\tappointment\tLate call\n"
              "2027-11-01T15:00\t1\tappointment\tReview, later\n"
              "2027-11-01T23:30\t2\tappointment\tLate call\n"
              "2027-11-08T15:00\t1\tappointment\tReview\n"
              "2027-11-09T00:30\t2\tappointment\tLate call\n");
    // The export names the deleted and changed occurrences as they came.
    const std::string out = (folder.root / "out.ics").string();
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", out}).exitCode, 0);
    const std::string written = ppc::testing::ReadWholeFile(out);
    for (const char* line : {"EXDATE;TZID=America/New_York:20270322T090000\r\n",
                             "RECURRENCE-ID;TZID=America/New_York:20271101T090000\r\n",
                             "EXDATE;TZID=America/New_York:20270322T183000\r\n",
                             "RECURRENCE-ID;TZID=America/New_York:20270315T183000\r\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
    }
}

}  // namespace
}  // namespace ppc::pim::testing
