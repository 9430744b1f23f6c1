// Turning an appointment into an all-day one and back.
#include "all_day.h"

#include <cmath>

#include "command_line.h"
#include "calendar_writer.h"

namespace ppc::pim {

bool ReadAllDay(const std::string& value) {
    if (value != "yes" && value != "no") throw UsageError("--all-day must be yes or no, not \"" + value + "\"");
    return value == "yes";
}

void MakeAllDay(pimstore::ItemRecord& appointment, bool allDay, bool lastDayGiven, bool timesGiven) {
    if (!appointment.start) return;
    // Automation dates count days from 1899-12-30: the store's years are all
    // after it, so a day's midnight is its whole number.
    const double start = std::floor(*appointment.start);
    double end = appointment.end.value_or(*appointment.start);
    if (allDay) {
        if (lastDayGiven || end != std::floor(end)) end = std::floor(end) + 1;
        appointment.start = start;
        appointment.end = std::max(end, start + 1);
    } else if (!timesGiven && IsAllDay(appointment)) {
        appointment.start = start + 9.0 / 24;
        appointment.end = start + 10.0 / 24;
    }
    if (appointment.recurrence) appointment.recurrence->patternStart = *appointment.start;
    appointment.allDay = allDay;  // a timed one from midnight to midnight stays timed
}

}  // namespace ppc::pim
