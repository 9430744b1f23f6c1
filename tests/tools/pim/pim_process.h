// Runs the pim tool as a user's shell does, on a device root of the test's
// own, in a fixed time zone, and reads the store it wrote.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "program.h"

namespace ppc::pimstore {

// Records as a failed comparison shows them.
inline void PrintTo(const ItemRecord& record, std::ostream* out) {
    *out << "{oid " << record.oid << " kind " << int(record.kind) << " uid " << kernel::ToUtf8(record.uid);
    // The texts are printed by their index, and empty ones are left out to keep the message of a
    // failed comparison short.
    for (size_t field = 0; field < record.texts.size(); ++field) {
        if (!record.texts[field].empty()) *out << " [" << field << "] " << kernel::ToUtf8(record.texts[field]);
    }
    // An unset value prints nothing. Twelve digits are needed because a stream's usual six would
    // show 45351.3854167 as 45351.4, and two different times of one day could look the same.
    auto date = [&](const char* name, const std::optional<double>& value) {
        if (value) *out << " " << name << " " << std::setprecision(12) << *value;
    };
    date("start", record.start);
    date("end", record.end);
    date("due", record.due);
    *out << " complete " << record.complete << " reminder " << record.reminderSet << " " << record.reminderMinutes;
    // An unset zone and an empty one both print nothing.
    if (record.timeZone && !record.timeZone->empty()) *out << " zone " << kernel::ToUtf8(*record.timeZone);
    // There are three states: unset prints nothing, true prints "all-day" and false prints
    // "timed".
    if (record.allDay) *out << (*record.allDay ? " all-day" : " timed");
    if (const auto& pattern = record.recurrence) {
        *out << " recurrence {type " << int(pattern->type) << " interval " << pattern->interval << " mask "
             << pattern->dayOfWeekMask << " day " << pattern->dayOfMonth << " month " << pattern->monthOfYear
             << " instance " << pattern->instance << " start " << pattern->patternStart << " count "
             << pattern->occurrences;
        date("end", pattern->patternEnd);
        *out << " deleted";
        for (int64_t day : pattern->deletedDays) *out << " " << day;
        for (const OccurrenceException& exception : pattern->exceptions) {
            *out << " exception {day " << exception.originalDay << " " << exception.start << " to " << exception.end;
            // The quotes tell a text that is set but empty, shown as "", from one that is not set,
            // which prints nothing.
            auto text = [&](const char* name, const std::optional<std::u16string>& value) {
                if (value) *out << " " << name << " \"" << kernel::ToUtf8(*value) << "\"";
            };
            text("subject", exception.subject);
            text("location", exception.location);
            text("body", exception.body);
            // Both reminder values are optional in an exception, and each is printed whenever it
            // is set, so a reminder set to false still shows as 0.
            if (exception.reminderSet) *out << " reminder " << *exception.reminderSet;
            if (exception.reminderMinutes) *out << " minutes " << *exception.reminderMinutes;
            *out << "}";
        }
        *out << "}";
    }
    *out << "}";
}

}  // namespace ppc::pimstore

namespace ppc::pim::testing {

using PimResult = ppc::testing::ProgramRun;

// The time zone every run uses: a zone with summer time, away from UTC.
inline constexpr const char* DeviceZone = "Europe/Berlin";

// Not a fixture but an object a test makes in its own body. The devices are folders below its
// root, so one test can run the tool on several stores and compare them.
class PimFolder {
public:
    std::filesystem::path root;

    PimFolder() {
        // This is null when no test is running, so a PimFolder must not be made as a global or
        // before the tests start.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's full name keep tests that run side by side apart. Two
        // PimFolders in the same test would share one root, and the second would wipe the first.
        root = std::filesystem::temp_directory_path() /
               ("pim-exchange-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~PimFolder() {
        // After a failure the folder stays, so that its stores can be looked at.
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root);
    }

    std::filesystem::path Device(const std::string& name) const { return root / name; }

    PimResult Run(std::vector<std::string> arguments, const std::string& device = "device",
                  const char* zone = DeviceZone) const {
        // The folder is made here, before the tool runs; RunAt leaves this out, so that a test can
        // pass a root that is missing.
        std::filesystem::create_directories(root / device);
        return RunAt(root / device, std::move(arguments), zone);
    }

    // With a device root that may not exist.
    PimResult RunAt(const std::filesystem::path& deviceRoot, std::vector<std::string> arguments,
                    const char* zone = DeviceZone) const {
        // The root goes in front, so the caller's list starts with the command just as a user
        // would type it.
        arguments.insert(arguments.begin(), {"--root", deviceRoot.string()});
        return ppc::testing::RunProgram(PIM_PATH, arguments, {{"TZ", zone}});
    }

    // Every item of the device's store with every field, in oid order; none
    // when there is no store.
    std::vector<pimstore::ItemRecord> Items(const std::string& device = "device") const {
        std::vector<pimstore::ItemRecord> items;
        const auto file = root / device / "pim.vol";
        // Opening would create the store, and a test that checks that none was written would then
        // find one.
        if (!std::filesystem::exists(file)) return items;
        auto store = pimstore::Store::Open(file).store;
        // ASSERT_TRUE returns without a value and can't be used in a function that returns one, so
        // the check is followed by a return of its own.
        EXPECT_TRUE(store);
        if (!store) return items;
        // The kinds are walked one after another, so a contact with oid 9 comes before a task with
        // oid 3.
        for (auto kind : {pimstore::ItemKind::Contact, pimstore::ItemKind::Appointment, pimstore::ItemKind::Task}) {
            auto walk = store->WalkWhole(kind);
            pimstore::ItemRecord record;
            while (walk && walk->Next(record) == S_OK) items.push_back(record);
        }
        return items;
    }
};

}  // namespace ppc::pim::testing
