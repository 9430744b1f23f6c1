// A changed occurrence made through the helper: "PO E A" on one day of a
// daily series, the subject changed in the editor and "ok" tapped, is kept
// as an exception of its series, which the pim tool then lists; the other
// days keep the series' values.
#include <gtest/gtest.h>

#include "com/automation_date.h"
#include "helper_device.h"
#include "pimstore/store.h"
#include "pimstore.h"

#include <sstream>

namespace ppc::testing {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// A daily series of seven, 08:00 to 08:30 from 14 December 2026, added to the seeded store.
uint32_t AddDailySeries(const DeviceFolder& device) {
    pimstore::OpenedStore opened = pimstore::Store::Open(device.root / "pim.vol");
    EXPECT_TRUE(opened.store) << opened.error;
    const std::shared_ptr<pimstore::Store> store = opened.store;
    if (!store) return 0;
    ItemRecord daily;
    daily.kind = ItemKind::Appointment;
    daily.Text(TextField::Subject) = u"Walk";
    daily.start = com::AutomationDate(2026, 12, 14, 8, 0);
    daily.end = com::AutomationDate(2026, 12, 14, 8, 30);
    pimstore::Recurrence pattern;
    pattern.type = pimstore::RecurrenceType::Daily;
    pattern.interval = 1;
    pattern.patternStart = *daily.start;
    pattern.occurrences = 7;
    daily.recurrence = pattern;
    std::vector<ItemRecord> items{daily};
    EXPECT_EQ(store->SaveAll(items), S_OK);
    return items[0].oid;
}

TEST(HelperOccurrenceSave, TheFourthDayChangedInTheEditorIsAnExceptionThePimToolLists) {
    DeviceFolder device;
    SeedStore(device);
    const uint32_t oid = AddDailySeries(device);
    ASSERT_NE(oid, 0u);
    const std::string fourth = std::to_string(Minutes(2026, 12, 17, 8, 0));
    const ProgramRun run =
        RunHelper(device, "PO E A " + std::to_string(oid) + "|" + fourth, "key end\ntype  in the park\nbutton ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string occurrence = std::to_string(oid) + " occurrence 2026-12-17";
    EXPECT_EQ(TraceLines(device, {"poom "}),
              (std::vector<std::string>{"poom logon", "poom edit appointment " + occurrence,
                                        "poom save appointment " + occurrence, "poom logoff"}));

    const ProgramRun shown = RunProgram(PIM_PATH, {"show", std::to_string(oid)}, device.Environment());
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    std::vector<std::string> exceptions;
    std::string subject;
    std::istringstream lines(shown.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Exception\t", 0) == 0) exceptions.push_back(line);
        if (line.rfind("Subject\t", 0) == 0) subject = line;
    }
    EXPECT_EQ(subject, "Subject\tWalk") << "the series keeps its subject:\n" << shown.output;
    ASSERT_EQ(exceptions.size(), 1u) << shown.output;
    EXPECT_EQ(exceptions[0].substr(0, 21), "Exception\t2026-12-17\t") << exceptions[0];
    EXPECT_NE(exceptions[0].find("\tSubject\tWalk in the park"), std::string::npos) << exceptions[0];

    // Only the fourth day changed: the agenda shows the other six with the series' subject.
    const ProgramRun agenda = RunProgram(PIM_PATH, {"agenda", "2026-12-14", "2026-12-21"}, device.Environment());
    ASSERT_EQ(agenda.exitCode, 0) << agenda.errors;
    int walks = 0, changed = 0;
    std::istringstream days(agenda.output);
    for (std::string line; std::getline(days, line);) {
        if (line.find("Walk in the park") != std::string::npos) {
            ++changed;
            EXPECT_NE(line.find("2026-12-17"), std::string::npos) << line;
        } else if (line.find("Walk") != std::string::npos) {
            ++walks;
        }
    }
    EXPECT_EQ(changed, 1) << agenda.output;
    EXPECT_EQ(walks, 6) << agenda.output;
}

}  // namespace
}  // namespace ppc::testing
