#include "agenda_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <tuple>
#include <vector>

#include "com/automation_date.h"
#include "command_line.h"
#include "item_text.h"
#include "pimstore/occurrence_times.h"
#include "pimstore/recurrence.h"
#include "store_access.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;

// Ten years of days: enough for any agenda, and a bound on the work a
// recurring appointment costs.
constexpr double LongestRange = 3660;

struct Entry {
    double date;
    uint32_t oid;
    ItemKind kind;
    std::string text;
};

}  // namespace

int Agenda(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) throw UsageError("agenda needs a start and an end: pim agenda FROM TO");
    const double from = ReadDate(arguments[1], "FROM");
    double to = ReadDate(arguments[2], "TO");
    if (arguments[2].size() == 10) to += 1 - 1.0 / 86400;  // a date takes in its whole day
    if (to < from) throw UsageError("TO is before FROM");
    if (to - from > LongestRange) throw UsageError("FROM and TO are more than ten years apart");
    auto store = OpenExistingStore();
    // The items are read one at a time, and only what the agenda lists is
    // held. The range's days, each as the day of the date and as its number:
    // a series is walked once over all of them, not from its start again
    // for each day.
    // A series' days reach a day further each way: an occurrence in a zone
    // of its own may fall on the day before or after its pattern's.
    std::vector<int64_t> days;
    const double firstDay = std::floor(from) - double(pimstore::MostDaysAway);
    for (double day = firstDay; day <= std::floor(to) + double(pimstore::MostDaysAway); ++day) {
        if (com::CivilTimeOfDate(day)) days.push_back(com::DayOfDate(day));
    }
    std::vector<Entry> entries;
    auto walk = store->WalkWhole(ItemKind::Appointment);
    ItemRecord appointment;
    HRESULT walked;
    while ((walked = walk->Next(appointment)) == S_OK) {
        if (!appointment.start) continue;
        const std::string text = ListText(appointment);
        if (!appointment.recurrence) {
            if (*appointment.start >= from && *appointment.start <= to) {
                entries.push_back({*appointment.start, appointment.oid, ItemKind::Appointment, text});
            }
            continue;
        }
        const pimstore::Recurrence& pattern = *appointment.recurrence;
        // A series whose own start cannot be a date has no occurrences.
        if (!com::CivilTimeOfDate(*appointment.start)) continue;
        const pimstore::OccurrenceTimes times(appointment);
        auto deleted = [&](int64_t day) {
            return std::binary_search(pattern.deletedDays.begin(), pattern.deletedDays.end(), day);
        };
        const auto& changed = pattern.exceptions;
        size_t nextChanged = 0;  // both in ascending order of days
        for (int64_t day : pimstore::PatternDaysAmong(pattern, days)) {
            while (nextChanged < changed.size() && changed[nextChanged].originalDay < day) ++nextChanged;
            const double start = times.StartOn(day);
            if (deleted(day) || start < from || start > to ||
                (nextChanged < changed.size() && changed[nextChanged].originalDay == day)) {
                continue;
            }
            entries.push_back({start, appointment.oid, ItemKind::Appointment, text});
        }
        // A changed occurrence shows where it was moved to, with its own
        // subject, when its day is one of the series'.
        std::vector<int64_t> changedDays;
        for (const pimstore::OccurrenceException& exception : changed) {
            if (exception.start >= from && exception.start <= to && !deleted(exception.originalDay) &&
                com::CivilTimeOfDate(double(exception.originalDay))) {
                changedDays.push_back(exception.originalDay);
            }
        }
        const std::vector<int64_t> seriesDays = pimstore::PatternDaysAmong(pattern, changedDays);
        for (const pimstore::OccurrenceException& exception : changed) {
            if (exception.start < from || exception.start > to ||
                !std::binary_search(seriesDays.begin(), seriesDays.end(), exception.originalDay)) {
                continue;
            }
            ItemRecord occurrence = appointment;
            if (exception.subject) occurrence.Text(pimstore::TextField::Subject) = *exception.subject;
            entries.push_back({exception.start, appointment.oid, ItemKind::Appointment, ListText(occurrence)});
        }
    }
    Check(walked, "reading the store");
    auto tasks = store->WalkWhole(ItemKind::Task);
    ItemRecord task;
    while ((walked = tasks->Next(task)) == S_OK) {
        if (task.due && *task.due >= from && *task.due <= to) {
            entries.push_back({*task.due, task.oid, ItemKind::Task, ListText(task)});
        }
    }
    Check(walked, "reading the store");
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        return std::tie(left.date, left.oid) < std::tie(right.date, right.oid);
    });
    for (const Entry& entry : entries) {
        std::cout << IsoDate(entry.date) << "\t" << entry.oid << "\t" << pimstore::KindName(entry.kind) << "\t"
                  << entry.text << "\n";
    }
    return 0;
}

}  // namespace ppc::pim
