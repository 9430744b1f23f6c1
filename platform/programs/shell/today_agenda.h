// What the Today screen lists from the store: the next appointments (each
// occurrence of a series as changed) and the tasks due, a line each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ppc::shell {

struct AgendaLine {
    uint32_t oid = 0;
    double date = 0;  // the appointment's (or occurrence's) start, the task's due date
    std::u16string subject;
    bool recurring = false;
};

struct TodayAgenda {
    std::vector<AgendaLine> appointments;
    std::vector<AgendaLine> tasks;
};

// Reads the device's store: the first `count` appointments that start from
// the beginning of `today` (an automation date) on, within a year, and the
// first `count` tasks not done that are due by the end of it. A device
// without a store lists nothing.
TodayAgenda ReadTodayAgenda(double today, size_t count);

}  // namespace ppc::shell
