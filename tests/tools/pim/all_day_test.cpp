// --all-day on pim add appointment and pim edit: whole days from midnight to
// midnight, written as dates, and back to a timed hour.
#include <gtest/gtest.h>

#include <cmath>

#include "com/automation_date.h"
#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

double At(int year, int month, int day, int hour = 0) { return com::AutomationDate(year, month, day, hour); }

TEST(AllDay, AddAndEditMakeWholeDaysAndBackAndTheExportWritesDates) {
    struct Case {
        const char* what;
        std::vector<std::string> add;
        std::vector<std::string> edit;  // after the add, when given
        double start, end;
    };
    const std::vector<Case> cases = {
        {"one day", {"--start", "2027-02-11", "--all-day", "yes"}, {}, At(2027, 2, 11), At(2027, 2, 12)},
        {"the end is the last day", {"--start", "2027-02-11", "--end", "2027-02-13", "--all-day", "yes"}, {},
         At(2027, 2, 11), At(2027, 2, 14)},
        {"a time of day is dropped", {"--start", "2027-02-11T15:30", "--all-day", "yes"}, {}, At(2027, 2, 11),
         At(2027, 2, 12)},
        {"a timed one made whole", {"--start", "2027-02-11T12:00", "--end", "2027-02-12T09:00"}, {"--all-day", "yes"},
         At(2027, 2, 11), At(2027, 2, 13)},
        {"a whole day made timed", {"--start", "2027-02-11", "--all-day", "yes"}, {"--all-day", "no"},
         At(2027, 2, 11, 9), At(2027, 2, 11, 10)},
        {"made timed with its times", {"--start", "2027-02-11", "--all-day", "yes"},
         {"--all-day", "no", "--start", "2027-02-11T14:00", "--end", "2027-02-11T15:00"}, At(2027, 2, 11, 14),
         At(2027, 2, 11, 15)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        std::vector<std::string> add = {"add", "appointment", "--subject", "Fair"};
        add.insert(add.end(), test.add.begin(), test.add.end());
        const PimResult added = folder.Run(add);
        ASSERT_EQ(added.exitCode, 0) << added.errors;
        if (!test.edit.empty()) {
            std::vector<std::string> edit = {"edit", "1"};
            edit.insert(edit.end(), test.edit.begin(), test.edit.end());
            const PimResult edited = folder.Run(edit);
            ASSERT_EQ(edited.exitCode, 0) << edited.errors;
        }
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(*items[0].start, test.start, 1e-9);
        EXPECT_NEAR(*items[0].end, test.end, 1e-9);
        const bool whole = test.start == std::floor(test.start) && test.end == std::floor(test.end);
        const PimResult exported = folder.Run({"export", "--format", "icalendar"});
        EXPECT_EQ(exported.output.find("DTSTART;VALUE=DATE:") != std::string::npos, whole) << exported.output;
    }
}

TEST(AllDay, AValueOtherThanYesOrNoIsRefused) {
    PimFolder folder;
    const PimResult result = folder.Run({"add", "appointment", "--subject", "Fair", "--start", "2027-02-11", "--all-day", "maybe"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("--all-day must be yes or no"), std::string::npos) << result.errors;
    EXPECT_TRUE(folder.Items().empty());
}

}  // namespace
}  // namespace ppc::pim::testing
