// The Today screen's lines, read through the store's own walks.
#include "programs/shell/today_agenda.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "com/automation_date.h"
#include "pimstore/occurrence_times.h"
#include "pimstore/recurrence.h"
#include "pimstore/store.h"

namespace ppc::shell {

namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// How far ahead the next appointments are looked for: a year of days bounds
// the work a series costs.
constexpr int DaysAhead = 366;

void AddSeries(const ItemRecord& series, double from, double to, const std::vector<int64_t>& days,
               std::vector<AgendaLine>& lines) {
    const pimstore::Recurrence& pattern = *series.recurrence;
    if (!com::CivilTimeOfDate(*series.start)) return;
    const pimstore::OccurrenceTimes times(series);
    auto deleted = [&](int64_t day) { return std::binary_search(pattern.deletedDays.begin(), pattern.deletedDays.end(), day); };
    const auto& changed = pattern.exceptions;
    for (int64_t day : pimstore::PatternDaysAmong(pattern, days)) {
        if (deleted(day)) continue;
        auto exception = std::find_if(changed.begin(), changed.end(), [day](const auto& each) { return each.originalDay == day; });
        AgendaLine line{series.oid, times.StartOn(day), series.Text(TextField::Subject), true};
        if (exception != changed.end()) {
            // A changed occurrence shows where it was moved to, with its own subject.
            line.date = exception->start;
            if (exception->subject) line.subject = *exception->subject;
        }
        if (line.date >= from && line.date < to) lines.push_back(std::move(line));
    }
}

}  // namespace

TodayAgenda ReadTodayAgenda(double today, size_t count) {
    TodayAgenda agenda;
    pimstore::OpenedStore device = pimstore::Store::OpenDevice(pimstore::OpenMode::ExistingOnly);
    if (!device.store) return agenda;
    const double from = std::floor(today);
    const double to = from + DaysAhead;
    std::vector<int64_t> days;
    // A series may have moved an occurrence of an earlier day into the range,
    // and one in a zone of its own may fall a day after its pattern's.
    for (double day = from - 7; day < to + double(pimstore::MostDaysAway); ++day) days.push_back(com::DayOfDate(day));
    if (auto walk = device.store->WalkWhole(ItemKind::Appointment)) {
        ItemRecord appointment;
        while (walk->Next(appointment) == S_OK) {
            if (!appointment.start) continue;
            if (appointment.recurrence) {
                AddSeries(appointment, from, to, days, agenda.appointments);
            } else if (*appointment.start >= from && *appointment.start < to) {
                agenda.appointments.push_back({appointment.oid, *appointment.start, appointment.Text(TextField::Subject), false});
            }
        }
    }
    if (auto walk = device.store->WalkWhole(ItemKind::Task)) {
        ItemRecord task;
        while (walk->Next(task) == S_OK)
            if (!task.complete && task.due && *task.due < from + 1)
                agenda.tasks.push_back({task.oid, *task.due, task.Text(TextField::Subject), false});
    }
    auto earlier = [](const AgendaLine& left, const AgendaLine& right) {
        return std::tie(left.date, left.oid) < std::tie(right.date, right.oid);
    };
    for (auto* lines : {&agenda.appointments, &agenda.tasks}) {
        std::sort(lines->begin(), lines->end(), earlier);
        if (lines->size() > count) lines->resize(count);
    }
    return agenda;
}

}  // namespace ppc::shell
